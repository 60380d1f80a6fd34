/*
 * Checks an event, a semaphore and a queue for what they keep between calls. Waits of 0 ms serve
 * as probes of the state that the earlier calls left behind.
 */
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
  // The setter's sleep makes it likely that this wait begins before the set.
  event.wait();
  setter.join();
  EXPECT_FALSE(event.waitfor(0ms));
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
  // An empty queue answers -1 when the time is up.
  EXPECT_EQ(queue.take(0ms), -1);
  queue.post(3);
  queue.post(1);
  // Joined before the first take, so the order 3, 1, 2 is fixed although two threads post.
  std::thread poster([&] { queue.post(2); });
  poster.join();
  EXPECT_EQ(queue.take(), 3);
  EXPECT_EQ(queue.take(0ms), 1);
  EXPECT_EQ(queue.take(0ms), 2);
  EXPECT_EQ(queue.take(0ms), -1);
}

} // namespace
