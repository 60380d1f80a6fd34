// The precedence graph window on a recording surface.
#include "engine/graphics/precgraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "engine/api/grcontext.h"
#include "engine/api/runflags.h"
#include "engine/api/tavumgga.h"
#include "engine/graphics/grprimitives.h"
#include "engine/linefile/orgfile.h"
#include "tests/engine/graphics/charttesting.h"
#include "tests/support/generatedline.h"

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

// The rows' places in the window of 400 x 600: x 2 or 368, y 25 or 575
// (the lowest drawing position, 588, comes up so that the numbers under
// the lowest nodes stay inside the window); node centres 7 right and 3
// down.
const int32_t nodex[4] = {2, 368, 2, 368};
const int32_t nodey[4] = {25, 25, 575, 575};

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

namespace {

// The window's texts written in white (the operation numbers' own pass of
// their outlined text), each once, as the rectangles their glyphs take:
// `charwidth` pixels a character and one more for the bold pass, 13
// pixels high.
struct textbox {
  std::string text;
  int32_t left, top, right, bottom;
  bool meets(const textbox& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

std::vector<textbox> numberboxes(const recordingdc& dc)
{
  std::vector<textbox> boxes;
  for (const drawcall& t : dc.of(drawcall::write))
    if (t.pencolour == 0xFFFFFF && (boxes.empty() || boxes.back().text != t.text || boxes.back().top != t.b))
      boxes.push_back({t.text, t.a, t.b, t.a + dc.charwidth * static_cast<int32_t>(t.text.size()) + 1, t.b + 13});
  return boxes;
}

size_t overlaps(const std::vector<textbox>& boxes)
{
  size_t n = 0;
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j)
      n += boxes[i].meets(boxes[j]) ? 1 : 0;
  return n;
}

// Puts the precedence graph back to the size it opens at.
struct graphsize {
  graphsize(int32_t width, int32_t height) { setsidewindowsize(2, width, height); }
  ~graphsize() { setsidewindowsize(2, sidewindowwidth, sidewindowheight); }
};

} // namespace

// At the window's first size the numbers of a line of 200 operations lie
// on one another; with the window enlarged to a screen's size the drawing
// spreads over it and every number stands apart from the others, all of
// them inside the window, as in the four corners of a small graph; made
// as low as it may be, the drawing draws in to the window, nothing cut.
TEST(PrecGraph, TheDrawingSpreadsOverTheWindowAndKeepsItsNumbersApartAndInside)
{
  struct {
    const char* name;
    std::string line;
    int32_t width, height;
    size_t numbers;
    bool apart;
  } cases[] = {
      {"200 operations at the first size", generatedline(200, 40), 400, 600, 200, false},
      {"200 operations at the smallest size", generatedline(200, 40), 400, 200, 200, false},
      {"200 operations at 1270 x 990", generatedline(200, 40), 1270, 990, 200, true},
      {"200 operations at 1900 x 1150", generatedline(200, 40), 1900, 1150, 200, true},
      {"the corners at the first size", diamond().text(), 400, 600, 4, true},
      {"the corners at 800 x 700", diamond().text(), 800, 700, 4, true},
      {"the corners at the smallest size", diamond().text(), 400, 200, 4, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    chartfixture c;
    ASSERT_TRUE(c.start(k.line));
    const graphsize size(k.width, k.height);
    c.window(2).charwidth = 7;
    c.windows.clear();
    precgraphdisp(c.x());
    const recordingdc& w = c.window(2);
    const std::vector<textbox> boxes = numberboxes(w);
    ASSERT_EQ(boxes.size(), k.numbers);
    if (k.apart)
      EXPECT_EQ(overlaps(boxes), 0u);
    else
      EXPECT_GT(overlaps(boxes), 0u) << "the line is dense enough to need the room";
    for (const textbox& b : boxes) {
      EXPECT_TRUE(b.left >= 0 && b.right <= k.width && b.top >= 20 && b.bottom <= k.height)
          << b.text << " at " << b.left << "," << b.top;
    }
    // The background and the title bar cover the whole window.
    const std::vector<drawcall> background = rectswith(w, 0xB0B0B0, 0xE0E0E0);
    ASSERT_FALSE(background.empty());
    EXPECT_EQ(std::tie(background.front().c, background.front().d), std::tie(k.width, k.height));
  }
}

// The host's report of a new size: while the planner still drags, the
// size is only kept; the final one redraws the window at that size.
TEST(PrecGraph, TheFinalSizeOfTheWindowRedrawsItAtThatSize)
{
  chartfixture c;
  ASSERT_TRUE(c.start(diamond()));
  instanceready = 1;
  c.x().graphdisp(0, 0);
  const graphsize restore(sidewindowwidth, sidewindowheight);
  struct {
    const char* name;
    uint8_t flag;
    int32_t width, height;
    bool drawn;
  } cases[] = {
      {"dragging", 1, 900, 700, false},
      {"released", 0, 900, 700, true},
      {"smaller than the first size", 0, 300, 500, true},
      {"lower than the smallest size", 0, 400, 120, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    c.windows.clear();
    grsetwinsize(k.width, k.height, 2, k.flag);
    const std::vector<drawcall> background = rectswith(c.window(2), 0xB0B0B0, 0xE0E0E0);
    EXPECT_EQ(c.windows.repaints(2), k.drawn ? 1 : 0);
    if (k.drawn) {
      ASSERT_FALSE(background.empty());
      // Never narrower than the window opens, nor lower than 200 pixels.
      EXPECT_EQ(std::tie(background.front().c, background.front().d),
                std::make_tuple(std::max(k.width, 400), std::max(k.height, 200)));
    } else {
      EXPECT_TRUE(background.empty());
    }
  }
  instanceready = 0;
}
