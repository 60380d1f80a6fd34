// The line-balancing layer: its file reader, the group-level cycle test,
// the station order and the repair of crossover children.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/framework/groupinstance.h"
#include "engine/layers/binpacking/bpglobals.h"
#include "engine/layers/linebalancing/lbindi.h"
#include "engine/layers/linebalancing/lbinfo.h"
#include "engine/linefile/linetables.h"
#include "tests/engine/layers/layertesting.h"
#include "tests/support/toyproblem.h"

namespace {

// Tests the line-balancing layer from its file reader to its repair. The reader fills global
// tables: `predlist` and `succlist` hold the precedences in both directions, and `assocprefs` and
// `dissocprefs` the preferences. The grouping tests then lay out stations with `buildgrouping` on
// a population member and ask whether an operation may join or leave, whether stations wait on
// each other in a circle, and in which order they stand. `beforefindgroup` has to run for an
// operation before `canput` is asked about it. The last test checks `CheckCycles` against a plain
// walk.
std::vector<uint16_t> listof(const precedence& list) { return {list.numbers, list.numbers + list.count}; }

lbindi& lbmember(population* pop, uint32_t i) { return *static_cast<lbindi*>(pop->indis[i]); }

// n operations of size 1 (cycle time 100) with the given predecessor blocks.
std::string linefile(uint32_t n, const std::vector<std::vector<int>>& preds, const std::string& tail = "@@\n")
{
  // Each inner list becomes a block of `@count` and one number per line, so `{{}, {0}}` gives
  // `@0`, `@1`, `0`. There may be fewer lists than operations, in which case `tail` ends the
  // section early.
  std::string text = "1 100 " + std::to_string(n) + "\n";
  for (uint32_t i = 0; i < n; ++i)
    text += "1\n";
  for (const auto& list : preds) {
    text += "@" + std::to_string(list.size()) + "\n";
    for (int p : list)
      text += std::to_string(p) + "\n";
  }
  return text + tail;
}

TEST(LbReader, TwoOperationsWithOnePrecedence)
{
  layerfixture run(layerkind::linebalancing);
  ASSERT_EQ(run.read("1 10 2\n1\n1\n@0\n@1\n0\n@@\n"), 1) << everything(run.host);
  EXPECT_EQ(listof(predlist[1]), std::vector<uint16_t>{0});
  // The file names predecessors only; the reader derives the successor table from them, so both
  // directions must agree.
  EXPECT_EQ(listof(succlist[0]), std::vector<uint16_t>{1});
  EXPECT_TRUE(listof(predlist[0]).empty());
  EXPECT_TRUE(listof(succlist[1]).empty());
  EXPECT_STREQ(objname[0], "Op_000");
  EXPECT_EQ(nassocprefs, 0);
  EXPECT_NE(run.host.logtext().find("No associative preferences."), std::string::npos);
}

TEST(LbReader, BrokenPrecedenceSectionsStillLoad)
{
  // Both files answer 1 despite the complaint, so a caller cannot tell from the result that
  // precedences were given up. In the first, `@2` promises two numbers but `@0` follows after one.
  // In the second, a third block stands where `@@` is due for two operations.
  struct {
    const char* name;
    std::string text;
    const char* message;
    const char* log;
  } cases[] = {
      {"short block", "1 10 2\n1\n1\n@2\n1\n@0\n@@\n", "The file is inconsistent. ", "Can't read precedences.\n"},
      {"no @@ after the last block", "1 10 2\n1\n1\n@0\n@0\n@1\n0\n", "Too many precedence constraints. (1 read) ",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    layerfixture run(layerkind::linebalancing);
    EXPECT_EQ(run.read(c.text), 1) << everything(run.host);
    std::string messages;
    for (const std::string& m : run.host.messages())
      messages += m + "|";
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    if (c.log != nullptr)
      EXPECT_NE(run.host.logtext().find(c.log), std::string::npos);
    else
      EXPECT_NE(messages.find("Last line: '@1'... "), std::string::npos) << messages;
  }
}

TEST(LbReader, PrecedenceCountsAndAnEarlyEnd)
{
  using lists = std::vector<std::vector<uint16_t>>;
  // Operations without a block of their own end up with an empty list. The preference after the
  // early `@@` shows that the reader found its place again and went on with the next section.
  struct {
    const char* name;
    std::string text;
    lists preds;
    int32_t assoc;
  } cases[] = {
      {"@@ before the last block", linefile(3, {{}, {0}}, "@@\n@A 1\n@1 0 1.0\n1\n@@\n"), {{}, {0}, {}}, 1},
      {"@@ in place of the first block", linefile(2, {}, "@@\n@A 1\n@1 0 1.0\n1\n@@\n"), {{}, {}}, 1},
      {"counts and numbers with trailing blanks", "1 10 2\n1\n1\n@0 \n@1  \n0 \n@@\n@A 1 \n@1 0 1.0\n1 \n@@\n",
       {{}, {0}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    layerfixture run(layerkind::linebalancing);
    const int32_t read = run.read(c.text);
    const std::string all = everything(run.host);
    EXPECT_EQ(read, 1) << all;
    // After a refusal the tables are not worth comparing, so only the failed result is reported.
    if (read != 1)
      continue;
    for (const char* refusal : {"inconsistent", "Too many", "Can't read", "Error in"})
      EXPECT_EQ(all.find(refusal), std::string::npos) << all;
    for (uint16_t i = 0; i < c.preds.size(); ++i)
      EXPECT_EQ(listof(predlist[i]), c.preds[i]) << "operation " << i;
    EXPECT_EQ(nassocprefs, c.assoc);
  }
}

TEST(LbReader, ANewLoadStartsWithEmptyTables)
{
  // The first file: 0 precedes 1, one preference of each kind.
  const std::string first = linefile(2, {{}, {0}}, "@@\n@A 1\n@1 0 1.0\n1\n@D 1\n@1 1 2.0\n0\n@@\n");
  struct {
    const char* name;
    std::string text;
    int32_t result;
  } cases[] = {
      {"the precedences fail", "1 10 2\n1\n1\n@2\n1\n@0\n@@\n", 1},
      {"the precedences end the file", "1 10 2\n1\n1\n@0\n@0\n", 1},
      {"refused on line 1", "1\n", 0},
      {"refused among the operations", "1 10 2\n1\nx\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    layerfixture run(layerkind::linebalancing);
    // Both reads use the same fixture, as a new one would start the layer afresh and hide
    // leftovers.
    ASSERT_EQ(run.read(first), 1) << everything(run.host);
    ASSERT_EQ(nassocprefs, 1);
    EXPECT_EQ(run.read(c.text), c.result) << everything(run.host);
    EXPECT_TRUE(listof(predlist[1]).empty());
    EXPECT_TRUE(listof(succlist[0]).empty());
    EXPECT_EQ(nassocprefs, 0);
    EXPECT_EQ(ndissocprefs, 0);
  }
}

TEST(LbReader, RefusesNumbersOutsideTheTablesAndCycles)
{
  // Unlike a section that merely breaks off, a number that would index outside the tables, or a
  // cycle, makes the reader answer 0. With two operations the valid numbers are 0 and 1. An
  // operation that precedes itself counts as a cycle too.
  struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"cycle time 0", "1 0 2\n1\n1\n@0\n@0\n@@\n", "capacity 0 is not above 0"},
      {"predecessor outside", linefile(2, {{}, {5}}), "'5' is no operation number below 2"},
      {"more predecessors than operations", linefile(2, {{}, {0, 0, 0}}), "has '3' predecessors; only 2"},
      {"own predecessor", linefile(2, {{0}, {}}), "form a cycle"},
      {"cycle of three", linefile(3, {{2}, {0}, {1}}), "form a cycle"},
      {"principal outside", linefile(2, {{}, {0}}, "@@\n@A 1\n@1 7 1.0\n0\n@@\n"), "'7' is no operation number"},
      {"member outside", linefile(2, {{}, {0}}, "@@\n@A 1\n@1 0 1.0\n9\n@@\n"), "'9' is no operation number"},
      {"more members than operations", linefile(2, {{}, {0}}, "@@\n@D 1\n@3 0 1.0\n0\n1\n0\n@@\n"),
       "'3' is no number of members up to 2"},
      {"preference name too long", linefile(2, {{}, {0}}, "@@\n@A 1\n@1 0 1.0 " + std::string(32, 'n') + "\n0\n@@\n"),
       "longer than 31 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    layerfixture run(layerkind::linebalancing);
    EXPECT_EQ(run.read(c.text), 0);
    EXPECT_NE(everything(run.host).find(c.message), std::string::npos) << everything(run.host);
  }
}

TEST(LbReader, Preferences)
{
  layerfixture run(layerkind::linebalancing);
  // After `@A` or `@D` with the number of preferences, each preference starts with `@members
  // principal weight name`, followed by its members. So `@2 0 1.5 glue` has two members, principal
  // 0 and weight 1.5.
  std::string tail = "@@\n@A 1\n@1 1 9.0 first\n0\n"
                     "@A 1\n@2 0 1.5 glue\n0\n1\n"
                     "@D 1\n@1 1 2\n0\n@@\n";
  ASSERT_EQ(run.read(linefile(2, {{}, {0}}, tail)), 1) << everything(run.host);
  // The second associative block replaced the first.
  ASSERT_EQ(nassocprefs, 1);
  EXPECT_STREQ(assocprefs[0].name, "glue");
  EXPECT_FLOAT_EQ(assocprefs[0].weight, 1.5f);
  EXPECT_EQ(assocprefs[0].number, 0);
  EXPECT_EQ(listof(assocprefs[0].operations), (std::vector<uint16_t>{0, 1}));
  ASSERT_EQ(ndissocprefs, 1);
  // The block gave no name, so the reader made one up.
  EXPECT_STREQ(dissocprefs[0].name, "DissocPref001");
  EXPECT_EQ(dissocprefs[0].number, 1);
}

// Operations 0 -> 1 -> 2 (0 precedes 1, 1 precedes 2) and 3 on its own.
class LbGrouping : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(run.load(linefile(4, {{}, {0}, {1}, {}}))); }
  layerfixture run{layerkind::linebalancing};
  // Bound when the fixture is constructed, before `SetUp` loads the file. `run` must therefore be
  // declared first, and the reference relies on the load keeping this member object in place.
  lbindi& x = lbmember(run.pop, 0);
};

TEST_F(LbGrouping, CanputRefusesAStationThatWouldCloseACycle)
{
  // Station A holds 0, station B holds 1: 2 may join B (its predecessor's
  // station) but not A, which reaches it through B.
  buildgrouping(x, {{0}, {1}});
  // Repeated after each new grouping and for each operation asked about, because `canput` answers
  // for the state this call has prepared.
  x.beforefindgroup(2);
  EXPECT_FALSE(x.groupat(0).info()->canput(2));
  EXPECT_TRUE(x.groupat(1).info()->canput(2));
  // The same from the successors' side: 0 may not join the station of 2.
  buildgrouping(x, {{1}, {2}});
  x.beforefindgroup(0);
  EXPECT_TRUE(x.groupat(0).info()->canput(0));
  EXPECT_FALSE(x.groupat(1).info()->canput(0));
}

TEST(LbCanput, AnOperationLongerThanTheTimeLeftIsRefused)
{
  // Cycle time 10 in whole minutes; 0 precedes 1; 3 has no precedence.
  layerfixture run(layerkind::linebalancing);
  ASSERT_TRUE(run.load("1 10 4\nmin 0\n6\n4\n5\n5\n@0\n@1\n0\n@0\n@0\n@@\n"));
  lbindi& x = lbmember(run.pop, 0);
  // Station 0 is filled to 6 of 10 and station 1 to 5. Operation 3 takes 5 and has no precedence,
  // so time alone decides where it may go.
  buildgrouping(x, {{0}, {2}});
  // Station 0 has 4 minutes left, one too few for 3; station 1 has 5.
  x.beforefindgroup(3);
  EXPECT_FALSE(x.groupat(0).info()->canput(3));
  EXPECT_TRUE(x.groupat(1).info()->canput(3));
  // The successor of 0 fills station 0 exactly.
  x.beforefindgroup(1);
  EXPECT_TRUE(x.groupat(0).info()->canput(1));
}

TEST_F(LbGrouping, CycleNodesAndStationOrder)
{
  std::vector<uint8_t> marks(8);
  std::vector<int32_t> table(4);
  buildgrouping(x, {{2}, {0, 1}, {3}});
  EXPECT_EQ(x.cyclenodes(marks.data()), 0);
  EXPECT_TRUE(x.cyclefree());
  ASSERT_TRUE(x.wsassign(table.data()));
  // The station of 0 and 1 comes before the station of 2.
  EXPECT_EQ(table[0], 1);
  EXPECT_EQ(table[1], 0);
  EXPECT_EQ(table[2], 2);
  // Two stations that precede each other: {0, 2} and {1}.
  buildgrouping(x, {{0, 2}, {1}, {3}});
  // 0 must come before 1 and 1 before 2, so the first two stations wait on each other. The station
  // of 3 is not part of the circle and is not counted, and no station order exists.
  EXPECT_EQ(x.cyclenodes(marks.data()), 2);
  EXPECT_FALSE(x.cyclefree());
  EXPECT_FALSE(x.wsassign(table.data()));
}

TEST_F(LbGrouping, SaveSolutionListsStationsInLineOrder)
{
  buildgrouping(x, {{2, 3}, {0, 1}});
  std::string text;
  ASSERT_TRUE(savedsolution(x, text));
  // The groups are built in reverse, but stations are numbered in line order: 1000 is the scaled
  // cycle time (100 * 10), then come 2 stations, then the station of each operation from 0 to 3,
  // counted from 1.
  EXPECT_NE(text.find(";1000 2 1 1 2 2\n"), std::string::npos) << text;
  size_t first = text.find("Workstation 0");
  size_t second = text.find("Workstation 1");
  ASSERT_LT(first, second);
  EXPECT_LT(text.find("Op_001", first), second);
  EXPECT_GT(text.find("Op_003", first), second);
}

TEST_F(LbGrouping, MayLeaveGroup)
{
  // If 1 moved elsewhere, its new station would have to stand after this one because of 0 and
  // before it because of 2. Operation 0 has only a successor and 3 has no relation at all, so both
  // may go.
  buildgrouping(x, {{0, 1, 2}, {3}});
  EXPECT_FALSE(x.mayleavegroup(1)); // its predecessor and its successor stay
  EXPECT_TRUE(x.mayleavegroup(0));
  EXPECT_TRUE(x.mayleavegroup(3));
}

TEST(LbRepair, EveryRepairedGroupingIsCycleFree)
{
  // A layered graph of 16 operations; random groupings are mostly cyclic.
  std::vector<std::vector<int>> preds(16);
  // Both predecessors have lower numbers, so the operations themselves form no cycle: 8 follows 4
  // and 7, 9 follows 5 and 6. Operations 0 to 3 have none. A cycle can thus arise only from
  // putting operations together in stations.
  for (int i = 4; i < 16; ++i)
    preds[i] = {i - 4, (i % 4 == 0) ? i - 1 : i - 3};
  layerfixture run(layerkind::linebalancing);
  ASSERT_TRUE(run.load(linefile(16, preds)));
  lbindi& x = lbmember(run.pop, 0);
  std::vector<uint8_t> marks(32);
  uint32_t state = 2024;
  int cyclic = 0;
  for (int round = 0; round < 40; ++round) {
    std::vector<std::vector<uint16_t>> groups(1 + randbelow(state, 5));
    for (uint16_t o = 0; o < 16; ++o)
      groups[randbelow(state, static_cast<uint32_t>(groups.size()))].push_back(o);
    // The random spread may leave a list without operations, which would make an empty station.
    std::erase_if(groups, [](const auto& g) { return g.empty(); });
    buildgrouping(x, groups);
    // Counted before the repair, to know how many of the groupings were cyclic to begin with.
    cyclic += x.cyclenodes(marks.data()) > 0 ? 1 : 0;
    for (uint16_t p = 0; p < x.k; ++p)
      x.groupat(p).changed = 0;
    x.repairchild();
    EXPECT_EQ(x.cyclenodes(marks.data()), 0);
    // The repair may take operations out of their stations, but it must have placed each of them
    // again.
    EXPECT_EQ(x.phantom().count, 0);
    EXPECT_EQ(checkgrouping(x), "");
  }
  // Guards the test itself: if few of the 40 groupings were cyclic, the repair would have had
  // little to prove.
  EXPECT_GT(cyclic, 10);
}

TEST(LbCycleTest, LevelsAreTheLevelByLevelWalk)
{
  // A random precedence graph over 30 operations (edges from lower to
  // higher numbers), random sound groupings, one operation taken out.
  uint32_t state = 99;
  std::vector<std::vector<int>> preds(30);
  // Starts at 1 because operation 0 has no lower number to draw from. Up to three predecessors are
  // drawn, all below `i`, which keeps the graph free of cycles.
  for (int i = 1; i < 30; ++i)
    for (int e = 0; e < 3; ++e)
      if (randbelow(state, 2) == 0)
        preds[i].push_back(static_cast<int>(randbelow(state, static_cast<uint32_t>(i))));
  for (auto& list : preds) {
    // The same predecessor can be drawn twice; `unique` drops only neighbours that are equal,
    // hence the sort.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  layerfixture run(layerkind::linebalancing);
  std::string text = "1 10 30\n";
  for (int i = 0; i < 30; ++i)
    text += std::to_string(1 + randbelow(state, 4)) + "\n";
  for (const auto& list : preds) {
    text += "@" + std::to_string(list.size()) + "\n";
    for (int p : list)
      text += std::to_string(p) + "\n";
  }
  ASSERT_TRUE(run.load(text + "@@\n"));
  lbindi& x = lbmember(run.pop, 0);
  std::vector<uint16_t> levels(31), nodeof(31), frontier(31), next(31), expected(31);
  for (int round = 0; round < 60; ++round) {
    x.initialize(1);
    uint16_t o = static_cast<uint16_t>(randbelow(state, 30));
    // An operation with both a predecessor and a successor in its own station has to stay, so such
    // a round is skipped.
    if (!x.mayleavegroup(o))
      continue;
    x.phantom().insertobject(o);
    // The same test has to hold towards the predecessors and towards the successors.
    for (const precedence* relation : {predlist, succlist}) {
      x.CheckCycles(relation, o, levels.data());
      // The walk: level after level, the later level wins.
      uint16_t nodes = static_cast<uint16_t>(x.k + x.phantom().count);
      std::fill(expected.begin(), expected.end(), 0);
      x.objectgroupmap(nodeof.data());
      uint16_t count = 0;
      for (uint16_t e = 0; e < relation[o].count; ++e) {
        uint16_t node = nodeof[relation[o].numbers[e]];
        // Several relatives may share a station; the search enters their node only once.
        if (std::find(frontier.begin(), frontier.begin() + count, node) == frontier.begin() + count)
          frontier[count++] = node;
      }
      // A node met again on a later level is overwritten, so it ends with the length of the
      // longest way to it: one that is reached directly and also through another station gets 2,
      // not 1. The walk ends once no further node is reached.
      for (uint16_t level = 1; count > 0; ++level) {
        // In a sound grouping the walk runs out of nodes before this; with a cycle among the
        // stations it would go on without end.
        ASSERT_LT(level, 30);
        for (uint16_t i = 0; i < count; ++i)
          expected[frontier[i]] = level;
        count = x.reachgroups(frontier.data(), count, relation, nodeof.data(), nullptr, next.data());
        std::swap(frontier, next);
      }
      // Only the first `nodes` entries belong to this grouping; the arrays are sized for the
      // largest case.
      EXPECT_TRUE(std::equal(levels.begin(), levels.begin() + nodes, expected.begin())) << "round " << round;
    }
  }
}

} // namespace
