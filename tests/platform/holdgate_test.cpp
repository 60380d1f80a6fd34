#include "platform/holdgate.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/workerthread.h"
#include "tests/support/bounded.h"
#include "tests/support/unprivileged.h"

namespace {

using namespace std::chrono_literals;

TEST(HoldGate, CountsNestLikeTheSystemsThreadCalls)
{
  kvp::HoldGate gate;
  EXPECT_EQ(gate.resume(), 0u) << "a resume at count 0 does nothing";
  EXPECT_EQ(gate.count(), 0u);
  EXPECT_EQ(gate.suspend(), 0u);
  EXPECT_EQ(gate.suspend(), 1u);
  EXPECT_EQ(gate.resume(), 2u);
  EXPECT_EQ(gate.count(), 1u) << "suspended twice, resumed once: still held";
  EXPECT_EQ(gate.resume(), 1u);
  EXPECT_EQ(gate.count(), 0u);
}

TEST(HoldGate, AThreadParksAtItsHoldPointUntilTheLastResume)
{
  std::atomic<int> passed{0};
  std::atomic<bool> stop{false};
  kvp::WorkerThread* self = nullptr;
  std::atomic<bool> ready{false};
  kvp::WorkerThread worker([&] {
    while (!ready.load())
      std::this_thread::yield();
    while (!stop.load()) {
      kvp::holdpoint();
      passed.fetch_add(1);
      std::this_thread::sleep_for(1ms);
    }
  });
  self = &worker;
  self->gate().suspend();
  self->gate().suspend();
  ready = true;
  std::this_thread::sleep_for(50ms);
  int parkedcount = passed.load();
  self->gate().resume();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(passed.load(), parkedcount) << "one resume of two must not release the thread";
  self->gate().resume();
  for (int i = 0; i < 500 && passed.load() == parkedcount; ++i)
    std::this_thread::sleep_for(2ms);
  EXPECT_GT(passed.load(), parkedcount);
  stop = true;
}

// A thread that holds a lock or a channel passes its hold points; it parks
// at the first one after its outermost hold block until it is resumed.
TEST(HoldGate, AHoldBlockLetsTheThreadPassItsHoldPoints)
{
  parking seen = parkingof([] {
    kvp::HoldBlock outer;
    {
      kvp::HoldBlock inner;
      kvp::holdpoint();
    }
    kvp::holdpoint(); // blocks nest: the outer one still holds
  });
  EXPECT_TRUE(seen.passedwhileheld) << "a hold point inside a hold block must not park the thread";
  EXPECT_TRUE(seen.parkedafter) << "the hold point after the block parks it";
  EXPECT_TRUE(seen.resumed) << "the resume lets it go on";
}

TEST(WorkerThread, PriorityLevelsMapToNiceValues)
{
  EXPECT_EQ(kvp::nicevalue(-2), 19);
  EXPECT_EQ(kvp::nicevalue(0), 0);
  EXPECT_LT(kvp::nicevalue(2), kvp::nicevalue(1));
  EXPECT_EQ(kvp::nicevalue(3), 0);
}

// Raising a priority again is refused without the privilege: the thread
// keeps its nice value, and the answer says what was asked and what stays.
TEST(WorkerThread, ARefusedPriorityLeavesTheThreadWhereItWas)
{
  kvtest::unprivilegedpriorities unprivileged;
  std::atomic<bool> stop{false};
  kvp::WorkerThread worker([&] {
    while (!stop.load())
      std::this_thread::sleep_for(1ms);
  });
  // The worker starts at the test's own nice value, 0.
  struct {
    int level;
    bool refused;
    int stays;  // as the answer gives it
    int kernel; // as the system has it afterwards
  } steps[] = {
      {-1, false, 10, 10}, {-2, false, 19, 19}, {0, true, 19, 19},
      {1, true, 19, 19},   {-2, false, 19, 19}, {3, false, 0, 19},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.level);
    const kvp::PriorityChange change = worker.setpriority(step.level);
    EXPECT_EQ(change.refused, step.refused);
    if (step.level <= 2) {
      EXPECT_EQ(change.asked, kvp::nicevalue(step.level));
      EXPECT_EQ(change.stays, step.stays);
    }
    EXPECT_EQ(kvtest::kernelnice(worker.tid()), step.kernel);
  }
  stop = true;
}

// A thread made with a priority level has it before its body runs, even
// when the thread that makes it runs lower: it is never held at its
// maker's priority (the system allows the raise here, the tests run as
// root). Without the privilege its start says that the level was refused.
TEST(WorkerThread, AThreadTakesItsLevelBeforeItsBodyRuns)
{
  for (bool privileged : {true, false}) {
    SCOPED_TRACE(privileged ? "privileged" : "unprivileged");
    std::optional<kvtest::unprivilegedpriorities> unprivileged;
    if (!privileged)
      unprivileged.emplace();
    int seen = -100;
    kvp::PriorityChange start;
    std::thread maker([&] {
      // The maker runs at the lowest priority, as a run thread of an
      // earlier run did.
      ASSERT_EQ(::setpriority(PRIO_PROCESS, 0, kvp::nicevalue(-2)), 0);
      kvp::WorkerThread made([&] { seen = kvtest::kernelnice(static_cast<pid_t>(::syscall(SYS_gettid))); }, 0);
      start = made.startpriority();
    });
    maker.join();
    if (privileged) {
      EXPECT_EQ(seen, kvp::nicevalue(0));
      EXPECT_FALSE(start.refused);
    } else {
      EXPECT_EQ(seen, kvp::nicevalue(-2));
      EXPECT_TRUE(start.refused);
      EXPECT_EQ(start.asked, 0);
      EXPECT_EQ(start.stays, 19);
    }
  }
}

} // namespace
