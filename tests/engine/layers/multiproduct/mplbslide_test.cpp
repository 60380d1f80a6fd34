// The sliding local search: a property test over seeded random lines and
// random feasible groupings, and the exchange search against enumeration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/framework/randomstate.h"
#include "tests/engine/layers/multiproduct/mplbtesting.h"
#include "tests/engine/layers/multiproduct/randomline.h"

namespace {

std::vector<uint16_t> groupsof(const mplbindi& x) { return {x.groupof, x.groupof + x.n}; }

TEST(MplbSlide, RandomLinesStayFeasible)
{
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    const uint32_t n = 20 + (seed * 37) % 181;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(n) + " operations");
    randomline line = randomline::make(n, seed);
    mplbfixture run;
    ASSERT_EQ(run.loadline(line.text()), -1) << everything(run.host);
    mplbindi& x = run.member(0);
    const std::vector<std::vector<uint16_t>> start = line.grouping(seed * 7919u);
    place(x, start);
    ASSERT_EQ(line.check(x, false), "");
    ASSERT_EQ(x.k, start.size());
    std::vector<uint16_t> fixedat(n, 0);
    for (uint32_t o = 0; o < n; ++o)
      fixedat[o] = x.groupof[o];

    threadseeds[0] = seed;
    x.Localimprovement(1);
    EXPECT_EQ(line.check(x, true), "");
    EXPECT_LE(x.k, start.size());
    for (uint32_t o = 0; o < n; ++o) {
      if (line.fixed[o] != 0) {
        EXPECT_EQ(x.groupof[o], fixedat[o]) << "fixed operation " << o << " moved";
      }
    }
    std::vector<uint16_t> first = groupsof(x);

    // The same start and seed give the same result.
    place(x, start);
    threadseeds[0] = seed;
    x.Localimprovement(1);
    EXPECT_EQ(groupsof(x), first);
  }
}

} // namespace
