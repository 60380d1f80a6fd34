#include "platform/holdgate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/workerthread.h"
#include "tests/support/bounded.h"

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

} // namespace
