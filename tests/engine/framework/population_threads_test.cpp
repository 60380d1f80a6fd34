// The generation step with worker threads, on the toy problem.
#include "engine/framework/population.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/framework/dispatch.h"
#include "engine/framework/fitness.h"
#include "engine/framework/qngathrd.h"
#include "engine/framework/runcontrol.h"
#include "tests/support/recordinghost.h"
#include "tests/support/toyrun.h"

namespace {

class countedindi : public toyindi {
public:
  individual* create() override { return new countedindi; }
  bool initialize(int32_t member) override
  {
    initialisations.fetch_add(1);
    return toyindi::initialize(member);
  }
  static inline std::atomic<int> initialisations{0};
};

toyindi* makecounted() { return new countedindi; }

class ThreadedPopulation : public testing::TestWithParam<uint32_t> {
protected:
  recordinghost host;
};

TEST_P(ThreadedPopulation, EveryJobRunsOnceAndEveryMemberStaysValid)
{
  countedindi::initialisations = 0;
  {
    toyrun run(GetParam(), 24, 60, 404, &makecounted);
    EXPECT_EQ(run.pop->runningworkers, GetParam() / 10);
    ASSERT_EQ(run.prepare(), -1);
    ASSERT_EQ(finishinit(run.pop), 3);
    EXPECT_EQ(countedindi::initialisations.load(), 24) << "one initialisation job per member";
    for (int g = 0; g < 15; ++g) {
      ASSERT_GE(run.pop->generationstep(true), 0);
      for (uint16_t j = 0; j < run.pop->nbrjobs; ++j)
        EXPECT_EQ(run.pop->jobs[j].state.load(), jobdone) << "job " << j;
      for (uint32_t i = 0; i < run.pop->P; ++i) {
        SCOPED_TRACE(testing::Message() << "generation " << g << " member " << i);
        ASSERT_EQ(checkgrouping(*static_cast<toyindi*>(run.pop->indis[i])), "");
        EXPECT_EQ(run.pop->indis[i]->busy.load(), 0);
        EXPECT_EQ(run.pop->indis[i]->jobcopy, nullptr);
      }
    }
    EXPECT_EQ(optimizeloop(run.pop, 10, 1000, true), reasonmaxage);
  }
  EXPECT_EQ(activeworkers.load(), 0u) << "every worker has stopped";
}

INSTANTIATE_TEST_SUITE_P(Configurations, ThreadedPopulation, testing::Values(21u, 41u, 81u),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                           return "config" + std::to_string(info.param);
                         });

// Runs one crossover and one mutation job with fixed seeds on identical
// populations; the children must come out the same wherever they ran.
std::vector<std::vector<std::vector<uint16_t>>> jobresults(uint32_t config)
{
  toyrun run(config, 8, 40, 77);
  EXPECT_EQ(run.prepare(), -1);
  EXPECT_EQ(finishinit(run.pop), 3);
  population& p = *run.pop;
  p.clearjobs();
  p.addjob(jobcrossover, 6);
  p.jobs[0].second = 7;
  p.jobs[0].parent1 = 0;
  p.jobs[0].parent2 = 1;
  p.jobs[0].seed = 12345;
  p.addjob(jobmutate, 5);
  p.jobs[1].seed = 777;
  EXPECT_EQ(dispatchjobs(&p, 3), 1);
  std::vector<std::vector<std::vector<uint16_t>>> results;
  for (uint32_t i : {0u, 1u, 5u, 6u, 7u})
    results.push_back(partitionof(*static_cast<toyindi*>(p.indis[i])));
  return results;
}

TEST(ThreadedJobs, AJobGivesTheSameChildOnTheMasterAndOnAWorker)
{
  recordinghost host;
  auto onmaster = jobresults(1);
  auto onworker = jobresults(10);
  ASSERT_EQ(onmaster.size(), onworker.size());
  for (size_t i = 0; i < onmaster.size(); ++i)
    EXPECT_EQ(onmaster[i], onworker[i]) << "member " << i;
}

} // namespace

// What a seeded run on the toy problem ends with: every member's partition
// and score, the best copy's partition, the evaluations and the generation.
// Fourteen objects make duplicates frequent, so the duplicate tests inside
// the jobs decide often.
struct runoutcome {
  std::vector<std::vector<std::vector<uint16_t>>> members;
  std::vector<double> scores;
  std::vector<std::vector<uint16_t>> best;
  uint32_t evaluations = 0;
  int32_t generation = 0;
  bool operator==(const runoutcome&) const = default;
};

runoutcome seededrun(uint32_t config)
{
  toyrun run(config, 24, 14, 2024);
  EXPECT_EQ(run.prepare(), -1);
  EXPECT_EQ(finishinit(run.pop), 3);
  population& p = *run.pop;
  for (int g = 0; g < 40; ++g)
    EXPECT_GE(p.generationstep(true), 0);
  runoutcome outcome;
  for (uint32_t i = 0; i < p.P; ++i) {
    outcome.members.push_back(partitionof(*static_cast<toyindi*>(p.indis[i])));
    outcome.scores.push_back(static_cast<Dfitness*>(p.indis[i]->getfitness())->value);
  }
  outcome.best = partitionof(*static_cast<toyindi*>(p.bestcopy));
  outcome.evaluations = p.evaluations.load();
  outcome.generation = p.generation;
  return outcome;
}

// The jobs of a dispatch run in whatever order the threads take them; the
// duplicate tests inside them and the trace must not see that order.
TEST(ThreadedRuns, ASeedGivesOneResultWhateverTheWorkersAndTheirTiming)
{
  recordinghost host;
  runoutcome first = seededrun(20);
  EXPECT_EQ(first.generation, 40);
  EXPECT_GT(first.evaluations, 24u + 40u * 12u) << "the children of six crossovers a generation at least";
  for (uint32_t config : {80u, 20u, 80u, 41u, 81u}) {
    SCOPED_TRACE(testing::Message() << "configuration " << config);
    runoutcome again = seededrun(config);
    EXPECT_EQ(again.evaluations, first.evaluations);
    EXPECT_EQ(again.generation, first.generation);
    EXPECT_TRUE(again == first) << "members, scores or best copy differ";
  }
}
