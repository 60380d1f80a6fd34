// The multi-product solution: its score, its start and repairs, the order
// of its stations and the publication of a solution.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/framework/fitness.h"
#include "engine/framework/randomstate.h"
#include "engine/linefile/linetables.h"
#include "tests/engine/layers/multiproduct/mplbtesting.h"

namespace {

class MplbSolution : public testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(run.loadline(linetext("example.tsv")), -1) << everything(run.host); }
  mplbindi& x() { return run.member(0); }
  std::vector<uint16_t> order() { return {x().stationorder, x().stationorder + x().k}; }

  mplbfixture run;
};

TEST_F(MplbSolution, EvaluateIsTheMeanSquaredLoad)
{
  x().unassignall();
  EXPECT_EQ(dvalue(x().evaluate()), 0.0);
  place(x(), {{1, 0}, {2}, {5, 3, 4, 6}});
  // 22, 15 and 28 x 60 % + 27 x 40 % = 27.6 of a cycle of 40.
  const double a = 22.0 / 40, b = 15.0 / 40, c = 27.6 / 40;
  EXPECT_NEAR(dvalue(x().evaluate()), (a * a + b * b + c * c) / 3, 1e-6);
}

TEST_F(MplbSolution, PublishWritesTheStationsAlongTheLine)
{
  place(x(), {{5, 3, 4, 6}, {2}, {1, 0}});
  x().publishsolution(datainout);
  ASSERT_EQ(datainout->nworkstations, 3);
  const uint16_t line[3][4] = {{0, 1}, {2}, {5, 3, 4, 6}};
  const int16_t sizes[3] = {2, 1, 4};
  const uint8_t kinds[3] = {0, 1, 0};
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    const workstation& ws = datainout->workstations[static_cast<size_t>(s)];
    ASSERT_EQ(ws.nops, sizes[s]);
    for (int i = 0; i < sizes[s]; ++i) {
      EXPECT_EQ(ws.ops[static_cast<size_t>(i)], line[s][i]);
      EXPECT_EQ(datainout->ops[line[s][i]].stationpos, i);
      EXPECT_EQ(ws.opkinds[static_cast<size_t>(i)], kinds[s]);
    }
    EXPECT_EQ(ws.kind, kinds[s]);
    EXPECT_EQ(ws.fixedmark, 0);
  }
}

// Stations that cannot be ordered (a cycle between them) follow the
// others, with all their operations.
TEST_F(MplbSolution, StationsThatCannotBeOrderedKeepTheirOperations)
{
  place(x(), {{0, 3}, {1}, {2, 4, 5, 6}});
  x().orderstations();
  EXPECT_EQ(order(), (std::vector<uint16_t>{x().grouplist[0].number, x().grouplist[1].number,
                                            x().grouplist[2].number}));
  x().publishsolution(datainout);
  ASSERT_EQ(datainout->nworkstations, 3);
  int placed = 0;
  for (int s = 0; s < 3; ++s)
    placed += datainout->workstations[static_cast<size_t>(s)].nops;
  EXPECT_EQ(placed, 7);
}

TEST_F(MplbSolution, WsassignNumbersTheStationsAlongTheLine)
{
  place(x(), {{5, 3, 4, 6}, {2}, {1, 0}});
  std::vector<int32_t> table(x().k);
  EXPECT_TRUE(x().wsassign(table.data()));
  EXPECT_EQ(table, (std::vector<int32_t>{2, 1, 0}));
  for (uint16_t p = 0; p < 3; ++p)
    EXPECT_EQ(stationat(x(), p).stationnumber, table[p]);
}

// Broken repairs: the stations of a cycle are emptied and refilled, and
// a solution without stations is refilled by a mutation.
TEST_F(MplbSolution, RepairAndMutationLeaveEveryOperationPlaced)
{
  place(x(), {{0, 3}, {1}, {2, 4, 5, 6}});
  EXPECT_FALSE(x().cyclefree());
  threadseeds[0] = 5;
  x().afterinject(nullptr, nullptr);
  EXPECT_TRUE(x().cyclefree());
  EXPECT_EQ(x().phantom().count, 0);
  x().unassignall();
  x().mutate();
  EXPECT_EQ(x().phantom().count, 0);
  EXPECT_TRUE(x().cyclefree());
}

// The line's own precedences in a cycle make member 0 fail.
TEST_F(MplbSolution, ACycleInTheLineFailsMemberZero)
{
  predlist[0].reserve(1);
  predlist[0].append(6);
  EXPECT_FALSE(x().initialize(0));
  std::string messages;
  for (const std::string& m : run.host.messages())
    messages += m;
  EXPECT_NE(messages.find("There are 7 objects in cycle(s)."), std::string::npos) << messages;
}

TEST_F(MplbSolution, InitializeChecksTheLineAndImproves)
{
  threadseeds[0] = 3;
  ASSERT_TRUE(x().initialize(0));
  EXPECT_NE(run.host.logtext().find("No cycles found in the instance.\n"), std::string::npos);
  EXPECT_EQ(x().phantom().count, 0);
  EXPECT_TRUE(x().cyclefree());
}

TEST_F(MplbSolution, SmallAnswers)
{
  EXPECT_FALSE(x().precedesinslide(true, 3, 3));
  EXPECT_TRUE(x().precedesinslide(true, 2, 3));
  EXPECT_TRUE(x().precedesinslide(false, 3, 2));
  EXPECT_FALSE(x().precedesinslide(false, 2, 3));
  EXPECT_TRUE(x().mayreplace(3999));
  EXPECT_FALSE(x().mayreplace(4000));
  EXPECT_FALSE(x().stopcondition());
  // Its station order is data of its own that a trade of the grouping
  // would not move: it takes copies.
  EXPECT_FALSE(x().exchangeindi(&run.member(1)));
  // op 4 belongs to the wagon (variant 1) only.
  EXPECT_EQ(x().opvarianttime(4, 1), 800.0f);
  EXPECT_EQ(x().opvarianttime(4, 0), 0.0f);
  size_t logged = run.host.log().size();
  EXPECT_EQ(x().graphdisp(0, 0), 0);
  EXPECT_EQ(run.host.log().size(), logged);
}

TEST(MplbResolveOp, ByRowByLinkOrNot)
{
  mplbfixture run;
  ASSERT_EQ(run.loadline(linetext("full.tsv")), -1);
  mplbindi& x = run.member(0);
  EXPECT_EQ(x.resolveop(4), 3);
  // Row 3 is the second row of the link "Bolts", held by operation 1.
  EXPECT_EQ(x.resolveop(3), 1);
  EXPECT_EQ(x.resolveop(99), 0xFFFF);
  EXPECT_NE(run.host.logtext().find("Error of resolving number op 99.\n"), std::string::npos);
}

// A station holding the fixed operation with another is published with
// the fixed mark, and its size is logged.
TEST(MplbPublish, FixedStation)
{
  mplbfixture run;
  ASSERT_EQ(run.loadline(linetext("full.tsv")), -1);
  mplbindi& x = run.member(0);
  place(x, {{0, 1, 3}, {2, 4}});
  x.publishsolution(datainout);
  EXPECT_EQ(datainout->workstations[0].fixedmark, 0);
  EXPECT_EQ(datainout->workstations[1].fixedmark, 2);
  EXPECT_EQ(datainout->workstations[1].kind, 1);
  EXPECT_NE(run.host.logtext().find("fixed work station size = 2"), std::string::npos);
}

TEST(MplbUserMenu, InformationOnTheFirstItem)
{
  mplbfixture run;
  run.host.answermenu({0, 2});
  run.member(0).calluserfunc();
  std::string log = run.host.logtext();
  EXPECT_NE(log.find("THE VARIANT LINE BALANCING INFORMATION 1.040"), std::string::npos) << log;
  EXPECT_NE(log.find("|    WITH MINIMUM NUMBER OF WORK STATIONS. | \n"), std::string::npos);
  size_t logged = run.host.log().size();
  run.member(0).calluserfunc();
  EXPECT_EQ(run.host.log().size(), logged);
  ASSERT_EQ(run.host.menus().size(), 2u);
  EXPECT_EQ(run.host.menus()[0], (std::vector<std::string>{"MPLB", "Multi-Product Assembly Line balancing..",
                                                            "User Function", "Information", "Quit"}));
}

} // namespace
