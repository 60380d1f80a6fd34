// The precedence graph window on a recording surface.
#include "engine/graphics/precgraph.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "engine/api/grcontext.h"
#include "engine/graphics/grprimitives.h"
#include "engine/linefile/orgfile.h"
#include "tests/engine/graphics/charttesting.h"

namespace {

struct segment {
  int32_t x1, y1, x2, y2;
  bool operator==(const segment&) const = default;
  bool operator<(const segment& o) const
  {
    return std::tie(x1, y1, x2, y2) < std::tie(o.x1, o.y1, o.x2, o.y2);
  }
};

void PrintTo(const segment& s, std::ostream* out) { *out << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")"; }

std::vector<segment> linesin(const recordingdc& dc, uint32_t pen)
{
  std::vector<segment> found;
  for (const drawcall& c : dc.of(drawcall::line))
    if (c.pencolour == pen)
      found.push_back({c.a, c.b, c.c, c.d});
  return found;
}

TEST(PrecGraph, TheArrowHeadSitsAtTheMidpointPointingOn)
{
  struct {
    const char* name;
    segment arrow;
    std::vector<segment> lines; ///< the line, then the two wings to the tip
  } cases[] = {
      {"rightwards", {100, 100, 120, 100}, {{100, 100, 120, 100}, {105, 105, 115, 100}, {105, 95, 115, 100}}},
      {"leftwards", {120, 100, 100, 100}, {{120, 100, 100, 100}, {115, 95, 105, 100}, {115, 105, 105, 100}}},
      {"downwards", {200, 100, 200, 140}, {{200, 100, 200, 140}, {195, 115, 200, 125}, {205, 115, 200, 125}}},
      {"slanting", {100, 100, 130, 140}, {{100, 100, 130, 140}, {108, 119, 118, 124}, {116, 113, 118, 124}}},
      {"of length 0", {50, 50, 50, 50}, {{50, 50, 50, 50}}},
  };
  recordingwindows windows(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    selectgrwindow(2);
    windows.clear();
    usepen(0x000000);
    precgrapharrow(c.arrow.x1, c.arrow.y1, c.arrow.x2, c.arrow.y2);
    EXPECT_EQ(linesin(windows.window(2), 0x000000), c.lines);
  }
}

// Four operations in a diamond at the corners of the graph: 0 before 1
// and 2, both before 3; operation 3 robotized.
testline diamond()
{
  testline line;
  line.info = "Seed\t11\nPreferredCT\t10\nPreferredMP\t14\nAverageOptimization\t0\n";
  for (int o = 0; o < 4; ++o)
    line.addop("Op" + std::to_string(o), 3);
  line.ops[3].type = "R";
  line.before(0, 1).before(0, 2).before(1, 3).before(2, 3);
  line.addstation(10, 14);
  line.addstation(10, 14).type = "R";
  line.extra = "<PRECEDENCE GRAPH>\n0\t10\t10\n1\t100\t10\n2\t10\t100\n3\t100\t100\n</PRECEDENCE GRAPH>\n"
               "<VARIANTS TABLE>\n0\tV1\t50\t0\t0\t0\n1\tV2\t50\t0\t0\t0\n</VARIANTS TABLE>\n"
               "<OPERATION VARIANTS TABLE>\n0\t1\t1\n1\t1\t0\n2\t0\t1\n3\t1\t1\n</OPERATION VARIANTS TABLE>\n";
  return line;
}

// The rows' drawing positions: x 2 or 368, y 25 or 588; node centres 7
// right and 3 down.
const int32_t nodex[4] = {2, 368, 2, 368};
const int32_t nodey[4] = {25, 25, 588, 588};

std::set<segment> centrearrows()
{
  const int edges[4][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}};
  std::set<segment> arrows;
  for (const auto& e : edges)
    arrows.insert({nodex[e[0]] + 7, nodey[e[0]] + 3, nodex[e[1]] + 7, nodey[e[1]] + 3});
  return arrows;
}

std::set<segment> centrelines(const recordingdc& dc)
{
  std::set<segment> found;
  for (const segment& s : linesin(dc, 0x000000)) {
    bool fromnode = false, tonode = false;
    for (int r = 0; r < 4; ++r) {
      fromnode |= s.x1 == nodex[r] + 7 && s.y1 == nodey[r] + 3;
      tonode |= s.x2 == nodex[r] + 7 && s.y2 == nodey[r] + 3;
    }
    if (fromnode && tonode)
      found.insert(s);
  }
  return found;
}

TEST(PrecGraph, OneNodePerRowAndOneArrowPerPrecedenceInBothViews)
{
  chartfixture c;
  ASSERT_TRUE(c.start(diamond()));
  for (uint8_t astyped : {1, 0}) {
    SCOPED_TRACE(astyped ? "as typed" : "as the solver sees it");
    c.windows.clear();
    c.inst().viewastyped = astyped;
    precgraphdisp(c.x());
    const recordingdc& w = c.window(2);
    EXPECT_EQ(centrelines(w), centrearrows());
    EXPECT_EQ(linesin(w, 0x000000).size(), 12u) << "each arrow with its two wings";
    std::vector<int> boxes(4, 0);
    for (const drawcall& r : w.of(drawcall::rect))
      for (int n = 0; n < 4; ++n)
        boxes[static_cast<size_t>(n)] += r.a == nodex[n] && r.b == nodey[n] && r.c == nodex[n] + 14 && r.d == nodey[n] + 7;
    EXPECT_EQ(boxes, std::vector<int>({1, 1, 1, 1}));
    std::vector<std::string> numbers;
    for (const drawcall& t : w.of(drawcall::write))
      if (t.pencolour == 0xFFFFFF)
        numbers.push_back(t.text);
    EXPECT_EQ(numbers, std::vector<std::string>({"0", "0", "1", "1", "2", "2", "3", "3"}));
    EXPECT_EQ(c.windows.repaints(2), 1);
  }
}

TEST(PrecGraph, AShownVariantColoursTheNodesByMembershipOnly)
{
  chartfixture c;
  ASSERT_TRUE(c.start(diamond()));
  const uint32_t member = 0x00DFFF, other = 0xB0B0B0;
  struct {
    int32_t variant;
    std::vector<uint32_t> fills;
  } cases[] = {{0, {member, member, other, member}}, {1, {member, other, member, member}}};
  for (uint8_t astyped : {1, 0})
    for (const auto& k : cases) {
      SCOPED_TRACE(std::to_string(astyped) + " variant " + std::to_string(k.variant));
      c.windows.clear();
      c.inst().viewastyped = astyped;
      c.inst().shownvariant = k.variant;
      precgraphdisp(c.x());
      std::vector<uint32_t> seen(4, 0);
      for (const drawcall& r : c.window(2).of(drawcall::rect))
        for (int n = 0; n < 4; ++n)
          if (r.pencolour == 0x202020 && r.a == nodex[n] && r.b == nodey[n])
            seen[static_cast<size_t>(n)] = r.brushcolour;
      EXPECT_EQ(seen, k.fills);
      EXPECT_TRUE(c.window(2).of(drawcall::write).empty()) << "no numbers";
    }
}

TEST(PrecGraph, HighlightsAndTheShownOperationSurviveAViewSwitch)
{
  chartfixture c;
  ASSERT_TRUE(c.start(diamond()));
  tavuindi& x = c.x();
  x.orderstations();
  const uint16_t firstcount = x.groups[x.stationorder[0]].count;
  struct {
    int16_t station, operation;
    size_t green, red;
    bool title;
  } cases[] = {
      {-1, -1, 0, 0, false},
      {0, -1, 3u * firstcount, 0, false},
      {0, 3, 3u * firstcount, 3, true},
      // Beyond the solution's stations and the line's operations: none.
      {2, 4, 0, 0, false},
  };
  for (const auto& k : cases)
    for (uint8_t astyped : {1, 0}) {
      SCOPED_TRACE(std::to_string(k.station) + "/" + std::to_string(k.operation) + (astyped ? " as typed" : " solver"));
      c.windows.clear();
      c.inst().highlightedstation = k.station;
      c.inst().shownoperation = k.operation;
      c.inst().viewastyped = astyped;
      precgraphdisp(x);
      size_t green = 0, red = 0;
      for (const drawcall& e : c.window(2).of(drawcall::ellipse)) {
        green += e.pencolour == 0x00FF00 || e.pencolour == 0x007F00;
        red += e.pencolour == 0x0000FF || e.pencolour == 0x00007F;
        EXPECT_EQ(e.brushcode, 1) << "hollow";
        EXPECT_EQ(e.c - e.a, 40);
      }
      EXPECT_EQ(green, k.green);
      EXPECT_EQ(red, k.red);
      bool title = false;
      for (const drawcall& t : c.window(2).of(drawcall::write))
        title |= t.text == orgfile->ops[3].name && t.b == 4;
      EXPECT_EQ(title, k.title);
    }
}

TEST(PrecGraph, ALinkBeyondTheTableIsRedAndThePredecessorBufferIsLeftAlone)
{
  chartfixture c;
  ASSERT_TRUE(c.start(diamond()));
  orgfile->ops[1].link = 99;
  orgfile->predbuffer = {7, 7, 7};
  orgfile->predcount = 3;
  c.inst().viewastyped = 1;
  precgraphdisp(c.x());
  const std::vector<drawcall> marks = rectswith(c.window(2), 0x000000, 0x0000FF);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(std::vector<int32_t>({marks[0].a, marks[0].b, marks[0].c, marks[0].d}),
            std::vector<int32_t>({nodex[1] - 6, nodey[1], nodex[1], nodey[1] + 7}));
  EXPECT_EQ(orgfile->predbuffer, std::vector<uint16_t>({7, 7, 7}));
  EXPECT_EQ(orgfile->predcount, 3);
}

} // namespace
