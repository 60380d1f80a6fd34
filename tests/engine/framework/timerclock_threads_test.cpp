#include "engine/framework/timerclock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The run clocks measure wall time: four threads busy for about a second
// still read about a second, not four seconds of processor time.
TEST(TimerClockThreads, BusyThreadsDoNotMultiplyTheTime)
{
  timerclock clock;
  std::atomic<bool> stop{false};
  std::vector<std::thread> busy;
  for (int i = 0; i < 4; ++i)
    busy.emplace_back([&stop] {
      unsigned long spin = 0;
      while (!stop.load())
        spin = spin * 3 + 1;
      EXPECT_NE(spin, 1u);
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  stop = true;
  for (auto& thread : busy)
    thread.join();
  uint64_t ms = clock.readclock(true);
  EXPECT_GE(ms, 1000u);
  EXPECT_LT(ms, 2500u);
}

} // namespace
