// Whole runs of the multi-product layer, without and with worker threads:
// every member built, mutated, crossed and improved on any thread stays a
// feasible line balance.
#include <gtest/gtest.h>

#include <string>

#include "engine/framework/runcontrol.h"
#include "tests/engine/layers/multiproduct/mplbtesting.h"
#include "tests/engine/layers/multiproduct/randomline.h"

namespace {

class MplbRun : public testing::TestWithParam<uint32_t /*thread configuration*/> {};

TEST_P(MplbRun, EveryMemberStaysFeasible)
{
  for (uint32_t seed : {3u, 11u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    randomline line = randomline::make(60 + seed, seed);
    mplbfixture run(GetParam(), 16);
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.loadline(line.text()), -1) << everything(run.host);
    EXPECT_EQ(optimizeloop(run.pop, 25, 0, true), reasonmaxage);
    EXPECT_EQ(line.check(*static_cast<mplbindi*>(run.pop->bestcopy), false), "");
    for (uint32_t i = 0; i < run.pop->P; ++i) {
      SCOPED_TRACE("member " + std::to_string(i));
      EXPECT_EQ(line.check(run.member(i), false), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, MplbRun, testing::Values(1u, 20u),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                           return "config" + std::to_string(info.param);
                         });

} // namespace
