// The product's station information: the placement rule, the PERT station
// time over the variants, the move test, and the schedules it keeps.
#include "engine/product/tavuinfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/product/pertstationtime.h"
#include "tests/engine/layers/multiproduct/mplbtesting.h"
#include "tests/engine/product/producttesting.h"

namespace {

// Two variants, 60 and 40 percent; `in` lists each operation's membership.
std::string twovariants(const std::vector<std::pair<int, int>>& in)
{
  std::string t = "<VARIANTS TABLE>\n0\tV1\t60\t0\t0\t0\n1\tV2\t40\t0\t0\t0\n</VARIANTS TABLE>\n"
                  "<OPERATION VARIANTS TABLE>\n";
  for (size_t i = 0; i < in.size(); ++i)
    t += std::to_string(i) + "\t" + std::to_string(in[i].first) + "\t" + std::to_string(in[i].second) + "\n";
  return t + "</OPERATION VARIANTS TABLE>\n";
}

// The information of an unopened group, given a station number.
tavuinfo& emptystation(mplbindi& x, uint16_t position, uint16_t number)
{
  auto& info = *static_cast<tavuinfo*>(x.grouplist[position].info);
  info.stationnumber = number;
  return info;
}

// Which station takes which operation: operator counts (PERT mode),
// zoning, kinds and attribute values.
TEST(TavuInfoPlacement, KindCompatibleTable)
{
  for (bool pert : {true, false}) {
    SCOPED_TRACE(pert ? "PERT mode" : "one operator everywhere");
    productfixture f;
    testline line;
    line.addop("Plain", 2);
    line.addop("Two operators", 2).operators = 2;
    line.addop("Robot", 2).type = "R";
    line.addop("Hot", 2).attributes[0] = "hot";
    line.addop("Zoned", 2).zone = 1;
    line.addop("Cold", 2).attributes[0] = "cold";
    line.addstation(10, 12, pert ? 2 : 1);
    line.addstation(10, 12).attributes[0] = "cold";
    line.addstation(10, 12).type = "R";
    line.zones = {"{}", "(1)"};
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    ASSERT_EQ(pertengaged, pert ? 1 : 0);
    timedmember m(f.member(0), f.pop->masterrecord);
    ASSERT_TRUE(m.prepared);
    m.x.unassignall();
    const bool allowed[6][3] = {
        {true, true, false},  {true, !pert, false}, {false, false, true},
        {true, false, false}, {false, true, false}, {true, true, false},
    };
    for (uint16_t ws = 0; ws < 3; ++ws) {
      tavuinfo& station = emptystation(m.x, ws, ws);
      for (uint16_t op = 0; op < 6; ++op)
        EXPECT_EQ(station.kindcompatible(op), allowed[op][ws]) << "op " << op << " on ws " << ws;
    }
    tavuinfo& pool = *static_cast<tavuinfo*>(m.x.phantom().info());
    for (uint16_t op = 0; op < 6; ++op)
      EXPECT_TRUE(pool.kindcompatible(op));
    // A station beyond the line's takes nothing.
    EXPECT_FALSE(emptystation(m.x, 3, 7).kindcompatible(0));
  }
}

// A station's mask narrows to its operations' values and widens again when
// one leaves.
TEST(TavuInfoPlacement, StationMasksFollowTheOperations)
{
  productfixture f;
  testline line;
  line.addop("Hot", 2).attributes[0] = "hot";
  line.addop("Cold", 2).attributes[0] = "cold";
  line.addop("Plain", 2);
  line.addstation(10, 12);
  line.addstation(10, 12);
  ASSERT_EQ(f.load(line), -1);
  timedmember m(f.member(0), f.pop->masterrecord);
  ASSERT_TRUE(m.prepared);
  m.place({{1}});
  tavuinfo& ws0 = m.station(0);
  EXPECT_EQ(m.data.stationmasks[0], wsattribmask[0] & opattribmask[1]);
  EXPECT_FALSE(ws0.kindcompatible(0));
  EXPECT_TRUE(ws0.kindcompatible(2));
  m.x.groups[m.x.groupof[1]].insertobject(2);
  m.x.phantom().insertobject(1);
  EXPECT_EQ(m.data.stationmasks[0], wsattribmask[0] & opattribmask[2]);
  EXPECT_TRUE(ws0.kindcompatible(0));
}

// Station 0 has two operators and holds a (4) and b (6), independent, and
// c (3, only in V2) after a. V1: a and b side by side, makespan 6; V2: a
// then c on one operator, b on the other, makespan 7. Values are
// operators x makespan in hundredths.
class pertstation : public testing::Test {
protected:
  void SetUp() override
  {
    testline line;
    line.addop("a", 4);
    line.addop("b", 6);
    line.addop("c", 3);
    line.addop("d", 5);
    line.before(0, 2);
    line.addstation(10, 13, 2);
    line.addstation(10, 13, 1);
    line.extra = twovariants({{1, 1}, {1, 1}, {0, 1}, {1, 1}});
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    m = std::make_unique<timedmember>(f.member(0), f.pop->masterrecord);
    ASSERT_TRUE(m->prepared);
    m->x.idealtimes[0] = 1000;
    m->x.cycletimes[0] = 1100;
    m->x.peaklimits[0] = 1300;
    m->place({{0, 1, 2}, {3}});
  }

  productfixture f;
  std::unique_ptr<timedmember> m;
};

TEST_F(pertstation, StationTimeOverTheVariantsByHand)
{
  tavuinfo& ws = m->station(0);
  EXPECT_FLOAT_EQ(ws.stationtime(), 0.6f * 1200 + 0.4f * 1400);
  EXPECT_FLOAT_EQ(ws.minvarianttime, 1200);
  EXPECT_FLOAT_EQ(ws.maxvarianttime, 1400);
  EXPECT_EQ(ws.secondvalid, 1);
  // The peak of V2 over its limit of 1300.
  EXPECT_DOUBLE_EQ(ws.peakexcess, (100.0 / 1300.0) * (100.0 / 1300.0));
  // Per operator its latest finish over the variants against 1000 / 2:
  // 700 and 600.
  EXPECT_NEAR(ws.operatorload, 1.4 * 1.4 + 1.2 * 1.2, 1e-12);
  EXPECT_FLOAT_EQ(ws.varianttime(0), 1200);
  EXPECT_FLOAT_EQ(ws.varianttime(1), 1400);
  EXPECT_FLOAT_EQ(ws.varianttime(-1), 0);
  EXPECT_DOUBLE_EQ(ws.relativeload(99999.0), 1280.0 / 1000.0);
  EXPECT_FLOAT_EQ(ws.stationcycle(), 10.0f);
  EXPECT_FLOAT_EQ(ws.stationlead(0), 12.8f);
  // The per-variant values are kept in the individual's PERT arrays.
  EXPECT_EQ(m->data.varianttimes[0], (std::vector<float>{1200, 1400}));
  EXPECT_EQ(m->data.pertholder[0], ws.entry->number);
}

// The schedule kept is the peak variant's: a then c on operator 0, b on 1.
TEST_F(pertstation, TheKeptScheduleAndItsOperations)
{
  tavuinfo& ws = m->station(0);
  ws.stationtime();
  auto first = m->data.schedule(ws, 0);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].op, 0);
  EXPECT_FLOAT_EQ(first[0].end, 400);
  EXPECT_EQ(first[1].op, 2);
  EXPECT_FLOAT_EQ(first[1].start, 400);
  EXPECT_FLOAT_EQ(first[1].end, 700);
  // The closing record follows.
  EXPECT_GE(m->data.records[ws.schedules[0] + 2].end, 1e29f);
  auto second = m->data.schedule(ws, 1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].op, 1);
  EXPECT_FLOAT_EQ(m->data.opstarts[2], 400);
  EXPECT_EQ(m->data.operatorcount[1], 1);
  EXPECT_EQ(m->data.operatorlist[m->data.operatorfirst[1]], 1);
}

// With changes the station is timed as if they were made, and nothing is
// stored; without, the same as `stationtime`.
TEST_F(pertstation, StationTimeWithChanges)
{
  tavuinfo& ws = m->station(0);
  const float own = ws.stationtime();
  const std::vector<uint16_t> d{3}, c{2};
  stationtiming added = m->data.stationtime(ws, -1, d, {});
  // V1: a, b, d on two operators: 6 and 4 + 5 = 9; V2: a, c and b, d: 7, 11.
  EXPECT_DOUBLE_EQ(added.time, 0.6 * 1800 + 0.4 * 2200);
  EXPECT_DOUBLE_EQ(added.largest, 2200);
  stationtiming removed = m->data.stationtime(ws, -1, {}, c);
  EXPECT_DOUBLE_EQ(removed.time, 1200);
  EXPECT_FLOAT_EQ(ws.secondcache, own);
  EXPECT_DOUBLE_EQ(m->data.stationtime(ws, -1, {}, {}).time, own);
  EXPECT_DOUBLE_EQ(m->data.stationtime(ws, 1, {}, {}).time, 1400);
  EXPECT_DOUBLE_EQ(m->data.stationtime(ws, -2, {}, {}).time, 2 * 600.0);
}

TEST_F(pertstation, AFastAbortLeavesTheCacheInvalid)
{
  tavuinfo& ws = m->station(0);
  fastabortflag = 1;
  EXPECT_EQ(ws.stationtime(), 0.0f);
  EXPECT_EQ(ws.timevalid, 0);
  EXPECT_EQ(ws.secondvalid, 0);
  fastabortflag = 0;
  EXPECT_FLOAT_EQ(ws.stationtime(), 1280);
  EXPECT_EQ(ws.timevalid, 1);
}

// A copy of the solution carries each station's schedule and timing into
// the copy's own buffer.
TEST_F(pertstation, AssignCopiesTheTimingIntoTheOwnBuffer)
{
  m->station(0).stationtime();
  timedmember copy(f.member(1), f.pop->masterrecord);
  ASSERT_TRUE(copy.prepared);
  copy.data.empty(copy.x);
  copy.x.copyindi(&m->x);
  tavuinfo& ws = copy.station(0);
  EXPECT_EQ(ws.data, &copy.data);
  EXPECT_EQ(ws.secondvalid, 1);
  EXPECT_FLOAT_EQ(ws.secondcache, 1280);
  EXPECT_DOUBLE_EQ(ws.peakexcess, m->station(0).peakexcess);
  auto schedule = copy.data.schedule(ws, 0);
  ASSERT_EQ(schedule.size(), 2u);
  EXPECT_EQ(schedule[1].op, 2);
  EXPECT_FLOAT_EQ(copy.data.opstarts[2], 400);
  EXPECT_EQ(copy.data.varianttimes[0], (std::vector<float>{1200, 1400}));
  // Unused groups of the copy are no stations.
  EXPECT_EQ(static_cast<tavuinfo*>(copy.x.grouplist[copy.x.k].info)->stationnumber, tavunone);
}

// Moving operations back and forth retimes both stations every time: the
// buffer is compacted, never grown, and every kept schedule books each
// operation once.
TEST_F(pertstation, TheScheduleBufferIsCompacted)
{
  const size_t capacity = m->data.records.size();
  for (int round = 0; round < 300; ++round) {
    const uint16_t moving = static_cast<uint16_t>(round % 4);
    const uint16_t target = m->x.groupof[moving] == m->x.grouplist[0].number ? m->x.grouplist[1].number
                                                                             : m->x.grouplist[0].number;
    if (m->x.groups[m->x.groupof[moving]].count == 1)
      continue;
    m->x.groups[target].insertobject(moving);
    for (uint16_t p = 0; p < m->x.k; ++p) {
      tavuinfo& ws = *static_cast<tavuinfo*>(m->x.grouplist[p].info);
      ws.stationtime();
      uint16_t count = 0;
      const uint16_t* ops = ws.operations(count);
      const std::vector<uint16_t> own(ops, ops + count);
      std::vector<int> booked(4, 0);
      for (uint32_t oper = 0; oper < wsoperators[ws.stationnumber]; ++oper)
        for (const schedulerecord& r : m->data.schedule(ws, oper))
          if (r.op != 0xFFFF) {
            ASSERT_LT(r.op, 4) << "round " << round;
            ++booked[r.op];
          }
      // A record of an operation that left would be a stale schedule.
      for (uint16_t op = 0; op < 4; ++op) {
        const bool here = std::find(own.begin(), own.end(), op) != own.end();
        EXPECT_LE(booked[op], here ? 1 : 0) << "round " << round << ", op " << op;
      }
    }
  }
  EXPECT_EQ(m->data.records.size(), capacity);
  EXPECT_LE(m->data.inuse, capacity);
}

// Outside PERT mode a station with one operator sums its operations.
TEST(TavuInfoTimes, OneOperatorSumsItsOperations)
{
  productfixture f;
  testline line;
  line.addop("a", 4);
  line.addop("b", 6);
  line.addop("c", 3);
  line.addstation(10, 13);
  line.extra = twovariants({{1, 1}, {1, 0}, {0, 1}});
  ASSERT_EQ(f.load(line), -1);
  ASSERT_EQ(pertengaged, 0);
  timedmember m(f.member(0), f.pop->masterrecord);
  ASSERT_TRUE(m.prepared);
  m.x.idealtimes[0] = 1000;
  m.place({{0, 1, 2}});
  tavuinfo& ws = m.station(0);
  EXPECT_FLOAT_EQ(ws.varianttime(0), 1000);
  EXPECT_FLOAT_EQ(ws.varianttime(1), 700);
  EXPECT_FLOAT_EQ(ws.varianttime(-1), 0);
  EXPECT_FLOAT_EQ(ws.stationtime(), 0.6f * 1000 + 0.4f * 700);
  EXPECT_DOUBLE_EQ(ws.relativeload(500.0), 0.5);
}

// Models of no frequency leave all to the custom models, which are not
// timed: the station time is the plain mean of the models' values, not a
// division by a share of 0.
TEST(TavuInfoTimes, ModelsOfNoShareStayFinite)
{
  productfixture f;
  const std::string line =
      "<FILE INFO>\nSeed\t5\nVariantModel\t1\n</FILE INFO>\n"
      "<OPERATION TABLE>\n0\ta\tA\tM\t4\n1\tb\tB\tM\t6\n</OPERATION TABLE>\n"
      "<WORKSTATION TABLE>\n0\tW\tM\t0\t20\t25\t2\n</WORKSTATION TABLE>\n"
      "<IMPLICIT VARIANTS TABLE>\n0\tBase\t100\t100\tRoot\n</IMPLICIT VARIANTS TABLE>\n"
      "<IMPLICIT VARIANT OPERATION TABLE>\n0\t0\n1\t0\n</IMPLICIT VARIANT OPERATION TABLE>\n"
      "<MODEL LIST>\nOnly\t0\n</MODEL LIST>\n<MODEL OPTION LIST Only>\nBase\n</MODEL OPTION LIST Only>\n";
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  ASSERT_EQ(orgfile->custommodels, 1);
  ASSERT_EQ(pertengaged, 1);
  timedmember m(f.member(0), f.pop->masterrecord);
  ASSERT_TRUE(m.prepared);
  m.place({{0, 1}});
  // a and b side by side on the two operators: 2 x 600.
  EXPECT_FLOAT_EQ(m.station(0).stationtime(), 1200.0f);
}

// A linked operation is timed as its rows: two rows of one link without a
// precedence between them work side by side on two operators.
TEST(TavuInfoTimes, LinkedOperationsAreTimedByTheirRows)
{
  productfixture f;
  testline line;
  line.links = {"L"};
  line.addop("X", 6).link = "L";
  line.addop("Y", 6).link = "L";
  line.addop("Z", 2);
  line.addstation(10, 13, 2);
  line.addstation(10, 13, 1);
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  ASSERT_EQ(mplbdata.nops, 2u);
  timedmember m(f.member(0), f.pop->masterrecord);
  ASSERT_TRUE(m.prepared);
  m.place({{0}, {1}});
  tavuinfo& ws = m.station(0);
  EXPECT_FLOAT_EQ(ws.stationtime(), 2 * 600.0f);
  auto schedule = m.data.schedule(ws, 1);
  ASSERT_EQ(schedule.size(), 1u);
  EXPECT_EQ(schedule[0].op, 1); // the row, not the solver operation
}

// Two stations of one operator each in PERT mode (a third station has
// two): A holds r (9), B holds p (2) and q (6); p is offered to A. Ideal
// times 1000, cycle times 1100, peak limits 2000 (A) and 500 (B).
class movetest : public testing::TestWithParam<bool /*pert*/> {
protected:
  void SetUp() override
  {
    testline line;
    line.addop("r", 9);
    line.addop("p", 2);
    line.addop("q", 6);
    line.addop("s", 1);
    line.addstation(10, 13, 1);
    line.addstation(10, 13, 1);
    line.addstation(10, 13, GetParam() ? 2 : 1);
    ASSERT_EQ(f.load(line), -1);
    ASSERT_EQ(pertengaged, GetParam() ? 1 : 0);
    m = std::make_unique<timedmember>(f.member(0), f.pop->masterrecord);
    ASSERT_TRUE(m->prepared);
    for (int ws = 0; ws < 2; ++ws) {
      m->x.idealtimes[ws] = 1000;
      m->x.cycletimes[ws] = 1100;
    }
    m->x.peaklimits[0] = 2000;
    m->x.peaklimits[1] = 500;
    m->place({{0}, {1, 2}, {3}});
  }

  productfixture f;
  std::unique_ptr<timedmember> m;
};

TEST_P(movetest, AcceptsByTheWeightedCost)
{
  // Before: a = 900, b = 800; after: a = 1100, b = 600.
  double before, after, peaksbefore, peaksafter;
  if (GetParam()) {
    // Only an excess over the ideal time counts (twice beyond the cycle).
    before = 0.0;
    after = 0.1 * 0.1;
  } else {
    before = 0.1 * 0.1 + 0.2 * 0.2;
    after = 0.1 * 0.1 + 0.4 * 0.4;
  }
  peaksbefore = (300.0 / 500.0) * (300.0 / 500.0);
  peaksafter = (100.0 / 500.0) * (100.0 / 500.0);
  for (double w : {0.0, 0.02, 0.25, 0.5, 1.0}) {
    SCOPED_TRACE(w);
    peaktimeweight = w;
    bool expected = w < 1.0 ? w * peaksafter + (1 - w) * after < w * peaksbefore + (1 - w) * before
                            : peaksafter < peaksbefore;
    int32_t source = -1, receiving = -1;
    EXPECT_EQ(m->station(0).timefits(1, 0, &source, &receiving, &m->station(1)), expected);
    if (GetParam() && expected) {
      EXPECT_EQ(source, 600);
      EXPECT_EQ(receiving, 1100);
    }
  }
}

TEST_P(movetest, Refusals)
{
  peaktimeweight = 1.0;
  tavuinfo& a = m->station(0);
  tavuinfo& b = m->station(1);
  ASSERT_TRUE(a.timefits(1, 0, nullptr, nullptr, &b));
  // A station never gives up its only operation.
  EXPECT_FALSE(b.timefits(0, 0, nullptr, nullptr, &a));
  abortpending = 1;
  EXPECT_FALSE(a.timefits(1, 0, nullptr, nullptr, &b));
  abortpending = 0;
  driftrole[1] = 2;
  EXPECT_FALSE(a.timefits(1, 0, nullptr, nullptr, &b));
  driftrole[1] = 0;
  const uint16_t fixed[4] = {tavunone, 1, tavunone, tavunone};
  m->data.fixedstations = fixed;
  EXPECT_FALSE(a.timefits(1, 0, nullptr, nullptr, &b));
  m->data.fixedstations = nullptr;
  EXPECT_TRUE(a.timefits(1, 0, nullptr, nullptr, &b));
}

INSTANTIATE_TEST_SUITE_P(Modes, movetest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Pert" : "Plain"; });

// The move of p (2) from B (p, q: 800) to A (r: 900) on a line of two
// variants that every operation is in, one operator each: ideal times
// 1000, B's peak limit 500, A's 2000. The balance worsens (0.05 to 0.17)
// and B's peak excess falls (0.6 to 0.2): the move is taken when the peaks
// weigh more than 0.12 / 0.44 of the cost, whichever part of the test
// decides first.
class variantmovetest : public testing::Test {
protected:
  void SetUp() override
  {
    testline line;
    line.addop("r", 9);
    line.addop("p", 2);
    line.addop("q", 6);
    line.addstation(10, 13, 1);
    line.addstation(10, 13, 1);
    line.extra = twovariants({{1, 1}, {1, 1}, {1, 1}});
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    ASSERT_EQ(pertengaged, 0);
    m = std::make_unique<timedmember>(f.member(0), f.pop->masterrecord);
    ASSERT_TRUE(m->prepared);
    for (int ws = 0; ws < 2; ++ws) {
      m->x.idealtimes[ws] = 1000;
      m->x.cycletimes[ws] = 1100;
    }
    m->x.peaklimits[0] = 2000;
    m->x.peaklimits[1] = 500;
    m->place({{0}, {1, 2}});
  }

  productfixture f;
  std::unique_ptr<timedmember> m;
};

TEST_F(variantmovetest, ThePeaksCanOutweighTheBalance)
{
  ASSERT_FLOAT_EQ(m->station(1).stationtime(), 800);
  ASSERT_FLOAT_EQ(m->station(1).maxvarianttime, 800);
  struct {
    double weight;
    bool taken;
  } cases[] = {{0.0, false}, {0.2, false}, {0.27, false}, {0.28, true}, {0.5, true}, {1.0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weight);
    peaktimeweight = c.weight;
    EXPECT_EQ(m->station(0).timefits(1, 0, nullptr, nullptr, &m->station(1)), c.taken);
  }
}

TEST_F(variantmovetest, AStationOfUndecidedKindSettlesItInTheTest)
{
  // A refused move still sums the variants of a station whose kind is
  // open, and that draws its kind. The station times are kept from before.
  peaktimeweight = 0.0;
  tavuinfo& a = m->station(0);
  ASSERT_FLOAT_EQ(a.stationtime(), 900);
  ASSERT_FLOAT_EQ(m->station(1).stationtime(), 800);
  a.kind = 3;
  const uint32_t before = *m->x.randstate;
  EXPECT_FALSE(a.timefits(1, 0, nullptr, nullptr, &m->station(1)));
  EXPECT_LE(a.kind, 1);
  EXPECT_NE(*m->x.randstate, before);
}


// Timing a station with a change answers what the station is timed at
// once the change is made, whether the station's stored variants are
// taken or not.
TEST(TavuInfoTimes, ChangesAgreeWithTheMoveMade)
{
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    productfixture f;
    randompertline random(seed, 14);
    ASSERT_EQ(f.load(random.line), -1) << everything(f.host);
    timedmember m(f.member(0), f.pop->masterrecord);
    ASSERT_TRUE(m.prepared);
    m.place(random.placement);
    std::mt19937 rng(seed);
    for (int move = 0; move < 25; ++move) {
      for (uint16_t p = 0; p < m.x.k; ++p)
        static_cast<tavuinfo*>(m.x.grouplist[p].info)->stationtime();
      const uint16_t op = static_cast<uint16_t>(rng() % 14);
      tavuinfo& from = *static_cast<tavuinfo*>(m.x.groups[m.x.groupof[op]].info());
      tavuinfo& to = m.station(static_cast<uint16_t>((from.stationnumber + 1 + rng() % 2) % 3));
      if (m.x.groups[m.x.groupof[op]].count == 1)
        continue;
      const uint16_t moved[1] = {op};
      const stationtiming receiving = m.data.stationtime(to, -1, moved, {});
      const stationtiming giving = m.data.stationtime(from, -1, {}, moved);
      m.x.groups[to.entry->number].insertobject(op);
      for (auto [station, expected] : {std::pair<tavuinfo*, stationtiming>{&to, receiving}, {&from, giving}}) {
        SCOPED_TRACE("move " + std::to_string(move) + ", op " + std::to_string(op));
        EXPECT_NEAR(station->stationtime(), expected.time, 1e-3);
        EXPECT_NEAR(station->maxvarianttime, expected.largest, 1e-3);
        EXPECT_NEAR(station->minvarianttime, expected.smallest, 1e-3);
        EXPECT_NEAR(station->peakexcess, expected.peakexcess, 1e-9);
        EXPECT_NEAR(station->operatorload, expected.operatorload, 1e-9);
      }
    }
  }
}

}  // namespace
