#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/autoresetevent.h"
#include "platform/donequeue.h"
#include "platform/timedsemaphore.h"

namespace {

using namespace std::chrono_literals;

TEST(AutoResetEvent, ASetIsKeptForOneWaitAndThenReset)
{
  kvp::AutoResetEvent event;
  event.set();
  event.set();
  EXPECT_TRUE(event.waitfor(0ms));
  EXPECT_FALSE(event.waitfor(10ms)) << "two sets before a wait let one waiter through";
}

TEST(AutoResetEvent, WakesAWaiterOnAnotherThread)
{
  kvp::AutoResetEvent event;
  std::thread setter([&] {
    std::this_thread::sleep_for(10ms);
    event.set();
  });
  event.wait();
  setter.join();
  EXPECT_FALSE(event.waitfor(0ms));
}

// A waiter kept awake gets through one set whether it comes while it
// spins, after its keep-awake ended, or after the spin limit put it to
// sleep; the set is used up by it.
TEST(AutoResetEvent, AWaiterKeptAwakeGetsThroughEverySet)
{
  struct {
    const char* name;
    std::chrono::milliseconds setafter;
    std::chrono::milliseconds awakefor;
  } cases[] = {
      {"set while it is kept awake", 2ms, 1000ms},
      {"set once the keep-awake has ended", 10ms, 1ms},
      {"set after the spin limit", kvp::spinlimit + 30ms, 1000ms},
      {"set before the wait", 0ms, 1000ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvp::AutoResetEvent event;
    auto start = std::chrono::steady_clock::now();
    std::thread setter([&] {
      std::this_thread::sleep_for(c.setafter);
      event.set();
    });
    if (c.setafter == 0ms)
      setter.join();
    event.wait([&] { return std::chrono::steady_clock::now() - start < c.awakefor; });
    if (setter.joinable())
      setter.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, c.setafter);
    EXPECT_FALSE(event.waitfor(0ms)) << "the set let one waiter through";
  }
}

TEST(TimedSemaphore, TimesOutWhileHeldAndNeverExceedsItsMaximum)
{
  kvp::TimedSemaphore semaphore(1, 1);
  EXPECT_TRUE(semaphore.acquirefor(0ms));
  EXPECT_FALSE(semaphore.acquirefor(20ms));
  semaphore.release();
  semaphore.release(); // a stray release must not make room for two
  EXPECT_TRUE(semaphore.acquirefor(0ms));
  EXPECT_FALSE(semaphore.acquirefor(0ms));
}

TEST(DoneQueue, DeliversEveryPostOnceInOrder)
{
  kvp::DoneQueue queue;
  EXPECT_EQ(queue.take(0ms), -1);
  queue.post(3);
  queue.post(1);
  std::thread poster([&] { queue.post(2); });
  poster.join();
  EXPECT_EQ(queue.take(), 3);
  EXPECT_EQ(queue.take(0ms), 1);
  EXPECT_EQ(queue.take(0ms), 2);
  EXPECT_EQ(queue.take(0ms), -1);
}

} // namespace
