/*
 * Checks that each thread gets a scratch object of its own, which survives the thread and goes at
 * freethreadscratch(). Constructors and destructors move a shared atomic counter, so the tests can
 * see lifetimes without touching the objects. The fixture cleans up before and after each test, so
 * counting starts from zero.
 */
#include "engine/framework/threadscratch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A scratch object that counts how many of its kind are alive.
std::atomic<int> alive{0};

struct scratchobject {
  scratchobject() { alive.fetch_add(1); }
  ~scratchobject() { alive.fetch_sub(1); }
  scratchobject(const scratchobject&) = delete;
  scratchobject& operator=(const scratchobject&) = delete;
  int uses = 0;
};

// constinit demands constant initialisation, so the variable needs no run-time set-up in each new
// thread.
thread_local constinit threadscratch<scratchobject> scratch;

class ThreadScratch : public testing::Test {
protected:
  void SetUp() override { freethreadscratch(); }
  void TearDown() override { freethreadscratch(); }
};

TEST_F(ThreadScratch, EachThreadHasItsOwnObjectThatOutlivesTheThreadUntilTheCleanUp)
{
  ASSERT_EQ(alive.load(), 0);
  scratchobject* mine = &scratch.get();
  ++mine->uses;
  EXPECT_EQ(&scratch.get(), mine) << "a thread keeps its object between calls";

  constexpr int threads = 4;
  std::vector<scratchobject*> theirs(threads, nullptr);
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t)
    running.emplace_back([&theirs, t] {
      // A thread_local is not captured: the name means the variable of the thread running the
      // lambda.
      scratchobject& object = scratch.get();
      object.uses += 10;
      theirs[static_cast<size_t>(t)] = &object;
    });
  // Joining makes the plain writes to `theirs` and `uses` visible here.
  for (std::thread& thread : running)
    thread.join();

  for (int t = 0; t < threads; ++t) {
    EXPECT_NE(theirs[static_cast<size_t>(t)], mine);
    for (int u = 0; u < t; ++u)
      EXPECT_NE(theirs[static_cast<size_t>(t)], theirs[static_cast<size_t>(u)]);
    EXPECT_EQ(theirs[static_cast<size_t>(t)]->uses, 10) << "no other thread touched it";
  }
  EXPECT_EQ(mine->uses, 1);
  // The threads have ended, their objects stay until the clean-up.
  EXPECT_EQ(alive.load(), threads + 1);
  freethreadscratch();
  EXPECT_EQ(alive.load(), 0);
}

TEST_F(ThreadScratch, AThreadGetsAFreshObjectAfterTheCleanUp)
{
  scratch.get().uses = 7;
  freethreadscratch();
  EXPECT_EQ(alive.load(), 0);
  // Checks the content and not the address, which the allocator may hand out again.
  EXPECT_EQ(scratch.get().uses, 0);
  EXPECT_EQ(alive.load(), 1);
}

} // namespace
