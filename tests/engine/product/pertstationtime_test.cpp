#include "engine/product/pertstationtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/engine/product/perttesting.h"

namespace {

double timed(const teststation& station, pertscratch& scratch, perttimelines& lines, pertsink* sink = nullptr,
             const std::atomic<uint8_t>* stop = nullptr)
{
  return pertstationtime(scratch, station.view(), lines, {stop, sink});
}

TEST(PertStationTime, ChainGivesTheSumWithCumulativeStarts)
{
  teststation station(3, 2);
  station.op(0, 3).op(1, 4).op(2, 5).edge(0, 1).edge(1, 2);
  pertscratch scratch;
  perttimelines lines;
  EXPECT_EQ(timed(station, scratch, lines), 2 * 12.0);
  EXPECT_EQ(scratch.makespan, 12.0);
  EXPECT_EQ(scratch.starts[0], 0.0);
  EXPECT_EQ(scratch.starts[1], 3.0);
  EXPECT_EQ(scratch.starts[2], 7.0);
  EXPECT_EQ(scratch.path, (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_EQ(scratch.pathvalue, 12.0);
}

// The value every caller of the timing sees for two operators working two
// independent operations of 10 at once: the station's work, 20, in the
// units of its ideal time; the schedule itself runs 10.
TEST(PertStationTime, TwoOperatorsTwoIndependentOperations)
{
  teststation station(2, 2);
  station.op(0, 10).op(1, 10);
  pertscratch scratch;
  perttimelines lines;
  EXPECT_EQ(timed(station, scratch, lines), 20.0);
  EXPECT_EQ(scratch.makespan, 10.0);
  for (uint16_t op = 0; op < 2; ++op) {
    auto found = bookingsof(lines, op);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].oper, op);
    EXPECT_EQ(found[0].interval.start, 0.0);
    EXPECT_EQ(lines.finishingtime(op), 10.0);
  }
}

// Two routes of equal length from 0 to 4 whose sums round differently:
// 0.1 + 0.5 and 0.1 + 0.1 + 0.4. The first route listed is scheduled
// first, so the second reaches 4 a rounding error late.
TEST(PertStationTime, FixedOperationConflictIsLogged)
{
  teststation station(5, 1);
  station.op(0, 0.1).op(1, 0.5).op(2, 0.1).op(3, 0.4).op(4, 1);
  station.edge(0, 1).edge(0, 2).edge(2, 3).edge(1, 4).edge(3, 4);
  recordingsink sink;
  pertscratch scratch;
  perttimelines lines;
  timed(station, scratch, lines, &sink);
  EXPECT_EQ(scratch.path, (std::vector<uint16_t>{0, 1, 4}));
  EXPECT_EQ(sink.logtext(), "Time conflict Op 4: 1 < 1.\n");
  EXPECT_EQ(sink.logs[0].first, 255u);
}

TEST(PertStationTime, CannotBeBooked)
{
  struct {
    const char* name;
    uint8_t need;
    std::vector<uint32_t> stands;
    uint32_t asks;
  } cases[] = {
      {"three operators on a station of two", 3, {}, 0},
      {"two at position A, one stands there", 2, {1, 2}, 1 | 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    teststation station(3, 2);
    station.op(0, 4).op(1, 5, c.need).op(2, 6).edge(0, 1).edge(1, 2);
    station.operatorpositions = c.stands;
    if (!c.stands.empty()) {
      station.positions.resize(3);
      station.positions[1].masks[0] = c.asks;
    }
    pertscratch scratch;
    perttimelines lines;
    EXPECT_EQ(timed(station, scratch, lines), pertnever);
  }
}

// Two hundred bookings on one operator's timeline (far beyond the 193
// intervals of a fixed table).
TEST(PertStationTime, TwoHundredOperationsOnOneOperator)
{
  teststation station(200, 1);
  double sum = 0;
  for (uint16_t i = 0; i < 200; ++i) {
    station.op(i, 1 + i % 7);
    sum += 1 + i % 7;
  }
  pertscratch scratch;
  perttimelines lines;
  EXPECT_EQ(timed(station, scratch, lines), sum);
  const auto& line = lines.lines[0];
  EXPECT_EQ(line.size(), 201u);
  for (size_t i = 1; i < line.size(); ++i)
    EXPECT_EQ(line[i].start, line[i - 1].end);
  EXPECT_EQ(line.back().end, pertnever);
}

TEST(PertStationTime, StopFlagAnswersZero)
{
  teststation station(3, 2);
  station.op(0, 3).op(1, 4).op(2, 5).edge(0, 1);
  std::atomic<uint8_t> stop{1};
  pertscratch scratch;
  perttimelines lines;
  EXPECT_EQ(timed(station, scratch, lines, nullptr, &stop), 0.0);
  stop = 0;
  EXPECT_EQ(timed(station, scratch, lines, nullptr, &stop), 2 * 7.0);
}

TEST(PertStationTime, RefusedInput)
{
  struct {
    const char* name;
    std::vector<uint16_t> ops;
    double duration1;
    bool cycle;
    const char* log;
  } cases[] = {
      {"a cycle", {0, 1, 2}, 1, true, "Precedence cycle among the 3 operations of a station.\n"},
      {"an operation outside the tables", {0, 7}, 1, false,
       "Can't time op 7: outside the tables or no valid duration.\n"},
      {"no duration", {0, 1}, std::numeric_limits<double>::quiet_NaN(), false,
       "Can't time op 1: outside the tables or no valid duration.\n"},
      {"a negative duration", {0, 1}, -1, false, "Can't time op 1: outside the tables or no valid duration.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    teststation station(3, 1);
    station.op(1, c.duration1).edge(0, 1).edge(1, 2);
    if (c.cycle)
      station.edge(2, 0);
    station.ops = c.ops;
    recordingsink sink;
    pertscratch scratch;
    perttimelines lines;
    EXPECT_EQ(timed(station, scratch, lines, &sink), pertnever);
    EXPECT_EQ(sink.logtext(), c.log);
  }
}

// Operations of duration 0 at a loose end leave the schedule and start at
// 0; one between two others stays.
TEST(PertStationTime, PrunedOperationsStartAtZero)
{
  teststation station(6, 1);
  station.op(0, 0).op(1, 5).op(2, 0).op(3, 4).op(4, 0).op(5, 0);
  station.edge(0, 1).edge(1, 2).edge(2, 3).edge(3, 4).edge(4, 5);
  pertscratch scratch;
  perttimelines lines;
  scratch.starts.assign(6, 99);
  EXPECT_EQ(timed(station, scratch, lines), 9.0);
  EXPECT_EQ(scratch.starts, (std::vector<double>{0, 0, 5, 5, 0, 0}));
  EXPECT_EQ(scratch.path, (std::vector<uint16_t>{1, 2, 3}));
  for (uint16_t pruned : {0, 4, 5})
    EXPECT_TRUE(bookingsof(lines, pruned).empty()) << pruned;
  EXPECT_EQ(bookingsof(lines, 2).size(), 1u);
}

// The longest path walked depth first, path by path: from every
// operation without predecessors that has successors, in list order, into
// every successor in list order; a strictly longer path replaces the best.
struct depthfirst {
  explicit depthfirst(const teststation& station) : station(station) {}

  const teststation& station;
  double best = -1;
  std::vector<uint16_t> bestpath;
  std::vector<uint16_t> path;

  void walk(uint16_t s, double x)
  {
    path.push_back(s);
    const precedence& succs = station.succs[s];
    if (succs.count == 0) {
      if (x + station.durations[s] > best) {
        best = x + station.durations[s];
        bestpath = path;
      }
    }
    for (uint16_t i = 0; i < succs.count; ++i)
      walk(succs.numbers[i], x + station.durations[s]);
    path.pop_back();
  }
  void run()
  {
    for (uint16_t s : station.ops)
      if (station.preds[s].count == 0 && station.succs[s].count > 0)
        walk(s, 0);
  }
};

// Whether some operation can never be booked: it needs more operators than
// are eligible for every one of its masks.
bool unbookable(const teststation& station)
{
  for (uint16_t op : station.ops) {
    uint32_t k = station.needed[op];
    uint32_t mask = station.positions.empty() ? 0 : station.positions[op].masks[0];
    if (mask == 0 || station.operatorpositions.empty()) {
      if (k > station.operators)
        return true;
      continue;
    }
    uint32_t sharing = 0;
    for (uint32_t stands : station.operatorpositions)
      sharing += (stands & mask) != 0;
    uint32_t bits = static_cast<uint32_t>(std::popcount(mask));
    uint32_t others = k > bits ? k - bits : 0;
    if (sharing + std::min(station.operators - sharing, others) < k)
      return true;
  }
  return false;
}

// Reads the schedule off the timelines and checks it against the station
// alone: every operation worked once by as many operators as it needs, for
// its duration; no operator and no position doing two things at once;
// precedences kept; the answer operators x the last end, and no shorter
// than the longest path or the work spread over the operators.
void checkschedule(const teststation& station, const pertscratch& scratch, const perttimelines& lines, double value)
{
  ASSERT_EQ(lines.lines.size(), station.operators);
  double lastend = 0;
  double work = 0;
  std::vector<pertinterval> worked(station.ops.size());
  for (uint16_t op : station.ops) {
    SCOPED_TRACE(testing::Message() << "operation " << op);
    auto found = bookingsof(lines, op);
    ASSERT_EQ(found.size(), station.needed[op]);
    for (const booked& b : found) {
      EXPECT_EQ(b.interval.start, found[0].interval.start);
      EXPECT_NEAR(b.interval.end - b.interval.start, station.durations[op], 1e-9);
    }
    worked[op] = found[0].interval;
    EXPECT_EQ(scratch.times[op], worked[op].start);
    lastend = std::max(lastend, worked[op].end);
    work += station.needed[op] * station.durations[op];

    uint32_t mask = station.positions.empty() ? 0 : station.positions[op].masks[0];
    if (mask != 0 && mask != anyposition && !station.operatorpositions.empty()) {
      uint32_t bits = static_cast<uint32_t>(std::popcount(mask));
      uint32_t strangers = 0;
      for (const booked& b : found)
        strangers += (station.operatorpositions[b.oper] & mask) == 0;
      EXPECT_LE(strangers, station.needed[op] > bits ? station.needed[op] - bits : 0);
    }
    for (uint16_t i = 0; i < station.preds[op].count; ++i) {
      uint16_t pred = station.preds[op].numbers[i];
      EXPECT_GE(scratch.times[op], scratch.times[pred] + station.durations[pred] - 0.01) << "after " << pred;
    }
  }
  std::vector<pertinterval> busy;
  for (const auto& line : lines.lines) {
    EXPECT_EQ(line.back().end, pertnever);
    for (size_t i = 1; i < line.size(); ++i)
      EXPECT_GE(line[i].start, line[i - 1].end - 0.001);
    for (const pertinterval& iv : line)
      if (iv.op != pertidle)
        busy.push_back(iv);
  }
  for (const pertinterval& a : busy)
    for (const pertinterval& b : busy)
      if (a.op < b.op && (a.mask & b.mask) != 0) {
        EXPECT_TRUE(a.end <= b.start + 0.001 || b.end <= a.start + 0.001)
            << "operations " << a.op << " and " << b.op << " share a position at once";
      }

  EXPECT_DOUBLE_EQ(value, station.operators * lastend);
  EXPECT_DOUBLE_EQ(scratch.makespan, lastend);
  EXPECT_GE(lastend, scratch.pathvalue);
  EXPECT_GE(lastend * station.operators, work - 1e-9);
}

TEST(PertStationTime, RandomStationsGiveValidSchedulesAndTheDepthFirstPath)
{
  std::mt19937 rng(20240611);
  pertscratch scratch;
  perttimelines lines;
  int booked = 0;
  for (int round = 0; round < 400; ++round) {
    uint16_t n = static_cast<uint16_t>(1 + rng() % 12);
    uint32_t operators = 1 + rng() % 4;
    teststation station = randomstation(rng, n, operators, round % 2 == 1);
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << n << " operations, " << operators << " operators");
    recordingsink sink;
    double value = timed(station, scratch, lines, &sink);
    EXPECT_EQ(sink.logtext(), "");

    depthfirst reference(station);
    reference.run();
    EXPECT_EQ(scratch.path, reference.bestpath);
    if (!reference.bestpath.empty()) {
      EXPECT_EQ(scratch.pathvalue, reference.best);
    }

    if (unbookable(station)) {
      EXPECT_EQ(value, pertnever);
      continue;
    }
    ASSERT_LT(value, pertnever);
    checkschedule(station, scratch, lines, value);
    ++booked;
  }
  EXPECT_GT(booked, 300);
}

} // namespace
