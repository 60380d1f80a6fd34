/*
 * Turns the marks that job threads leave in one shared record into sums per phase. Each thread
 * stores its job's processor time and widens the common span from first start to last end. When
 * the dispatch is over, profiledispatch takes these marks, clears them for the next dispatch and
 * simulates two schedules to set beside the measured time. Its relaxed operations order nothing
 * between threads, so the jobs must have been collected before it runs.
 */
#include "engine/framework/dispatchprofile.h"

#include <algorithm>
#include <functional>
#include <vector>

std::atomic<bool> dispatchprofiling{false};
dispatchprofile dispatchtimes;

void resetdispatchprofile()
{
  for (std::atomic<uint64_t>* sum : {&dispatchtimes.dispatches, &dispatchtimes.jobs, &dispatchtimes.dispatchns,
                                     &dispatchtimes.masterwaitns, &dispatchtimes.handovers,
                                     &dispatchtimes.handoverns})
    sum->store(0);
  for (auto& t : dispatchtimes.threads) {
    t.jobs.store(0);
    t.busyns.store(0);
    t.handedat.store(0);
  }
  for (auto& p : dispatchtimes.phases)
    for (std::atomic<uint64_t>* sum : {&p.dispatches, &p.jobs, &p.parallelns, &p.mastercpuns, &p.workns,
                                       &p.longestns, &p.boundns, &p.orderns, &p.lptns, &p.pickupns, &p.spanns,
                                       &p.tailns})
      sum->store(0);
  for (auto& piece : dispatchtimes.piecens)
    piece.store(0);
  // The extremes stand for an empty span: the first real marks replace both.
  dispatchtimes.firststart.store(~uint64_t{0});
  dispatchtimes.lastend.store(0);
}

void profiledispatch(uint8_t phase, uint32_t count, const uint16_t* order, profilemark since)
{
  // Taken before the early returns, so that the next dispatch starts from an empty span.
  uint64_t firststart = dispatchtimes.firststart.exchange(~uint64_t{0}, std::memory_order_relaxed);
  uint64_t lastend = dispatchtimes.lastend.exchange(0, std::memory_order_relaxed);
  if (since.wall == 0 || count == 0)
    return;
  profilemark now = profilemarknow();
  if (now.wall < since.wall || now.cpu < since.cpu)
    return; // profiling was switched off meanwhile
  auto& sums = dispatchtimes.phases[phase & 7u];
  sums.parallelns.fetch_add(now.wall - since.wall, std::memory_order_relaxed);
  sums.mastercpuns.fetch_add(now.cpu - since.cpu, std::memory_order_relaxed);
  // An empty span fails this test, which also keeps the unsigned differences from wrapping.
  if (since.wall <= firststart && firststart <= lastend && lastend <= now.wall) {
    sums.pickupns.fetch_add(firststart - since.wall, std::memory_order_relaxed);
    sums.spanns.fetch_add(lastend - firststart, std::memory_order_relaxed);
    sums.tailns.fetch_add(now.wall - lastend, std::memory_order_relaxed);
  }
  std::vector<uint64_t> times(count);
  uint64_t work = 0;
  for (uint32_t k = 0; k < count; ++k) {
    // Reading clears the slot, so a later job that goes untimed there counts as 0.
    times[k] = dispatchtimes.jobns[order != nullptr ? order[k] : k].exchange(0, std::memory_order_relaxed);
    work += times[k];
  }
  // Each job in turn to the processor that frees first: in the order the
  // threads take them, then longest job first.
  uint32_t processors = std::max(1u, dispatchtimes.boundprocessors.load(std::memory_order_relaxed));
  // Works on the current order of the times: 2, 3, 4 on two processors end at 6, sorted as 4, 3, 2
  // at 5.
  auto makespan = [&times, processors] {
    std::vector<uint64_t> ends(std::min<size_t>(processors, times.size()), 0);
    for (uint64_t t : times)
      *std::min_element(ends.begin(), ends.end()) += t;
    return *std::max_element(ends.begin(), ends.end());
  };
  sums.orderns.fetch_add(makespan(), std::memory_order_relaxed);
  std::sort(times.begin(), times.end(), std::greater<>());
  sums.dispatches.fetch_add(1, std::memory_order_relaxed);
  sums.jobs.fetch_add(count, std::memory_order_relaxed);
  sums.workns.fetch_add(work, std::memory_order_relaxed);
  sums.longestns.fetch_add(times.front(), std::memory_order_relaxed);
  // The even share is rounded up: 9 on two processors gives 5.
  sums.boundns.fetch_add(std::max(times.front(), (work + processors - 1) / processors), std::memory_order_relaxed);
  sums.lptns.fetch_add(makespan(), std::memory_order_relaxed);
}
