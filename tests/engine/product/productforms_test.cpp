// The benchmarks' own reader and checks of product lines.
#include "bench/productforms.h"

#include "tests/engine/product/tavutesting.h"

namespace {

// Four stations (the last robotized); R is robot work, Z may go to the
// first two stations only, P is placed on station 2, red and blue clash,
// D1 -> D2 drift, F is a Fix operation.
const char* const fixture = "<FILE INFO>\nSeed\t5\nPreferredCT\t10\n</FILE INFO>\n"
                            "<OPERATION TABLE>\n"
                            "0\tA\tC\tM\t3\t\t0\t1\tred\t*\t*\t*\t0\n"
                            "1\tB\tC\tM\t3\t\t0\t1\tblue\t*\t*\t*\t0\n"
                            "2\tR\tC\tR\t3\t\t0\t1\t*\t*\t*\t*\t0\n"
                            "3\tZ\tC\tM\t3\t\t0\t1\t*\t*\t*\t*\t1\n"
                            "4\tP\tC\tM\t3\t\t0\t1\t*\t*\t*\t*\t0\n"
                            "5\tD_DRIFT#1of2\tC\tM\t3\t\t0\t1\t*\t*\t*\t*\t0\n"
                            "6\tD_DRIFT#2of2\tC\tM\t3\t\t0\t1\t*\t*\t*\t*\t0\n"
                            "7\tF\tC\tM\t3\t\t1\t1\t*\t*\t*\t*\t0\n"
                            "</OPERATION TABLE>\n<PRECEDENCE CONSTRAINTS>\n1\t0\n4\t3\n</PRECEDENCE CONSTRAINTS>\n"
                            "<WORKSTATION TABLE>\n0\tW0\tM\t0\t6\t8\n1\tW1\tM\t0\t6\t8\n2\tW2\tM\t0\t6\t8\n"
                            "3\tW3\tR\t0\t6\t8\n</WORKSTATION TABLE>\n"
                            "<ZONE TABLE>\n0\tAll\t{}\n1\tFront\t(0:1)\n</ZONE TABLE>\n"
                            "<OPERATION STATION TABLE>\n4\t2\t0\n5\t-1\t1\n</OPERATION STATION TABLE>\n";

} // namespace

TEST(ProductForms, TheChecksFindEveryFaultOfAnAssignment)
{
  productline line;
  std::string error;
  ASSERT_TRUE(readproductline(fixture, line, error)) << error;
  ASSERT_EQ(line.W, 4);
  ASSERT_EQ(line.drifts, (std::vector<std::pair<int, int>>{{5, 6}}));
  const std::vector<int> valid = {0, 1, 3, 0, 2, 1, 2, 0};
  EXPECT_EQ(checkassignment(line, valid), "");
  EXPECT_TRUE(fixshared(line, valid));

  struct {
    const char* name;
    std::vector<int> station;
    const char* error;
  } cases[] = {
      {"an operation on no station", {0, 1, 3, 0, 2, 1, 2, -1}, "operation 7 on no station"},
      {"a predecessor after its successor", {1, 0, 3, 0, 2, 1, 2, 0}, "operation 0 (station 1) comes after 1"},
      {"robot work on a manual station", {0, 1, 2, 0, 2, 1, 2, 0}, "operation 2 may not take station 2"},
      {"outside its zone", {0, 1, 3, 2, 2, 1, 2, 0}, "operation 3 may not take station 2"},
      {"clashing attributes", {0, 0, 3, 0, 2, 1, 2, 0}, "operations 0 and 1 of clashing attributes"},
      {"a placed operation moved", {0, 1, 3, 0, 1, 1, 2, 0}, "operation 4 is not on its station 2"},
      {"a drift chain apart", {0, 1, 3, 0, 2, 0, 2, 0}, "drift member 6 is not on the station after 5's"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(checkassignment(line, c.station).find(c.error), std::string::npos) << checkassignment(line, c.station);
  }
}

TEST(ProductForms, TheLinesOwnCostAgreesWithTheEngineOverVariants)
{
  // Two variants of 60 and 40 %: each station's time is the weighted mean
  // of its variants' sums, its peak the larger sum.
  testline line;
  line.info = "Seed\t11\nPreferredCT\t10\nAverageOptimization\t40\n";
  for (int o = 0; o < 8; ++o)
    line.addop("Op" + std::to_string(o), 2 + o % 5);
  line.before(0, 2).before(1, 5).before(2, 7);
  for (int s = 0; s < 3; ++s)
    line.addstation(8, 9);
  line.extra = "<VARIANTS TABLE>\n0\tSedan\t60\n1\tWagon\t40\n</VARIANTS TABLE>\n<OPERATION VARIANTS TABLE>\n"
               "0\t1\t1\n1\t1\t0\n2\t0\t1\n3\t1\t1\n4\t1\t0\n5\t1\t1\n6\t0\t1\n7\t1\t1\n</OPERATION VARIANTS TABLE>\n";
  tavufixture f;
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  const int32_t built = f.build();
  ASSERT_TRUE(built == 3 || built == reasonstopcondition) << everything(f.host);
  productline read;
  std::string error;
  ASSERT_TRUE(readproductline(line.text(), read, error)) << error;
  ASSERT_TRUE(read.costable());
  for (uint32_t i = 0; i < f.pop->P; ++i)
    EXPECT_EQ(checkproduct(read, f.member(i)), "") << "member " << i;
  // A cost or a feasibility that is not the line's is found out.
  tavuindi& x = f.member(0);
  x.peekfitness();
  x.fitdirty = 0;
  x.cost().value += 1e-3;
  EXPECT_NE(checkproduct(read, x).find("the line's own"), std::string::npos);
  x.cost().value -= 1e-3;
  x.cost().infeasible = 1;
  EXPECT_EQ(checkproduct(read, x), "reported infeasible, yet the assignment is feasible");
}

// A link's rows are one solver operation: the checks give every row of a
// link its operation's station and judge each row on it.
TEST(ProductForms, TheRowsOfALinkShareTheirOperationsStation)
{
  testline line;
  line.links = {"Pair"};
  for (int o = 0; o < 6; ++o)
    line.addop("Op" + std::to_string(o), 2 + o % 3);
  line.ops[1].link = line.ops[4].link = "Pair";
  line.before(0, 1).before(4, 5);
  for (int s = 0; s < 3; ++s)
    line.addstation(6, 8);
  tavufixture f;
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  const int32_t built = f.build();
  ASSERT_TRUE(built == 3 || built == reasonstopcondition) << everything(f.host);
  productline read;
  std::string error;
  ASSERT_TRUE(readproductline(line.text(), read, error)) << error;
  EXPECT_EQ(read.linkhead(4), 1);
  EXPECT_EQ(read.linkhead(5), 5);
  ASSERT_TRUE(read.costable());
  for (uint32_t i = 0; i < f.pop->P; ++i) {
    const std::vector<int> station = rowstations(f.member(i), &read);
    EXPECT_EQ(station[4], station[1]) << "member " << i;
    EXPECT_EQ(checkproduct(read, f.member(i)), "") << "member " << i;
  }
  // A row of the link is judged on its station like any row.
  read.rows[4].kinds = 2;
  EXPECT_NE(checkproduct(read, f.member(0)).find("operation 4 may not take station"), std::string::npos);
}
