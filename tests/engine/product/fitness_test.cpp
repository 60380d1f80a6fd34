/*
 * Checks how two kinds of fitness value are ordered, copied and sent in binary form. One compares
 * an infeasibility flag first and then a cost with a tolerance, the other compares the plain
 * value. Copies are made through the base class pointer, as create, assign and destroy work on
 * FITTYPE.
 */
#include "engine/product/tavufitness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/product/dminfitness.h"
#include "tests/support/binarypipe.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

tavufitness score(int8_t flag, double cost)
{
  tavufitness made;
  made.infeasible = flag;
  made.value = cost;
  return made;
}

// Costs 5e-7 apart count as equal and costs 0.1 apart are ordered, while a gap of exactly 1e-6 is
// neither better, worse nor equal, so a caller cannot infer one answer from the other two. Not a
// number ranks behind every number, even infinity, and equals itself, unlike in plain
// floating-point comparison.
TEST(TavuFitness, FlagThenCostWithTolerance)
{
  struct {
    const char* name;
    int8_t flaga;
    double costa;
    int8_t flagb;
    double costb;
    bool better, worse, equal;
  } cases[] = {
      {"within the tolerance", 0, 1.0, 0, 1.0 + 5e-7, false, false, true},
      {"within, other way round", 0, 1.0 + 5e-7, 0, 1.0, false, false, true},
      {"exactly the tolerance apart", 0, 0.0, 0, 1e-6, false, false, false},
      {"beyond the tolerance, lower", 0, 1.0, 0, 1.1, true, false, false},
      {"beyond the tolerance, higher", 0, 1.1, 0, 1.0, false, true, false},
      {"1e-12 apart is the same cost", 0, 1.0, 0, 1.0 + 1e-12, false, false, true},
      {"feasible and dear against infeasible and free", 0, 1e6, 1, 0.0, true, false, false},
      {"infeasible and free against feasible and dear", 1, 0.0, 0, 1e6, false, true, false},
      {"both infeasible: the cost decides", 1, 2.0, 1, 3.0, true, false, false},
      {"not a number against the largest number", 0, nan, 0, 1e300, false, true, false},
      {"a number against not a number", 0, 5.0, 0, nan, true, false, false},
      {"infinity against not a number", 0, inf, 0, nan, true, false, false},
      {"two costs that are not numbers", 0, nan, 0, nan, false, false, true},
      {"the flag comes before not a number", 0, nan, 1, 5.0, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tavufitness a = score(c.flaga, c.costa);
    tavufitness b = score(c.flagb, c.costb);
    EXPECT_EQ(a.isbetter(&b), c.better);
    EXPECT_EQ(a.isworse(&b), c.worse);
    EXPECT_EQ(a.isequal(&b), c.equal);
  }
}

TEST(DMINfitness, SmallerIsBetterWithoutTolerance)
{
  DMINfitness a, b;
  a.value = 1.0;
  // The same gap of 1e-12 counts as equal under the tolerance of tavufitness; here it must decide.
  b.value = 1.0 + 1e-12;
  EXPECT_TRUE(b.isworse(&a));
  EXPECT_TRUE(a.isbetter(&b));
  EXPECT_FALSE(a.isequal(&b));
  EXPECT_FALSE(a.isworse(&b));

  FITTYPE* made = a.create();
  EXPECT_EQ(made->objsize, sizeof(DMINfitness));
  // assign answers its argument, not the object assigned to.
  EXPECT_EQ(made->assign(&b), &b);
  EXPECT_TRUE(made->isequal(&b));
  // The object came from create, so it is given back through destroy.
  made->destroy();
}

TEST(TavuFitness, AssignCarriesEveryPart)
{
  tavufitness from = score(1, 12.5);
  // Each part gets its own value, so one that is left out or swapped shows up. They are checked
  // singly because the comparison cases vary just the flag and the cost.
  from.balancecost = 3.25;
  from.peakcost = 0.5;
  from.idealovershoot = 17.0;
  from.limitovershoot = -100.0;

  tavufitness prototype;
  FITTYPE* made = prototype.create();
  EXPECT_EQ(made->objsize, sizeof(tavufitness));
  EXPECT_EQ(made->assign(&from), &from);
  auto* copy = static_cast<tavufitness*>(made);
  EXPECT_EQ(copy->value, 12.5);
  EXPECT_EQ(copy->balancecost, 3.25);
  EXPECT_EQ(copy->peakcost, 0.5);
  EXPECT_EQ(copy->idealovershoot, 17.0);
  EXPECT_EQ(copy->limitovershoot, -100.0);
  EXPECT_EQ(copy->infeasible, 1);
  EXPECT_TRUE(copy->isequal(&from));
  made->destroy();
}

// The binary form is the inherited one: the 8 bytes of the total cost.
TEST(TavuFitness, BinaryFormRoundTripsTheCost)
{
  // 0.1 has no exact binary form, so the byte comparison below would reveal any rounding on the
  // way. The flag and balance cost differ from those of the receiver, to show that they stay
  // behind.
  tavufitness out = score(1, 0.1);
  out.balancecost = 7.0;
  tavufitness in = score(0, 99.0);
  EXPECT_EQ(binarythroughpipe(out, in), 0) << "exactly 8 bytes";
  EXPECT_EQ(std::memcmp(&in.value, &out.value, sizeof out.value), 0);
  EXPECT_EQ(in.infeasible, 0) << "the flag is not part of the binary form";
  EXPECT_EQ(in.balancecost, 0.0);
}

} // namespace
