// The product's mutation: the shift of a drift chain with the partial
// decode around it, and the new start it falls back to.
#include <set>

#include "tests/engine/product/tavutesting.h"

namespace {

// The stations of the chain D_DRIFT#1 .. #members, in chain order.
std::vector<int> chainstations(const std::vector<int>& station, int first, int members)
{
  std::vector<int> s;
  for (int m = 0; m < members; ++m)
    s.push_back(station[first + m]);
  return s;
}

} // namespace

// Seven stations, a chain of three in the middle and eight free
// operations: every successful shift moves the whole chain by the same
// number of stations, keeps it on consecutive stations and leaves a
// solution of the line; shifts go both ways.
TEST(TavuMutate, ADriftChainShiftsAndStaysOnConsecutiveStations)
{
  tavufixture f(1, 4);
  testline line;
  for (int m = 1; m <= 3; ++m)
    line.addop("D_DRIFT#" + std::to_string(m) + "of3", 3);
  for (int o = 0; o < 8; ++o)
    line.addop("Op" + std::to_string(o), 2 + o % 4);
  line.before(3, 4).before(4, 5).before(6, 8);
  for (int s = 0; s < 7; ++s)
    line.addstation(5, 9);
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  ASSERT_EQ(driftheads.size(), 1u);
  ASSERT_EQ(f.build(), 3) << everything(f.host);
  productline read;
  std::string error;
  ASSERT_TRUE(readproductline(line.text(), read, error)) << error;

  threaddatascope scope(f.pop->masterrecord);
  tavuindi& x = f.member(0);
  x.claimthreaddata();
  std::set<int> shifts;
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // Each trial from a fresh solution of the line.
    if (trial % 4 == 0)
      x.initialize(-1);
    ASSERT_EQ(x.phantom().count, 0);
    const std::vector<int> before = chainstations(rowstations(x), 0, 3);
    ASSERT_EQ(before[1], before[0] + 1);
    ASSERT_EQ(before[2], before[0] + 2);
    if (!x.driftshift()) {
      x.initialize(-1);
      continue;
    }
    const std::vector<int> after = chainstations(rowstations(x), 0, 3);
    const int shift = after[0] - before[0];
    EXPECT_NE(shift, 0);
    EXPECT_EQ(after[1], after[0] + 1);
    EXPECT_EQ(after[2], after[0] + 2);
    shifts.insert(shift > 0 ? 1 : -1);
    EXPECT_EQ(checkproduct(read, x), "");
    // What the shift fixed was for its decoding only.
    EXPECT_EQ(x.fixedstation, std::vector<uint16_t>(x.n, 0xFFFF));
  }
  EXPECT_EQ(shifts, (std::set<int>{-1, 1}));
}

// The chain D1 -> D2 must precede Y, which the line fixes alone (Fix) on
// station 2: the chain sits on 0 and 1 and can move nowhere. A shift
// earlier leaves the line; a shift later puts D2 beside Y, so no decoding
// succeeds, and the release of kept stations, which never frees Y, ends
// when nothing is left to release. The mutation then starts afresh.
TEST(TavuMutate, NothingReleasableEndsTheShiftAndTheMutationStartsAfresh)
{
  tavufixture f(1, 4);
  testline line;
  line.addop("D_DRIFT#1of2", 3);
  line.addop("D_DRIFT#2of2", 3);
  line.addop("Y", 4).fixed = 1;
  for (int o = 0; o < 5; ++o)
    line.addop("Op" + std::to_string(o), 3);
  line.before(1, 2);
  line.placed = {{2, 2}};
  for (int s = 0; s < 4; ++s)
    line.addstation(6, 9);
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  ASSERT_EQ(f.build(), 3) << everything(f.host);
  productline read;
  std::string error;
  ASSERT_TRUE(readproductline(line.text(), read, error)) << error;
  const uint16_t Y = mplbdata.solverindex[2];

  threaddatascope scope(f.pop->masterrecord);
  tavuindi& x = f.member(0);
  x.claimthreaddata();
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    x.initialize(-1);
    ASSERT_EQ(checkproduct(read, x), "");
    EXPECT_FALSE(x.driftshift());
    // The line's fixed stations are all that stays fixed.
    for (uint16_t o = 0; o < x.n; ++o)
      EXPECT_EQ(x.fixedstation[o], o == Y ? 2 : 0xFFFF) << "operation " << o;
    x.initialize(-1);
    x.mutate();
    EXPECT_EQ(checkproduct(read, x), "");
    EXPECT_EQ(rowstations(x)[2], 2);
  }
}
