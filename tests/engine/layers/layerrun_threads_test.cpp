// Whole runs of the layers with worker threads: every solution of a
// line-balancing run on a converted SALBP instance passes the benchmark's
// checks, whatever thread places its operations.
#include <gtest/gtest.h>

#include <string>

#include "bench/instanceforms.h"
#include "engine/layers/binpacking/bpglobals.h"
#include "engine/layers/binpacking/bpindi.h"
#include "engine/layers/linebalancing/lbindi.h"
#include "tests/engine/layers/layertesting.h"

namespace {

class LayerRun : public testing::TestWithParam<uint32_t /*thread configuration*/> {};

TEST_P(LayerRun, LineBalancingSolutionsAreValid)
{
  benchinstance line;
  std::string error;
  ASSERT_TRUE(readalb(std::string(KV_SOURCE_DIR) + "/tests/fixtures/salbp/small.alb", line, error)) << error;
  layerfixture run(layerkind::linebalancing, GetParam(), 16);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.load(layerfiletext(line, true, 1)));
  // No stop condition: the run goes on to its age limit, through
  // crossovers, mutations and repairs on every thread.
  minbins = 0;
  EXPECT_EQ(optimizeloop(run.pop, 60, 0, true), reasonmaxage);
  EXPECT_EQ(checklinebalancing(*static_cast<lbindi*>(run.pop->bestcopy), line), "");
  // Members trade whole: both stay valid solutions.
  EXPECT_TRUE(run.pop->indis[0]->exchangeindi(run.pop->indis[1]));
  for (uint32_t i = 0; i < run.pop->P; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(checklinebalancing(*static_cast<lbindi*>(run.pop->indis[i]), line), "");
  }
  // 84 time units at cycle time 20: at least five stations.
  EXPECT_GE(static_cast<groupoide*>(run.pop->bestcopy)->k, 5);
}

TEST_P(LayerRun, BinPackingSolutionsAreValid)
{
  benchinstance problem;
  problem.name = "mixed";
  problem.capacitytext = "100";
  problem.capacity = 1000;
  uint32_t state = 77;
  for (int i = 0; i < 60; ++i) {
    uint32_t size = 20 + randbelow(state, 61);
    problem.sizetexts.push_back(std::to_string(size));
    problem.sizes.push_back(10 * size);
  }
  layerfixture run(layerkind::binpacking, GetParam(), 16);
  ASSERT_TRUE(run.load(layerfiletext(problem, false, 1)));
  int32_t reason = optimizeloop(run.pop, 40, 0, true);
  EXPECT_TRUE(reason == reasonmaxage || reason == reasonstopcondition) << reason;
  EXPECT_TRUE(run.pop->indis[0]->exchangeindi(run.pop->indis[1]));
  for (uint32_t i = 0; i < run.pop->P; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(checkbinpacking(*static_cast<bpindi*>(run.pop->indis[i]), problem), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, LayerRun, testing::Values(1u, 20u, 31u),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                           return "config" + std::to_string(info.param);
                         });

} // namespace
