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
  /// Per phase number of the dispatches (0 to 7): what the jobs took, and
  /// the least time `boundprocessors` processors would need for them.
  struct phasetimes {
    std::atomic<uint64_t> dispatches{0};
    std::atomic<uint64_t> jobs{0};
    std::atomic<uint64_t> parallelns{0}; ///< the master from its first hand-out to its last collection
    std::atomic<uint64_t> workns{0};     ///< the jobs' durations, summed
    std::atomic<uint64_t> longestns{0};  ///< each dispatch's longest job, summed
    std::atomic<uint64_t> boundns{0};    ///< max(longest, work / processors), summed
    std::atomic<uint64_t> listns{0};     ///< the jobs in list order on the processors, summed
    std::atomic<uint64_t> lptns{0};      ///< longest job first on the processors, summed
  } phases[8];
  std::atomic<uint32_t> boundprocessors{8};
  /// The duration of each job of the running dispatch, by its place in the
  /// list; written by the thread that ran the job.
  std::atomic<uint64_t> jobns[1u << 16];
};

extern std::atomic<bool> dispatchprofiling;
extern dispatchprofile dispatchtimes;

/// Sets every sum to 0.
void resetdispatchprofile();

/// Adds the durations of jobs 0 to `count` - 1 of the dispatch that just
/// ended (phase `phase`, its jobs in flight from `since` on) to the phase's
/// sums, with the bounds of a schedule on `boundprocessors` processors.
void profiledispatch(uint8_t phase, uint32_t count, uint64_t since);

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

/// A job of the running dispatch (its place in the list `index`) ran on
/// thread `thread` from `since` on.
inline void profilejob(uint32_t thread, uint16_t index, uint64_t since)
{
  uint64_t now = since != 0 ? profilenow() : 0;
  if (now <= since)
    return;
  auto& times = dispatchtimes.threads[thread];
  times.busyns.fetch_add(now - since, std::memory_order_relaxed);
  times.jobs.fetch_add(1, std::memory_order_relaxed);
  dispatchtimes.jobns[index].store(now - since, std::memory_order_relaxed);
}

#endif
