// Product runs with worker threads: members decoded, copied and costed on
// several threads at once stay solutions of the line.
#include "tests/engine/product/tavutesting.h"

namespace {

void expectsolutions(tavufixture& f, const linerules& rules)
{
  for (uint32_t i = 0; i < f.pop->P; ++i) {
    tavuindi& x = f.member(i);
    if (x.phantom().count != 0)
      continue;
    EXPECT_EQ(rules.check(stationsof(x)), "") << "member " << i;
  }
  if (f.best().phantom().count == 0) {
    EXPECT_EQ(rules.check(stationsof(f.best())), "");
  }
}

} // namespace

TEST(TavuRunThreads, MembersStaySolutionsWithWorkers)
{
  // Lines whose decodes often fail send members to copy others while
  // those are still being built.
  for (uint32_t config : {21u, 41u})
    for (uint32_t seed : {4u, 8u, 20u}) {
      SCOPED_TRACE("config " + std::to_string(config) + ", seed " + std::to_string(seed));
      const std::string line = solvableline(seed);
      const linerules rules(line);
      tavufixture f(config, 12);
      ASSERT_TRUE(f.started);
      ASSERT_EQ(f.load(line), -1) << everything(f.host);
      const int32_t built = f.build();
      if (built == 255)
        continue;
      ASSERT_TRUE(built == 3 || built == reasonstopcondition) << built;
      expectsolutions(f, rules);
      for (int generation = 0; generation < 8 && built == 3; ++generation) {
        threaddatascope scope(f.pop->masterrecord);
        ASSERT_GE(f.pop->generationstep(true), 0);
      }
      expectsolutions(f, rules);
    }
}

// Lines the decoder does not place: members placed by the hard rules, new
// starts and crossovers of such members run on the workers at once.
TEST(TavuRunThreads, LinesTheDecoderDoesNotPlaceStaySolutionsWithWorkers)
{
  struct {
    int operations, stations;
    uint32_t seed;
  } lines[] = {{50, 10, 5}, {50, 10, 8}, {100, 20, 3}};
  for (const auto& g : lines) {
    SCOPED_TRACE(std::to_string(g.operations) + " operations, seed " + std::to_string(g.seed));
    const std::string line = productlinetext(g.seed, g.operations, g.stations);
    const linerules rules(line);
    tavufixture f(41, 12);
    ASSERT_TRUE(f.started);
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    const int32_t built = f.build();
    ASSERT_TRUE(built == 3 || built == reasonstopcondition) << built;
    for (int generation = 0; generation < 6 && built == 3; ++generation) {
      threaddatascope scope(f.pop->masterrecord);
      ASSERT_GE(f.pop->generationstep(true), 0);
    }
    for (uint32_t i = 0; i < f.pop->P; ++i)
      EXPECT_EQ(checkproduct(rules.line, f.member(i)), "") << "member " << i;
    EXPECT_EQ(checkproduct(rules.line, f.best()), "");
  }
}
