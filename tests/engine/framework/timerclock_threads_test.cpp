#include "engine/framework/timerclock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

uint64_t processorms()
{
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

// The run clocks measure wall time: four busy threads use processor time
// faster than the wall runs, and the clock still reads the wall. The threads
// stay busy until they are 200 ms of processor time ahead of the wall (at
// least one second); on a machine too loaded for that within ten seconds the
// comparison would mean nothing, and the test says so instead of failing.
TEST(TimerClockThreads, BusyThreadsDoNotMultiplyTheTime)
{
  uint64_t processorstart = processorms();
  auto wallstart = std::chrono::steady_clock::now();
  auto wallms = [&wallstart] {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wallstart).count());
  };
  timerclock clock;
  std::atomic<bool> stop{false};
  std::vector<std::thread> busy;
  for (int i = 0; i < 4; ++i)
    busy.emplace_back([&stop] {
      while (!stop.load(std::memory_order_relaxed)) {
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  while (processorms() - processorstart <= wallms() + 200 && wallms() < 10000)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop = true;
  for (auto& thread : busy)
    thread.join();
  uint64_t ms = clock.readclock(true);
  uint64_t wall = wallms();
  uint64_t processor = processorms() - processorstart;
  if (processor <= wall + 200)
    GTEST_SKIP() << "the busy threads never ran side by side (" << processor << " ms of processor time in " << wall
                 << " ms)";
  EXPECT_GE(ms, 1000u);
  // The clock and this test cut milliseconds apart: one may be ahead by one.
  EXPECT_LE(ms, wall + 1) << "the clock reads the wall time, not the " << processor << " ms of processor time";
  EXPECT_GE(ms + 100, wall);
}

} // namespace
