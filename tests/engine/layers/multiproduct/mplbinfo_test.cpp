// The workstation information of the multi-product layer: kinds of work,
// the station test, and the station's time over the variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/framework/randomstate.h"
#include "engine/layers/binpacking/bpglobals.h"
#include "engine/layers/multiproduct/workkinds.h"
#include "tests/engine/layers/multiproduct/mplbtesting.h"

namespace {

TEST(MplbKinds, CompatibilityTable)
{
  // Rows: the operation's kind; columns: the station's kind.
  const char* expected[kindcount] = {
      "1001101", // manual
      "0111111", // robotized
      "0111111", // automated
      "1111111", // manual or robotized
      "1111111", // manual or automated
      "0111111", // robotized or automated
      "1111111", // any
  };
  for (uint8_t op = 0; op < kindcount; ++op)
    for (uint8_t station = 0; station < kindcount; ++station) {
      SCOPED_TRACE(std::to_string(op) + " on " + std::to_string(station));
      EXPECT_EQ(kindcompatible(op, station), expected[op][station] == '1');
    }
  EXPECT_FALSE(kindcompatible(7, 6));
  EXPECT_FALSE(kindcompatible(0, 7));
}

// A line with two variants of 90 and 10 %, cycle 12, maximum peak 18.
std::string kindsline()
{
  return "<FILE INFO>\nPreferredCT\t12\nPreferredMP\t18\n</FILE INFO>\n"
         "<OPERATION TABLE>\n"
         "0\tA\tA\tM\t8\n1\tB\tB\tM\t6\n2\tC\tC\tM\t5\n3\tD\tD\tM\t10\n4\tE\tE\tR\t5\n"
         "5\tF\tF\tM\t4\t\t1\n6\tG\tG\tM\t19\n7\tH\tH\tM\t2\n8\tI\tI\tR\t7\n9\tJ\tJ\tR\t8\n"
         "</OPERATION TABLE>\n"
         "<WORKSTATION TABLE>\n0\tW\tM\t0\t12\t18\n</WORKSTATION TABLE>\n"
         "<VARIANTS TABLE>\n0\tBig\t90\n1\tSmall\t10\n</VARIANTS TABLE>\n"
         "<OPERATION VARIANTS TABLE>\n"
         "0\t1\t1\n1\t1\t0\n2\t1\t0\n3\t0\t1\n4\t1\t1\n5\t1\t1\n6\t0\t1\n7\t1\t1\n8\t1\t1\n9\t1\t1\n"
         "</OPERATION VARIANTS TABLE>\n";
}

class MplbStation : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_EQ(run.loadline(kindsline()), -1) << everything(run.host);
    // Operations 8 and 9 become automated work, with their time in the
    // automated column.
    for (uint16_t o : {8, 9}) {
      operation& op = mplbdata.operations[o];
      op.kind = 2;
      std::swap(op.times[1], op.times[2]);
      setweightedtimes(op);
    }
  }
  mplbindi& x() { return run.member(0); }

  mplbfixture run;
};

// The station's column for every pair of kinds: the station's kind
// narrowed by the operation's, open kinds resolved by a draw (every
// column of the set comes up over a few draws).
TEST_F(MplbStation, StationKindTable)
{
  const char* expected[kindcount][kindcount] = {
      // operation kind 0 .. 6, on a station of kind 0 .. 6
      {"0", "1", "2", "0", "0", "12", "0"},  {"0", "1", "2", "1", "12", "1", "1"},
      {"0", "1", "2", "12", "2", "2", "2"},  {"0", "1", "2", "01", "0", "1", "01"},
      {"0", "1", "2", "0", "02", "2", "02"}, {"0", "1", "2", "1", "2", "12", "12"},
      {"0", "1", "2", "01", "02", "12", "012"},
  };
  place(x(), {{0}});
  mplbinfo& info = stationat(x(), 0);
  for (uint8_t own = 0; own < kindcount; ++own)
    for (uint8_t station = 0; station < kindcount; ++station) {
      SCOPED_TRACE("operation kind " + std::to_string(own) + ", station kind " + std::to_string(station));
      mplbdata.operations[1].kind = own;
      std::set<char> seen;
      for (uint32_t seed = 1; seed <= 40; ++seed) {
        threadseeds[0] = seed;
        info.kind = station;
        uint8_t column = info.stationkind(1);
        ASSERT_LE(column, 2);
        seen.insert(static_cast<char>('0' + column));
      }
      EXPECT_EQ(std::string(seen.begin(), seen.end()), expected[own][station]);
    }
  EXPECT_NE(run.host.logtext().find("manual op in RA ws   kobj   0    kind   5\n"), std::string::npos);
}

TEST_F(MplbStation, CanPut)
{
  struct {
    const char* name;
    std::vector<uint16_t> station;
    uint16_t object;
    bool accepted;
  } cases[] = {
      {"within cycle and peaks", {0}, 7, true},
      {"over the cycle (16 of 12 in the big variant)", {0, 7}, 1, false},
      {"over a variant's peak (20 of 18 in the small one, 11 of 12 weighted)", {0, 7}, 3, false},
      {"a station without operations takes one over the peak", {}, 6, true},
      {"a station with operations does not", {7}, 6, false},
      {"a station holding a fixed operation", {5}, 7, false},
      {"a fixed operation joins no station", {7}, 5, false},
      {"manual work on a robotized station", {4}, 0, false},
      {"robotized work on a manual station", {0}, 4, false},
      {"robotized work on an automated station", {8}, 4, true},
      {"automated work on a robotized station, at its automated time (5 + 7)", {4}, 8, true},
      {"the same over the cycle (5 + 8)", {4}, 9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.station.empty()) {
      place(x(), {{2}});
      // The free station after the one in use.
      EXPECT_EQ(stationat(x(), 1).canput(c.object), c.accepted);
      continue;
    }
    place(x(), {c.station});
    x().beforefindgroup(c.object);
    EXPECT_EQ(stationat(x(), 0).canput(c.object), c.accepted);
  }
}

// The fill is the station's weighted time, exact after every move: the
// variants' times by their percentages.
TEST_F(MplbStation, FillFollowsEveryMove)
{
  place(x(), {{0, 7}, {4, 8}});
  // Big: 8 + 2, small: 8 + 2, weighted 10 x 90 % + 10 x 10 %.
  EXPECT_EQ(stationat(x(), 0).fill, 1000u);
  EXPECT_EQ(stationat(x(), 1).fill, 1200u);
  EXPECT_EQ(stationat(x(), 0).stationtime(), 1000.0f);
  // A move that asks no station test.
  x().groups[x().groupof[0]].insertobject(3);
  EXPECT_EQ(stationat(x(), 0).fill, 1100u);
  x().groups[x().groupof[8]].insertobject(7);
  EXPECT_EQ(stationat(x(), 0).fill, 900u);
  // The last operations leave: nothing is left behind, and the closed
  // station's information is clear.
  groupinfo* closed = x().grouplist[0].info;
  x().groups[x().groupof[8]].insertobject(0);
  x().groups[x().groupof[8]].insertobject(3);
  EXPECT_EQ(x().k, 1);
  EXPECT_EQ(static_cast<mplbinfo*>(closed)->fill, 0u);
  EXPECT_EQ(static_cast<mplbinfo*>(closed)->workload, 0.0);
}

TEST_F(MplbStation, StationTimeAndVariantTimes)
{
  place(x(), {{1, 3, 7}});
  mplbinfo& info = stationat(x(), 0);
  // Big: 6 + 2, small: 10 + 2.
  EXPECT_EQ(info.Time_variante(0), 800.0f);
  EXPECT_EQ(info.Time_variante(1), 1200.0f);
  EXPECT_FLOAT_EQ(info.stationtime(), 840.0f);
  EXPECT_EQ(info.minvarianttime, 800.0f);
  EXPECT_EQ(info.maxvarianttime, 1200.0f);
  EXPECT_EQ(info.Max_time_variante(nullptr, 0), 1200.0f);
  EXPECT_EQ(info.varianttime(1), 1200.0f);
  EXPECT_TRUE(info.checkexchange(noop, noop, noop, noop, noop, noop, nullptr, 0));
  const uint16_t more = 0;
  EXPECT_FALSE(info.checkexchange(noop, noop, noop, noop, noop, noop, &more, 1));
  EXPECT_TRUE(info.checkexchange(0, noop, noop, 3, noop, noop, nullptr, 0));
  EXPECT_FLOAT_EQ(static_cast<float>(info.relativeload(600.0)), 0.5f);
  EXPECT_EQ(info.stationcycle(), std::numeric_limits<float>::max());
  EXPECT_EQ(info.stationlead(0), 3.4028235e38f);
}

// The peak of a station with one operation more or one less, asked again
// and again as the sliding search does while the station's operations
// change under it, with and without the station being told.
TEST_F(MplbStation, PeakWithOneMoreOrOneLessFollowsTheStation)
{
  place(x(), {{1, 3, 7}, {4, 8}});
  mplbinfo& info = stationat(x(), 0);
  struct step {
    const char* what;
    uint16_t added, left;
    float peak;
  };
  const auto check = [&](const std::vector<step>& steps) {
    for (int round = 0; round < 2; ++round)
      for (const step& s : steps) {
        SCOPED_TRACE(std::string(s.what) + (round == 0 ? "" : ", asked again"));
        EXPECT_EQ(info.Max_time_variante_with(s.added, s.left), s.peak);
      }
  };
  // B (big 6), D (small 10), H (both 2).
  check({{"with A (both 8)", 0, noop, 2000.0f}, // big 16, small 20
         {"without D", noop, 3, 800.0f},        // big 8, small 2
         {"without B", noop, 1, 1200.0f},       // big 2, small 12
         {"without an operation it lacks", noop, 9, 1200.0f}});
  // C (big 5) joins.
  x().groups[x().groupof[1]].insertobject(2);
  check({{"C joined, with A", 0, noop, 2100.0f}, // big 21, small 20
         {"C joined, without D", noop, 3, 1300.0f}});
  // B leaves and G (small 19) joins: as many operations as before.
  x().groups[x().groupof[4]].insertobject(1);
  x().groups[x().groupof[3]].insertobject(6);
  check({{"B for G, without D", noop, 3, 2100.0f}, // big 7, small 21
         {"B for G, with A", 0, noop, 3900.0f}});  // big 15, small 39
  // The same operations in another order: the sums are the same.
  place(x(), {{6, 7, 3, 2}, {1, 4, 8}});
  mplbinfo& again = stationat(x(), 0);
  EXPECT_EQ(again.Max_time_variante_with(noop, 3), 2100.0f);
  EXPECT_EQ(again.Max_time_variante_with(0, noop), 3900.0f);
}

// A station's variant sums with terms taken out and put in give the time,
// smallest and largest of the new list summed afresh, to the bit; a
// station with a linked operation is not summed by terms.
TEST_F(MplbStation, SumsByTermsAreTheNewListsSums)
{
  place(x(), {{1, 3, 7, 0}, {4, 8, 9}});
  mplbinfo& info = stationat(x(), 0);
  uint16_t count = 0;
  const uint16_t* own = info.operations(count);
  ASSERT_TRUE(info.sumsbyterms(own, count));
  struct exchange {
    std::vector<uint16_t> leave, join;
  } cases[] = {{{3}, {2}}, {{1, 7}, {6}}, {{0}, {2, 5}}, {{1, 3, 7, 0}, {}}, {{}, {2, 5, 6}}};
  for (const exchange& c : cases) {
    std::vector<double> sums;
    info.timedsums(own, count, sums);
    for (uint16_t o : c.leave)
      info.addvariantterms(o, info.firsttimedvariant(), -1.0, sums);
    for (uint16_t o : c.join)
      info.addvariantterms(o, info.firsttimedvariant(), 1.0, sums);
    std::vector<uint16_t> list;
    for (uint16_t i = 0; i < count; ++i)
      if (std::find(c.leave.begin(), c.leave.end(), own[i]) == c.leave.end())
        list.push_back(own[i]);
    list.insert(list.end(), c.join.begin(), c.join.end());
    float smallest = -1.0f, largest = -1.0f, freshsmallest = -2.0f, freshlargest = -2.0f;
    const float time = info.timefromsums(sums, smallest, largest);
    const float fresh = info.listtime(list.data(), static_cast<uint16_t>(list.size()), freshsmallest, freshlargest);
    SCOPED_TRACE(testing::Message() << c.leave.size() << " leave, " << c.join.size() << " join");
    EXPECT_EQ(time, fresh);
    EXPECT_EQ(smallest, freshsmallest);
    EXPECT_EQ(largest, freshlargest);
  }
  // The list of B D H A without D, by hand: big 6 + 2 + 8, small 2 + 8.
  std::vector<double> sums;
  info.timedsums(own, count, sums);
  info.addvariantterms(3, info.firsttimedvariant(), -1.0, sums);
  EXPECT_EQ(sums, (std::vector<double>{1600.0, 1000.0}));
  mplbdata.operations[7].link = 0;
  EXPECT_FALSE(info.sumsbyterms(own, count));
}

// Stations of a bill-of-material line with models of 40 and 20 % leave
// the extra variant "Custom models" out of their time.
TEST(MplbStationTime, CustomModelsAreLeftOut)
{
  mplbfixture run;
  ASSERT_EQ(run.loadline(linetext("bom.tsv")), -1) << everything(run.host);
  ASSERT_EQ(orgfile->custommodels, 1);
  mplbindi& x = run.member(0);
  place(x, {{0, 1, 3}});
  mplbinfo& info = stationat(x, 0);
  // Comfort 10 + 5 + 4, Sport 10 + 4, by 40 and 20.
  EXPECT_FLOAT_EQ(info.stationtime(), (1900.0f * 40 + 1400.0f * 20) / 60);
  EXPECT_EQ(info.minvarianttime, 1400.0f);
  EXPECT_EQ(info.maxvarianttime, 1900.0f);
}

// Models that have no share at all are timed alike: the station time
// stays finite.
TEST(MplbStationTime, VariantsWithoutShareStayFinite)
{
  mplbfixture run;
  std::string line = bomline("", {"0\tA\tA\tM\t4", "1\tB\tB\tM\t6"}, "100", {"0\t0", "1\t0"}) +
                     section("MODEL LIST", {"Plain\t0", "Other\t0"}) + section("MODEL OPTION LIST Plain", {"Base"}) +
                     section("MODEL OPTION LIST Other", {});
  ASSERT_EQ(run.loadline(line), -1) << everything(run.host);
  ASSERT_EQ(orgfile->custommodels, 1);
  mplbindi& x = run.member(0);
  place(x, {{0, 1}});
  // Plain 4 + 6 with no share, Other holds neither: their plain mean.
  EXPECT_FLOAT_EQ(stationat(x, 0).stationtime(), 500.0f);
}

// With implicit variants a station's time is the sum of its operations'
// durations, and the weighted time is the average time.
TEST(MplbStationTime, ImplicitVariantsSumTheDurations)
{
  mplbfixture run;
  std::string line = bomline("PreferredCT\t5", {"0\tA\tA\tM\t4", "1\tB\tB\tM\t2"}, "100", {"0\t0", "1\t0"});
  ASSERT_EQ(run.loadline(line), -1) << everything(run.host);
  ASSERT_EQ(mplbdata.variants->nvariants, 0);
  mplbindi& x = run.member(0);
  place(x, {{0}});
  EXPECT_EQ(stationat(x, 0).weightedoptime(1), 200);
  EXPECT_FALSE(stationat(x, 0).canput(1)); // 4 + 2 over a cycle of 5
  place(x, {{0}, {1}});
  EXPECT_EQ(stationat(x, 0).stationtime(), 400.0f);
  EXPECT_EQ(stationat(x, 0).fill, 400u);
}

} // namespace
