// The benchmark's instance forms: a SALBP-1 line written as a sectioned
// line file reads back through the line-file parser and the conversion as
// the same line, and the solution check finds every kind of wrong line.
#include "bench/instanceforms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/framework/randomstate.h"
#include "tests/engine/linefile/linetesting.h"

namespace {

// Checks the benchmark's instance forms against each other and against deliberately broken input.
// A `benchinstance`, read from the small fixture or made at random, is written by
// `sectionedlinetext`, parsed into `orgfile` and turned by `convertlinemodel` into a model, which
// must hold the same times and arcs. The unit changes on the way: tenths in the `benchinstance`,
// whole units in the file, hundredths in the model. The later tests alter a copy of the small line
// to see `sectionedlinetext` refuse it, or hand `checkgroups` faulty stations.
benchinstance smallalb()
{
  benchinstance line;
  std::string error;
  // An `ASSERT_TRUE` would not compile here, since it returns without a value and this function
  // answers a `benchinstance`.
  EXPECT_TRUE(readalb(std::string(KV_SOURCE_DIR) + "/tests/fixtures/salbp/small.alb", line, error)) << error;
  return line;
}

// n tasks with whole times up to the cycle time; the arcs run forward along
// a random order of the tasks, so the task numbers are no topological order.
benchinstance randomline(uint32_t seed)
{
  uint32_t state = seed;
  benchinstance line;
  line.name = "random" + std::to_string(seed);
  // Between 10 and 129 tasks, with a cycle time from 10 to 100. Each time is drawn from 1 up to
  // the cycle time, so no task is too long for a station.
  uint32_t n = 10 + randbelow(state, 120);
  uint32_t cycle = 10 + randbelow(state, 91);
  line.capacitytext = std::to_string(cycle);
  line.capacity = 10 * cycle;
  for (uint32_t t = 0; t < n; ++t) {
    uint32_t time = 1 + randbelow(state, cycle);
    line.sizetexts.push_back(std::to_string(time));
    line.sizes.push_back(10 * time);
  }
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // A Fisher-Yates shuffle; `n` is at least 10, so `n - 1` cannot wrap around.
  for (uint32_t i = n - 1; i > 0; --i)
    std::swap(order[i], order[randbelow(state, i + 1)]);
  // Arcs lead only from an earlier to a later place in `order`, at most six places on, so they
  // cannot form a cycle. Each candidate pair is taken with a chance of one in three and comes up
  // once.
  for (uint32_t a = 0; a < n; ++a)
    for (uint32_t b = a + 1; b < n && b <= a + 6; ++b)
      if (randbelow(state, 3) == 0)
        line.arcs.emplace_back(order[a], order[b]);
  return line;
}

// The fewest stations the times allow, counted here in whole units.
int32_t timebound(const benchinstance& line)
{
  int64_t sum = 0;
  for (int64_t size : line.sizes)
    sum += size / 10;
  int64_t cycle = line.capacity / 10;
  // Adding `cycle - 1` rounds the division up: 84 units at cycle time 20 give (84 + 19) / 20 = 5.
  return static_cast<int32_t>((sum + cycle - 1) / cycle);
}

using SectionedLine = LineTest;

TEST_F(SectionedLine, TheLineReadsBackThroughTheFile)
{
  struct linecase {
    std::string name;
    benchinstance line;
    int32_t stations;
  };
  std::vector<linecase> cases;
  benchinstance small = smallalb();
  // 84 time units at cycle time 20.
  cases.push_back({"small.alb", small, 5});
  // A known lower bound decides the number of stations.
  small.lowerbound = 7;
  // The first case holds a copy of `small`, so its expected 5 stations are not touched by this
  // bound.
  cases.push_back({"small.alb, lower bound 7", small, 7});
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    benchinstance line = randomline(seed);
    int32_t bound = timebound(line);
    // The braces are evaluated from left to right, so the name is copied before `line` is moved
    // from. `bound` needs the sizes too and is therefore computed beforehand.
    cases.push_back({line.name, std::move(line), bound});
  }

  for (const linecase& c : cases) {
    SCOPED_TRACE(c.name);
    const benchinstance& line = c.line;
    std::string text, error;
    ASSERT_TRUE(sectionedlinetext(line, 4711, text, error)) << error;
    ASSERT_TRUE(parse(text)) << host.logtext();
    int32_t cycle = static_cast<int32_t>(line.capacity / 10);
    EXPECT_EQ(orgfile->preferredct, cycle);
    EXPECT_EQ(orgfile->preferredmp, cycle);
    ASSERT_NE(orgfile->workstations, nullptr);
    const WSProperties& ws = *orgfile->workstations;
    EXPECT_EQ(ws.count, c.stations);
    for (int32_t w = 0; w < ws.count; ++w) {
      EXPECT_EQ(ws.cycletimes[w], cycle);
      EXPECT_EQ(ws.peaktimes[w], cycle);
      EXPECT_EQ(ws.kinds[w], kindmanual);
    }

    DataInOut* model = convertlinemodel(nullptr);
    ASSERT_NE(model, nullptr) << host.logtext();
    EXPECT_EQ(model->seed, 4711);
    // A capacity of 200 tenths is a `cycle` of 20 in the file and 2000 hundredths in the model.
    EXPECT_EQ(model->cycletime, 100 * cycle);
    EXPECT_EQ(model->maxpeak, 100 * cycle);
    size_t n = line.sizes.size();
    ASSERT_EQ(model->nops, n);
    std::vector<int> seen(n, 0);
    std::set<std::pair<uint32_t, uint32_t>> arcs;
    for (const Operation& op : model->ops) {
      ASSERT_GE(op.lineop, 0);
      ASSERT_LT(op.lineop, static_cast<int32_t>(n));
      // The model's operations need not stand in task order; `lineop` leads back to the task.
      // Counting the visits shows below that each task appears exactly once.
      ++seen[op.lineop];
      EXPECT_EQ(op.link, -1);
      EXPECT_EQ(op.kind, kindmanual);
      // Tenths of the .alb time to hundredths.
      EXPECT_EQ(std::vector<uint32_t>(op.times, op.times + 3),
                (std::vector<uint32_t>{static_cast<uint32_t>(10 * line.sizes[op.lineop]), 0, 0}));
      EXPECT_EQ(op.npreds, static_cast<int16_t>(op.preds.size()));
      for (int16_t p : op.preds) {
        // Predecessors are stored as operation numbers, not as places in `ops`, so each is looked
        // up first. The arc is then noted in task numbers, the form `line.arcs` uses.
        uint16_t at = findoperation(*model, p);
        ASSERT_LT(at, model->nops);
        arcs.emplace(model->ops[at].lineop, op.lineop);
      }
    }
    EXPECT_EQ(seen, std::vector<int>(n, 1));
    // Compared as sets, because the conversion may list the arcs in another order.
    EXPECT_EQ(arcs, (std::set<std::pair<uint32_t, uint32_t>>(line.arcs.begin(), line.arcs.end())));
  }
}

TEST(SectionedLineText, LinesTheFileCannotHoldAreRefused)
{
  struct {
    const char* name;
    void (*change)(benchinstance&);
    const char* error;
  } cases[] = {
      {"a time in tenths",
       [](benchinstance& l) {
         // Number and text are changed together because the text is what the error quotes. Index 3
         // is reported as task 4, counted from 1.
         l.sizes[3] = 45;
         l.sizetexts[3] = "4.5";
       },
       "the time 4.5 of task 4 is no whole number"},
      {"a task over the cycle time",
       [](benchinstance& l) {
         l.sizes[0] = 210;
         l.sizetexts[0] = "21";
       },
       "the time 21 of task 1"},
      {"a cycle time in tenths",
       [](benchinstance& l) {
         l.capacity = 205;
         l.capacitytext = "20.5";
       },
       "the cycle time 20.5"},
      {"more stations than a line holds", [](benchinstance& l) { l.lowerbound = 257; }, "257 stations"},
      {"more tasks than a line holds",
       [](benchinstance& l) {
         l.sizes.assign(5001, 10);
         l.sizetexts.assign(5001, "1");
       },
       "5001 tasks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    benchinstance line = smallalb();
    c.change(line);
    std::string text = "untouched", error;
    EXPECT_FALSE(sectionedlinetext(line, 1, text, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // A refused line must leave the caller's text as it was.
    EXPECT_EQ(text, "untouched");
  }
}

TEST(CheckGroups, EveryFaultOfALineIsFound)
{
  benchinstance line = smallalb();
  // The tasks in number order (a topological order of this fixture), each
  // station filled until the next task would pass the cycle time of 20.
  const std::vector<std::vector<uint32_t>> valid = {{0, 1}, {2, 3, 4}, {5, 6}, {7, 8, 9}, {10, 11, 12}, {13}};
  // The unbroken stations have to pass first; otherwise the errors below could come from the
  // fixture and not from the change made in each case.
  EXPECT_EQ(checkgroups(line, valid), "");

  // Objects and groups are counted from 0 in these errors, but the precedence error counts tasks
  // and stations from 1: its task 1 in station 2 is object 0 in the second list. Valid objects are
  // 0 to 13, so 14 is the first one outside. With 13 added, group 4 holds 24 units, or 240 tenths,
  // against a capacity of 200.
  struct {
    const char* name;
    std::vector<std::vector<uint32_t>> stations;
    const char* error;
  } cases[] = {
      {"a task twice", {{0, 1}, {2, 3, 4}, {5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 0}}, "object 0 appears twice"},
      {"a task left out", {{0, 1}, {2, 3, 4}, {5, 6}, {7, 8, 9}, {10, 11, 12}}, "object 13 is in no group"},
      {"a task the line does not have", {{0, 1}, {2, 3, 4}, {5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14}},
       "object 14 is not in the problem's 14"},
      {"a station over the cycle time", {{0, 1}, {2, 3, 4}, {5, 6}, {7, 8, 9}, {10, 11, 12, 13}},
       "group 4 holds 240 tenths, over the capacity of 200"},
      {"two stations in the wrong order", {{2, 3, 4}, {0, 1}, {5, 6}, {7, 8, 9}, {10, 11, 12}, {13}},
       "task 1 (station 2) comes after task 3 (station 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkgroups(line, c.stations), c.error);
  }
}

} // namespace
