// The framework's lock: nesting on its owner, exclusion of other threads,
// no parking while it is held, and the four operations it guards.
#include "engine/framework/generalsync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/framework/individual.h"
#include "engine/framework/population.h"
#include "platform/holdgate.h"
#include "tests/support/bounded.h"
#include "tests/support/recordinghost.h"
#include "tests/support/toyrun.h"

namespace {

using namespace std::chrono_literals;

TEST(GeneralSync, NestsOnItsOwnerAndShutsOutOtherThreads)
{
  watchdog dog(20s, "GeneralSync.NestsOnItsOwnerAndShutsOutOtherThreads");
  GeneralSync lock;
  EXPECT_EQ(lock.nesting(), 0u);
  EXPECT_FALSE(lock.heldbyme());
  lock.enter();
  lock.enter();
  EXPECT_EQ(lock.nesting(), 2u);
  EXPECT_TRUE(lock.heldbyme());
  // -1 means the other thread has not answered yet, which keeps a real answer of 0 apart from no
  // answer at all.
  std::atomic<int> ownedbyother{-1};
  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  // The question about ownership comes before enter, while the main thread holds the lock twice.
  // Afterwards the thread keeps the lock until it is told to let go, so that the main thread can
  // look at a lock owned by someone else.
  std::thread other([&] {
    ownedbyother = lock.heldbyme() ? 1 : 0;
    lock.enter();
    entered = true;
    while (!release.load())
      std::this_thread::yield();
    lock.leave();
  });
  ASSERT_TRUE(eventually([&] { return ownedbyother.load() >= 0; }));
  EXPECT_EQ(ownedbyother.load(), 0) << "a lock held by the master is not the other thread's";
  lock.leave();
  EXPECT_EQ(lock.nesting(), 1u);
  EXPECT_TRUE(lock.heldbyme());
  // The pause gives a faulty lock time to let the other thread in. Slow scheduling can hide such a
  // fault but cannot make a correct lock fail.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(entered.load()) << "still held once: no other thread may enter";
  lock.leave();
  EXPECT_TRUE(eventually([&] { return entered.load(); })) << "the last leave lets the other thread in";
  // nesting reports the holds of whichever thread owns the lock, while heldbyme answers for the
  // thread that asks; here the two differ.
  EXPECT_EQ(lock.nesting(), 1u);
  EXPECT_FALSE(lock.heldbyme()) << "the other thread's hold is not the master's";
  // This has to come before join, because the other thread spins until the flag is set.
  release = true;
  other.join();
  EXPECT_EQ(lock.nesting(), 0u);
}

TEST(GeneralSync, AThreadDoesNotParkWhileItHoldsTheLock)
{
  GeneralSync lock;
  // Two enters and one leave put the hold point at nesting 1, so a lock that allowed parking again
  // at the first leave would be caught.
  parking seen = parkingof([&lock] {
    lock.enter();
    lock.enter();
    lock.leave();
    kvp::holdpoint(); // still held once
    lock.leave();
  });
  EXPECT_TRUE(seen.passedwhileheld) << "a thread holding the lock must not park";
  EXPECT_TRUE(seen.parkedafter) << "once it is free the thread parks at its next hold point";
  EXPECT_TRUE(seen.resumed);
}

// An individual that notes, at each copy and comparison, how the calling
// thread holds the lock of the guarded individual and the lock of the other.
class probe : public individual {
public:
  individual* create() override { return new probe; }
  void copyindi(individual* source) override
  {
    note();
    tag = static_cast<probe*>(source)->tag;
  }
  bool samegenotype(individual* other) override
  {
    note();
    return tag == static_cast<probe*>(other)->tag;
  }
  int tag = 0;

  // The record is static because the copy may run on either object: syncput calls it on the
  // guarded individual, syncget on the other. One worker runs at a time, so a single record is
  // enough.
  static inline probe* guarded = nullptr;
  static inline probe* other = nullptr;
  static inline bool guardedheld = false;
  static inline uint32_t guardednesting = 0;
  static inline bool otherheld = false;

private:
  // This runs on the worker thread, inside the operation, so heldbyme tells whether the worker
  // itself owns each lock.
  static void note()
  {
    guardedheld = guarded->lock->heldbyme();
    guardednesting = guarded->lock->nesting();
    otherheld = other->lock->heldbyme();
  }
};

// Each guarded operation waits while another thread holds the lock, does
// its work holding the lock once, and leaves it free.
TEST(GeneralSync, EachGuardedOperationRunsAloneUnderItsLock)
{
  watchdog dog(60s, "GeneralSync.EachGuardedOperationRunsAloneUnderItsLock");
  recordinghost host;
  toyrun run(1, 4, 20, 3);
  ASSERT_EQ(run.prepare(), -1);
  population& p = *run.pop;
  ASSERT_EQ(p.traceon, 1);
  toyptr first = run.problem.make();
  toyptr second = run.problem.make();
  buildgrouping(*first, {{0, 1}, {2, 3}});
  buildgrouping(*second, {{0, 2}, {1, 3}});
  // Two different groupings are stored in this order so that the first one's entry is no longer at
  // the head of the LRU list when synctouch is tried.
  for (toyindi* x : {first.get(), second.get()}) {
    x->pop = &p;
    x->markchanged(255);
    p.tracestore(x);
  }
  uint16_t firstentry = p.findtrace(first.get());
  ASSERT_NE(firstentry, 0xFFFF);

  probe guarded;
  probe other;
  probe::guarded = &guarded;
  probe::other = &other;
  bool same = false;
  // Unequal starting tags show the direction of a copy: from 1 and 2, syncput must turn the
  // guarded tag into 2, and syncget must turn the other tag into 1.
  struct {
    const char* name;
    GeneralSync* lock;
    int guardedtag, othertag; // before
    std::function<void()> op;
    std::function<void()> check;
  } cases[] = {
      {"syncput: the guarded individual copies the other", guarded.lock, 1, 2,
       [&] { syncput(guarded.lock, &other); }, [&] { EXPECT_EQ(guarded.tag, 2); }},
      {"syncget: the other copies the guarded individual", guarded.lock, 1, 2,
       [&] { syncget(guarded.lock, &other); }, [&] { EXPECT_EQ(other.tag, 1); }},
      {"syncsame: equal genotypes", guarded.lock, 3, 3, [&] { same = syncsame(guarded.lock, &other); },
       [&] { EXPECT_TRUE(same); }},
      {"syncsame: different genotypes", guarded.lock, 3, 4, [&] { same = syncsame(guarded.lock, &other); },
       [&] { EXPECT_FALSE(same); }},
      {"synctouch: the entry goes to the front of the LRU list", p.tracelock, 0, 0,
       [&] { synctouch(p.tracelock, firstentry); }, [&] { EXPECT_EQ(p.lruhead, firstentry); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    guarded.tag = c.guardedtag;
    other.tag = c.othertag;
    // The record is preset to the values the checks below reject, so an operation that did not
    // reach note would fail them.
    probe::guardedheld = false;
    probe::guardednesting = 0;
    probe::otherheld = true;
    // Touching an entry that is already at the head would prove nothing.
    if (c.lock == p.tracelock) {
      ASSERT_NE(p.lruhead, firstentry);
    }
    std::atomic<bool> done{false};
    // The lock is taken before the worker exists, so the operation cannot slip through ahead of
    // it.
    c.lock->enter();
    std::thread worker([&] {
      c.op();
      done = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(done.load()) << "the operation must wait for the lock";
    c.lock->leave();
    EXPECT_TRUE(eventually([&] { return done.load(); }));
    // The results are plain, not atomic; joining first makes the worker's writes visible to the
    // checks.
    worker.join();
    c.check();
    EXPECT_EQ(c.lock->nesting(), 0u) << "the lock is left free";
    // synctouch works on the trace and calls neither copy nor comparison, so the record says
    // nothing about it.
    if (c.lock == guarded.lock) {
      EXPECT_TRUE(probe::guardedheld) << "the work is done holding the guarded individual's lock";
      EXPECT_EQ(probe::guardednesting, 1u);
      EXPECT_FALSE(probe::otherheld) << "no operation holds two locks";
    }
  }
}

} // namespace
