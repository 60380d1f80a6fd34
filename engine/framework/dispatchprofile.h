#ifndef KV_ENGINE_FRAMEWORK_DISPATCHPROFILE_H
#define KV_ENGINE_FRAMEWORK_DISPATCHPROFILE_H

#include <atomic>
#include <chrono>
#include <cstdint>

#include "engine/framework/randomstate.h"
#include "platform/threadclock.h"

/// The pieces of a generation step the master runs alone, in the order
/// the step runs them; the last two are the dispatcher's own, before its
/// first hand-out and after its last collection.
enum serialpiece : uint32_t {
  pieceinvert,    ///< the inversion of random members
  piecerank,      ///< the instance's look at the generation, the tournaments
  piececrossover, ///< the crossover list (mates, the trace of the children's members)
  piecedups,      ///< the duplicates of better-ranked members
  piecestrong,    ///< the duplicate and trace tests of the strong mutations
  piecediversity, ///< the parent-diversity tests
  pieceevaluation, ///< the instance's look at the result, the evaluation list
  piecebest,      ///< the generation's best, sorting, the best copy, the status
  piecebeginviews, ///< a dispatch's set-up: the job marks, the members' hashes and scores
  pieceendviews,  ///< a dispatch's end: collection, LRU moves, the parents' bookkeeping
  serialpieces,
};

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
  /// Per phase number of the dispatches (0 to 7): the jobs' processor time
  /// (each thread's own clock, so that a job kept off its processor by
  /// other programs counts only what it ran), and the least time
  /// `boundprocessors` processors would need for them.
  struct phasetimes {
    std::atomic<uint64_t> dispatches{0};
    std::atomic<uint64_t> jobs{0};
    std::atomic<uint64_t> parallelns{0};  ///< the master from its first hand-out to its last collection
    std::atomic<uint64_t> mastercpuns{0}; ///< the master's processor time in the same span
    std::atomic<uint64_t> workns{0};      ///< the jobs, summed
    std::atomic<uint64_t> longestns{0};   ///< each dispatch's longest job, summed
    std::atomic<uint64_t> boundns{0};     ///< max(longest, work / processors), summed
    std::atomic<uint64_t> orderns{0};     ///< the jobs in the order the threads take them, summed
    std::atomic<uint64_t> lptns{0};       ///< longest job first, summed
    /// Wall clock: from the first hand-out to the first job's start, from
    /// then to the last job's end, and from there to the master going on.
    std::atomic<uint64_t> pickupns{0};
    std::atomic<uint64_t> spanns{0};
    std::atomic<uint64_t> tailns{0};
  } phases[8];
  /// The master alone in the steps, by piece (wall clock).
  std::atomic<uint64_t> piecens[serialpieces];
  /// The running dispatch: its first job's start, its last job's end.
  std::atomic<uint64_t> firststart{~uint64_t{0}};
  std::atomic<uint64_t> lastend{0};
  std::atomic<uint32_t> boundprocessors{8};
  /// The processor time of each job of the running dispatch, by its place
  /// in the list; written by the thread that ran the job.
  std::atomic<uint64_t> jobns[1u << 16];
};

/// A reading of the steady clock and of the calling thread's processor
/// time, both 0 while profiling is off.
struct profilemark {
  uint64_t wall = 0;
  uint64_t cpu = 0;
};

extern std::atomic<bool> dispatchprofiling;
extern dispatchprofile dispatchtimes;

/// Sets every sum to 0.
void resetdispatchprofile();

/// Adds the jobs 0 to `count` - 1 of the dispatch that just ended (phase
/// `phase`, its jobs in flight from `since` on, taken in the order `order`
/// or, when null, in list order) to the phase's sums, with the bounds of a
/// schedule on `boundprocessors` processors.
void profiledispatch(uint8_t phase, uint32_t count, const uint16_t* order, profilemark since);

/// Steady-clock nanoseconds, or 0 while profiling is off.
inline uint64_t profilenow()
{
  if (!dispatchprofiling.load(std::memory_order_relaxed))
    return 0;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

inline profilemark profilemarknow()
{
  uint64_t wall = profilenow();
  return {wall, wall != 0 ? kvp::threadcpuns() : 0};
}

/// Adds the time since `since` (a `profilenow` reading) to `sum`.
inline void profileadd(std::atomic<uint64_t>& sum, uint64_t since)
{
  uint64_t now = since != 0 ? profilenow() : 0;
  if (now > since)
    sum.fetch_add(now - since, std::memory_order_relaxed);
}

/// Lowers (`higher` false) or raises `value` to `to`.
inline void profilebound(std::atomic<uint64_t>& value, uint64_t to, bool higher)
{
  uint64_t seen = value.load(std::memory_order_relaxed);
  while ((higher ? seen < to : seen > to) && !value.compare_exchange_weak(seen, to, std::memory_order_relaxed)) {
  }
}

/// A job of the running dispatch (its place in the list `index`) ran on
/// thread `thread` from `since` on.
inline void profilejob(uint32_t thread, uint16_t index, profilemark since)
{
  if (since.wall == 0)
    return;
  profilemark now = profilemarknow();
  profilebound(dispatchtimes.firststart, since.wall, false);
  profilebound(dispatchtimes.lastend, now.wall, true);
  auto& times = dispatchtimes.threads[thread];
  times.busyns.fetch_add(now.wall > since.wall ? now.wall - since.wall : 0, std::memory_order_relaxed);
  times.jobs.fetch_add(1, std::memory_order_relaxed);
  dispatchtimes.jobns[index].store(now.cpu > since.cpu ? now.cpu - since.cpu : 0, std::memory_order_relaxed);
}

/// A lap clock over the master's serial pieces: each `to` adds the time
/// since the last lap to a piece, `restart` lets the time since pass
/// uncounted (a dispatch, which has clocks of its own).
class profilelap {
public:
  profilelap() : since_(profilenow()) {}

  void to(serialpiece piece)
  {
    uint64_t now = since_ != 0 ? profilenow() : 0;
    if (now > since_)
      dispatchtimes.piecens[piece].fetch_add(now - since_, std::memory_order_relaxed);
    since_ = now;
  }
  void restart() { since_ = profilenow(); }

private:
  uint64_t since_;
};

#endif
