#include "engine/framework/dispatchprofile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct schedulecase {
  const char* name;
  std::vector<uint64_t> jobs; // processor time of each job, in list order
  std::vector<uint16_t> order; // the order the threads take them; empty: list order
  uint32_t processors;
  uint64_t inorder, longestfirst, bound; // worked out by hand
};

class DispatchProfile : public testing::Test {
protected:
  void SetUp() override
  {
    resetdispatchprofile();
    dispatchprofiling = true;
  }
  void TearDown() override
  {
    dispatchprofiling = false;
    dispatchtimes.boundprocessors = 8;
    resetdispatchprofile();
  }
};

// Each job goes to the processor that frees first; the bound is the longest
// job or the work shared evenly, whichever is more.
TEST_F(DispatchProfile, SchedulesEachDispatchOnTheProcessors)
{
  const std::vector<schedulecase> cases = {
      // list order: 1 | 1, then 4 after the first 1: 5; longest first: 4 | 1 + 1.
      {"short jobs listed first", {1, 1, 4}, {}, 2, 5, 4, 4},
      {"the same jobs taken longest first", {1, 1, 4}, {2, 0, 1}, 2, 4, 4, 4},
      // 5 | 4, 3 -> 7, 3 -> 8, 3 -> 10 either way; even share 18 / 2 = 9.
      {"no order reaches the even share", {5, 4, 3, 3, 3}, {}, 2, 10, 10, 9},
      {"one long job bounds the dispatch", {2, 9, 1}, {}, 8, 9, 9, 9},
      {"more processors than jobs", {3, 3}, {}, 8, 3, 3, 3},
      {"one processor runs them all", {3, 1, 2}, {}, 1, 6, 6, 6},
  };
  for (const schedulecase& c : cases) {
    SCOPED_TRACE(c.name);
    resetdispatchprofile();
    dispatchtimes.boundprocessors = c.processors;
    for (size_t j = 0; j < c.jobs.size(); ++j)
      dispatchtimes.jobns[j] = c.jobs[j];
    profiledispatch(5, static_cast<uint32_t>(c.jobs.size()), c.order.empty() ? nullptr : c.order.data(),
                    profilemarknow());
    const auto& p = dispatchtimes.phases[5];
    EXPECT_EQ(p.orderns.load(), c.inorder);
    EXPECT_EQ(p.lptns.load(), c.longestfirst);
    EXPECT_EQ(p.boundns.load(), c.bound);
    uint64_t work = 0, longest = 0;
    for (uint64_t t : c.jobs) {
      work += t;
      longest = std::max(longest, t);
    }
    EXPECT_EQ(p.workns.load(), work);
    EXPECT_EQ(p.longestns.load(), longest);
    EXPECT_EQ(p.jobs.load(), c.jobs.size());
    EXPECT_EQ(p.dispatches.load(), 1u);
    for (size_t j = 0; j < c.jobs.size(); ++j)
      EXPECT_EQ(dispatchtimes.jobns[j].load(), 0u) << "taken for the next dispatch";
  }
}

// A dispatch's wall time splits at its first job's start and its last
// job's end; a dispatch in which no job ran adds to none of the three.
TEST_F(DispatchProfile, SplitsADispatchAtItsFirstStartAndLastEnd)
{
  struct {
    const char* name;
    bool jobsran;
    uint64_t firstafter, lastafter; // ns after the first hand-out
  } cases[] = {
      {"jobs ran", true, 100, 500},
      {"one job at once", true, 0, 0},
      {"no job ran", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetdispatchprofile();
    profilemark since = profilemarknow();
    since.wall -= 1000000; // handed out a millisecond ago
    if (c.jobsran) {
      profilebound(dispatchtimes.firststart, since.wall + c.firstafter, false);
      profilebound(dispatchtimes.firststart, since.wall + c.lastafter, false);
      profilebound(dispatchtimes.lastend, since.wall + c.firstafter, true);
      profilebound(dispatchtimes.lastend, since.wall + c.lastafter, true);
    }
    dispatchtimes.jobns[0] = 1;
    profiledispatch(3, 1, nullptr, since);
    const auto& p = dispatchtimes.phases[3];
    EXPECT_EQ(p.pickupns.load(), c.jobsran ? c.firstafter : 0);
    EXPECT_EQ(p.spanns.load(), c.jobsran ? c.lastafter - c.firstafter : 0);
    EXPECT_EQ(p.tailns.load(), c.jobsran ? p.parallelns.load() - c.lastafter : 0u);
    EXPECT_GE(p.parallelns.load(), 1000000u);
    EXPECT_EQ(dispatchtimes.firststart.load(), ~uint64_t{0}) << "cleared for the next dispatch";
    EXPECT_EQ(dispatchtimes.lastend.load(), 0u);
  }
}

// A lap adds the time since the last one to its piece; a restart lets the
// time since pass uncounted.
TEST_F(DispatchProfile, ALapCountsOnlyTheTimeSinceTheLastLapOrRestart)
{
  using namespace std::chrono_literals;
  profilelap lap;
  std::this_thread::sleep_for(2ms);
  lap.to(pieceinvert);
  std::this_thread::sleep_for(50ms);
  lap.restart();
  lap.to(piecerank);
  EXPECT_GE(dispatchtimes.piecens[pieceinvert].load(), 2000000u);
  EXPECT_LT(dispatchtimes.piecens[pieceinvert].load(), 50000000u);
  EXPECT_LT(dispatchtimes.piecens[piecerank].load(), 50000000u) << "the time before the restart";
  for (uint32_t k = 0; k < serialpieces; ++k)
    if (k != pieceinvert && k != piecerank) {
      EXPECT_EQ(dispatchtimes.piecens[k].load(), 0u) << "piece " << k;
    }
}

TEST_F(DispatchProfile, NothingIsAddedWhileProfilingIsOff)
{
  dispatchprofiling = false;
  dispatchtimes.jobns[0] = 7;
  profilemark since = profilemarknow();
  EXPECT_EQ(since.wall, 0u);
  profiledispatch(3, 1, nullptr, since);
  EXPECT_EQ(dispatchtimes.phases[3].dispatches.load(), 0u);
  EXPECT_EQ(dispatchtimes.jobns[0].load(), 7u);
}

} // namespace
