#include "platform/callqueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A minimal event loop for the window thread: the queue's wake function
// posts a notice, the loop answers each notice with a drain, as the window
// toolkit's loop does.
class NoticeLoop {
public:
  std::function<void()> wakefunction()
  {
    return [this] {
      std::lock_guard lock(m_);
      ++notices_;
      cv_.notify_one();
    };
  }
  // Runs until `done`, draining the queue after every notice.
  void rununtil(kvp::CallQueue& queue, const std::atomic<bool>& done)
  {
    std::unique_lock lock(m_);
    while (!done.load()) {
      if (notices_ == 0) {
        cv_.wait_for(lock, std::chrono::milliseconds(5));
        continue;
      }
      --notices_;
      lock.unlock();
      queue.drain();
      lock.lock();
    }
  }
private:
  std::mutex m_;
  std::condition_variable cv_;
  int notices_ = 0;
};

TEST(CallQueue, EachCallRunsOnTheWindowThreadWithItsOwnArguments)
{
  kvp::CallQueue queue;
  NoticeLoop loop;
  queue.open(loop.wakefunction());
  const auto windowthread = std::this_thread::get_id();

  constexpr int callers = 4, callseach = 50;
  std::vector<std::vector<int>> results(callers);
  std::atomic<int> running{callers};
  std::atomic<bool> alldone{false};
  std::atomic<int> offwindow{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < callers; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < callseach; ++i) {
        int answer = -1;
        const int argument = t * 1000 + i;
        const bool ran = queue.call([&answer, argument, windowthread, &offwindow] {
          if (std::this_thread::get_id() != windowthread)
            ++offwindow;
          answer = argument * 2;
        });
        results[t].push_back(ran ? answer : -1);
      }
      if (--running == 0)
        alldone = true;
    });
  loop.rununtil(queue, alldone);
  for (auto& thread : threads)
    thread.join();
  queue.close();

  EXPECT_EQ(offwindow.load(), 0);
  for (int t = 0; t < callers; ++t) {
    ASSERT_EQ(results[t].size(), size_t{callseach});
    for (int i = 0; i < callseach; ++i)
      EXPECT_EQ(results[t][i], (t * 1000 + i) * 2) << "caller " << t << " call " << i;
  }
}

TEST(CallQueue, TheWindowThreadsOwnCallRunsAtOnce)
{
  kvp::CallQueue queue;
  int wakes = 0;
  queue.open([&wakes] { ++wakes; });
  int value = 0;
  EXPECT_TRUE(queue.call([&value] { value = 7; }));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(wakes, 0) << "a call on the window thread must not wait for its own loop";
  EXPECT_TRUE(queue.onwindowthread());
  std::thread other([&queue] { EXPECT_FALSE(queue.onwindowthread()); });
  other.join();
  queue.close();
}

TEST(CallQueue, AClosedQueueRefusesAtOnceAndFailsTheWaitingCalls)
{
  kvp::CallQueue queue;
  std::atomic<bool> ranbody{false};
  auto body = [&ranbody] { ranbody = true; };

  // Never opened: refused.
  std::thread before([&] { EXPECT_FALSE(queue.call(body)); });
  before.join();

  // A call waiting when the window thread closes the queue fails.
  std::atomic<int> wakes{0};
  queue.open([&wakes] { ++wakes; });
  std::thread waiting([&] { EXPECT_FALSE(queue.call(body)); });
  while (wakes.load() == 0)
    std::this_thread::yield();
  queue.close();
  waiting.join();

  // After the close: refused at once, and nothing is left to drain.
  std::thread after([&] { EXPECT_FALSE(queue.call(body)); });
  after.join();
  queue.drain();
  EXPECT_FALSE(ranbody.load());
  EXPECT_FALSE(queue.isopen());
}

TEST(CallQueue, AWaitOfTheWindowThreadRunsCallsAndNestedLoopsRunOtherThreadsCalls)
{
  kvp::CallQueue queue;
  queue.open([] {});
  std::atomic<bool> seconddone{false}, firstdone{false};
  std::vector<int> order; // written on the window thread only

  // The first call opens a nested wait on the window thread (as a modal box
  // does) which ends only when the second thread's call has run inside it.
  std::thread first([&] {
    EXPECT_TRUE(queue.call([&] {
      order.push_back(1);
      std::thread second([&] {
        EXPECT_TRUE(queue.call([&] { order.push_back(2); }));
        seconddone = true;
        queue.notify();
      });
      queue.waitdraining([&] { return seconddone.load(); });
      second.join();
      order.push_back(3);
    }));
    firstdone = true;
    queue.notify();
  });
  queue.waitdraining([&] { return firstdone.load(); });
  first.join();
  queue.close();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

} // namespace
