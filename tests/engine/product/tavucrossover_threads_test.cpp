// Crossovers of the same two parents on two workers at once: the parents
// are only read (PERT station times are never cached into them), and the
// children are solutions of the line.
#include "engine/framework/dispatch.h"
#include "engine/framework/jobrecord.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "tests/engine/product/tavutesting.h"

namespace {

// The dispatch's number of the crossover phase.
constexpr uint8_t crossoverphase = 3;

// The parents' stations with no cached time: a station time asked for
// would have to be timed, and a timing with storing would write the
// parent.
void dropcaches(tavuindi& x)
{
  for (uint16_t g = 0; g <= x.G; ++g) {
    tavuinfo& info = *x.stationinfo(g);
    info.timevalid = 0;
    info.secondvalid = 0;
  }
}

} // namespace

TEST(TavuCrossoverThreads, TwoWorkersCrossTheSameParents)
{
  // Multi-operator stations: the station times are PERT times.
  randompertline random(31, 18);
  for (uint8_t operators : {2, 1})
    random.line.addstation(100, 120, operators);
  const std::string text = random.line.text();
  const linerules rules(text);
  // Two workers, the master hands out only.
  tavufixture f(20, 10);
  ASSERT_TRUE(f.started);
  ASSERT_EQ(f.load(text), -1) << everything(f.host);
  ASSERT_NE(pertengaged, 0);
  ASSERT_EQ(f.build(), 3) << everything(f.host);
  ASSERT_EQ(f.pop->runningworkers, 2u);
  tavuindi& p1 = f.member(0);
  tavuindi& p2 = f.member(1);
  ASSERT_GT(p1.k, 1);
  ASSERT_GT(p2.k, 1);

  int children = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    dropcaches(p1);
    dropcaches(p2);
    f.pop->tracehashof(&p1);
    f.pop->tracehashof(&p2);
    const std::vector<uint32_t> before[2] = {solutionfootprint(p1), solutionfootprint(p2)};
    // Four crossovers of the same parents, both ways round.
    f.pop->clearjobs();
    for (uint16_t j = 0; j < 4; ++j) {
      const uint16_t child1 = static_cast<uint16_t>(2 + 2 * j);
      f.pop->addjob(jobcrossover, child1);
      jobrecord& job = f.pop->jobs[f.pop->nbrjobs - 1];
      job.second = static_cast<uint16_t>(child1 + 1);
      job.parent1 = j % 2 == 0 ? 0 : 1;
      job.parent2 = j % 2 == 0 ? 1 : 0;
      f.pop->jobmarks[child1 + 1] = 1;
    }
    {
      threaddatascope scope(f.pop->masterrecord);
      ASSERT_EQ(dispatchjobs(f.pop, crossoverphase), 1);
    }
    EXPECT_EQ(solutionfootprint(p1), before[0]);
    EXPECT_EQ(solutionfootprint(p2), before[1]);
    for (uint32_t c = 2; c < 10; ++c) {
      tavuindi& child = f.member(c);
      if (child.phantom().count != 0 || child.k == 0)
        continue;
      ++children;
      EXPECT_EQ(rules.check(rowstations(child)), "") << "child " << c;
    }
    f.pop->clearjobs();
  }
  EXPECT_GT(children, 24);
}
