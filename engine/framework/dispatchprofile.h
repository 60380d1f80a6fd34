#ifndef KV_ENGINE_FRAMEWORK_DISPATCHPROFILE_H
#define KV_ENGINE_FRAMEWORK_DISPATCHPROFILE_H

#include <atomic>
#include <chrono>
#include <cstdint>

#include "engine/framework/randomstate.h"

/// Where the job dispatcher's time goes, summed over every dispatch while
/// `dispatchprofiling` is on (the benchmarks switch it on; while it is off
/// nothing is measured). Times are steady-clock nanoseconds.
struct dispatchprofile {
  std::atomic<uint64_t> dispatches{0};
  std::atomic<uint64_t> jobs{0};
  std::atomic<uint64_t> dispatchns{0};   ///< the master inside `dispatchjobs`
  std::atomic<uint64_t> masterwaitns{0}; ///< the master waiting for a worker
  std::atomic<uint64_t> handovers{0};    ///< jobs handed to a sleeping or spinning worker
  std::atomic<uint64_t> handoverns{0};   ///< from the hand-out to the worker's pick-up
  /// One entry per thread number (0 the master), each on its own cache line.
  struct alignas(64) threadtimes {
    std::atomic<uint64_t> jobs{0};
    std::atomic<uint64_t> busyns{0};     ///< running jobs
    std::atomic<uint64_t> handedat{0};   ///< when the master last handed it a job
  } threads[maxworkerthreads + 1];
};

extern std::atomic<bool> dispatchprofiling;
extern dispatchprofile dispatchtimes;

/// Sets every sum to 0.
void resetdispatchprofile();

/// Steady-clock nanoseconds, or 0 while profiling is off.
inline uint64_t profilenow()
{
  if (!dispatchprofiling.load(std::memory_order_relaxed))
    return 0;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

/// Adds the time since `since` (a `profilenow` reading) to `sum`.
inline void profileadd(std::atomic<uint64_t>& sum, uint64_t since)
{
  uint64_t now = since != 0 ? profilenow() : 0;
  if (now > since)
    sum.fetch_add(now - since, std::memory_order_relaxed);
}

#endif
