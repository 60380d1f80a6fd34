// The popup menus of the charts and their actions, the variant buttons,
// the highlights along the precedences and the operation prompt, reached
// through the engine's event exports on recording surfaces, with the
// prompt answered by the recording host.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/api/grcontext.h"
#include "engine/api/runflags.h"
#include "engine/api/tavumgga.h"
#include "engine/graphics/chartlayout.h"
#include "engine/graphics/highlights.h"
#include "engine/graphics/operationprompt.h"
#include "engine/graphics/variantselector.h"
#include "tests/engine/graphics/charttesting.h"

namespace {

// A --> B, A --> C, B --> D, C --> D: D's predecessors share A.
testline diamondline()
{
  testline line;
  line.info = "Seed\t11\nPreferredCT\t10\nPreferredMP\t14\nAverageOptimization\t0\n";
  for (const char* name : {"A", "B", "C", "D"}) {
    line.addop(name, 6);
    line.addstation(10, 14);
  }
  // Rows count from 0, so D is row 3, the largest number the operation prompt accepts for this
  // line.
  line.before(0, 1).before(0, 2).before(1, 3).before(2, 3);
  return line;
}

// Draws the charts once, then forgets the recorded drawing and the log, so that a test counts only
// what its own events cause. `instanceready` is raised here and lowered by each test at its end.
void showchart(chartfixture& c)
{
  instanceready = 1;
  c.x().graphdisp(0, 0);
  c.windows.clear();
  c.f.host.clear();
}

// Returns the item texts of a window's popup menu. The array starts as null pointers, so the first
// null ends the list; a menu that fills nothing gives an empty vector, though `grpopup` must
// return 1 even then.
std::vector<std::string> popupof(int32_t window)
{
  char* items[22] = {};
  EXPECT_EQ(grpopup(3, 4, window, items), 1);
  std::vector<std::string> texts;
  for (int i = 0; i < 22 && items[i] != nullptr; ++i)
    texts.push_back(items[i]);
  return texts;
}

// The main-chart rectangle of each operation's segment, by the layout.
std::map<uint16_t, std::vector<int32_t>> segmentrects(tavuindi& x)
{
  // Columns are laid out by position in the station order, so the order has to be current before
  // they are read.
  x.orderstations();
  const chartscale scale = chartscaleof(x);
  std::map<uint16_t, std::vector<int32_t>> rects;
  for (uint16_t i = 0; i < scale.stations; ++i) {
    const stationcolumn col = columnlayout(x, scale, i, -1);
    for (const chartsegment& s : col.segments)
      rects[s.op] = {col.x0, s.top, col.x0 + 25, s.bottom};
  }
  return rects;
}

// The fill colours of the highlights drawn over each operation's segment
// with pen `pen`, in order.
std::map<uint16_t, std::vector<uint32_t>> highlightfills(chartfixture& c, uint32_t pen)
{
  std::map<uint16_t, std::vector<uint32_t>> fills;
  // Only a rectangle with exactly the segment's four corners counts, which keeps other shapes on
  // the chart out. The list keeps repeats, so a test can see an operation marked twice; an
  // operation without a mark has no entry.
  for (const auto& [op, r] : segmentrects(c.x()))
    for (const drawcall& d : c.window(0).of(drawcall::rect))
      if (d.pencolour == pen && d.brushcode == 0 && std::vector<int32_t>{d.a, d.b, d.c, d.d} == r)
        fills[op].push_back(d.brushcolour);
  return fills;
}

TEST(ChartPopups, TheMenusOfTheThreeWindows)
{
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(variantline()));
  showchart(c);
  // Actions are called by position in this list, separators included: 2 is the variant spread, 3
  // the scan, and 5 to 7 prompt for one operation, its predecessors and its successors.
  const std::vector<std::string> chart = {"Refresh", "-", "Hide Variant Spread", "Scan All Variants", "-",
                                          "Show one operation", "Show all predecessors", "Show all successors"};
  // The item names what a click would do, so a spread that is on reads Hide; the click sets it to
  // 0 and the text turns to Show.
  c.inst().variantspread = 1;
  EXPECT_EQ(popupof(0), chart);
  grpopupoptcall(3, 4, 0, 2);
  EXPECT_EQ(c.inst().variantspread, 0);
  EXPECT_EQ(popupof(0)[2], "Show Variant Spread");
  EXPECT_EQ(c.windows.requests(), 1) << "the chart is redrawn";
  EXPECT_EQ(popupof(1), (std::vector<std::string>{"Refresh", "-", "More information on this operation"}));
  EXPECT_EQ(popupof(2), (std::vector<std::string>{"Hide Operation Numbers", "Show as viewed by Kestrava"}));
  EXPECT_TRUE(popupof(3).empty());

  // The precedence graph's items switch its flags and redraw it.
  c.windows.clear();
  grpopupoptcall(3, 4, 2, 0);
  EXPECT_EQ(c.inst().shownumbers, 0);
  grpopupoptcall(3, 4, 2, 1);
  EXPECT_EQ(c.inst().viewastyped, 0);
  EXPECT_EQ(popupof(2), (std::vector<std::string>{"Show Operation Numbers", "Show as typed in the file"}));
  // One repaint for each of the two clicks: the graph is drawn by itself, without a request for
  // the charts.
  EXPECT_EQ(c.windows.repaints(2), 2);
  EXPECT_EQ(c.windows.requests(), 0);
  instanceready = 0;
}

TEST(ChartPopups, RefreshRedrawsTheChartAndTheDetails)
{
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(chainline(3)));
  showchart(c);
  grpopupoptcall(3, 4, 0, 0);
  EXPECT_EQ(c.windows.requests(), 1);
  EXPECT_EQ(c.windows.repaints(0), 1);
  grmousedn(27, 100, 0);
  c.windows.clear();
  grpopupoptcall(3, 4, 1, 0);
  EXPECT_EQ(c.windows.repaints(1), 1);
  bool titled = false;
  for (const std::string& t : c.window(1).texts())
    titled |= t.rfind("Ws 0: ", 0) == 0;
  EXPECT_TRUE(titled);
  instanceready = 0;
}

// The predecessors of D are highlighted once each, A (which B and C share)
// one level darker; D's successors likewise from A.
TEST(ChartPopups, AllPredecessorsAndSuccessorsAreHighlightedOnce)
{
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(diamondline()));
  showchart(c);
  ASSERT_EQ(segmentrects(c.x()).size(), 4u);

  c.f.host.answertext({"3"});
  grpopupoptcall(3, 4, 0, 6);
  EXPECT_EQ(c.f.host.prompts(), std::vector<std::string>{"Operation to show :"});
  EXPECT_EQ(highlightfills(c, 0x0000FF)[3], std::vector<uint32_t>{0x00FFFF});
  // Pen 0x0000FF marks the asked operation itself, pen 0 its relatives. B and C are one step away
  // and get 0x0000FF; A is two steps away and gets 16 less, 0x0000EF. The single entry for A shows
  // that the paths through B and C mark it only once.
  std::map<uint16_t, std::vector<uint32_t>> marks = highlightfills(c, 0x000000);
  EXPECT_EQ(marks[1], std::vector<uint32_t>{0x0000FF});
  EXPECT_EQ(marks[2], std::vector<uint32_t>{0x0000FF});
  EXPECT_EQ(marks[0], std::vector<uint32_t>{0x0000EF});
  EXPECT_TRUE(marks[3].empty());
  EXPECT_EQ(c.windows.repaints(0), 2) << "the redraw and the highlights";

  // The fills are gathered from everything recorded since the last clear, so the predecessor marks
  // must go before the successors are drawn.
  c.windows.clear();
  c.f.host.answertext({"0"});
  grpopupoptcall(3, 4, 0, 7);
  marks = highlightfills(c, 0x000000);
  EXPECT_EQ(marks[1], std::vector<uint32_t>{0xA0A000});
  EXPECT_EQ(marks[2], std::vector<uint32_t>{0xA0A000});
  EXPECT_EQ(marks[3], std::vector<uint32_t>{0x909000});
  EXPECT_TRUE(marks[0].empty());
  instanceready = 0;
}

// A long chain walked from its end: every predecessor once, each level
// darker down to the darkest red, and no recursion to run out of stack.
TEST(ChartPopups, ADeepChainIsWalkedToItsStart)
{
  chartfixture c(2, true);
  testline line = chainline(40, 60, 70);
  line.stations.resize(8);
  ASSERT_TRUE(c.start(line));
  showchart(c);
  markpredecessors(c.x(), 39);
  const std::map<uint16_t, std::vector<uint32_t>> marks = highlightfills(c, 0x000000);
  const std::map<uint16_t, std::vector<int32_t>> rects = segmentrects(c.x());
  for (uint16_t op = 0; op < 39; ++op) {
    if (rects.count(op) == 0)
      continue;
    // Operation 38 is the direct predecessor, with depth 0 and colour 255. Operation 37 gets 239,
    // and operation 23, at depth 15, gets 15. Those before it stay at 15, because the depth is
    // held there: a depth of 16 would give 255 - 256 = -1.
    const int32_t depth = 38 - op;
    const uint32_t colour = static_cast<uint32_t>(255 - 16 * std::min(depth, 15));
    EXPECT_EQ(marks.count(op) ? marks.at(op) : std::vector<uint32_t>{}, std::vector<uint32_t>{colour}) << op;
  }
  instanceready = 0;
}

TEST(ChartPopups, TheOperationPromptReadsARowNumber)
{
  // Two of the long answers would name real rows if they were cut to 32 bits: 4294967298 is 2^32 +
  // 2 and would become 2, and -4294967295 would become 1. They must highlight nothing and log the
  // largest row number instead.
  struct {
    const char* answer;
    int32_t shown; ///< the row highlighted; -1 none
    bool maxnumber;
  } cases[] = {
      {"2", 2, false},
      {" 1abc", 1, false},
      {"9", -1, true},
      // Numbers beyond 32 bits are the largest number, which names no row.
      {"4294967298", -1, true},
      {"99999999999999999999", -1, true},
      {"-4294967295", -1, true},
      {"", 0, false},
  };
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(diamondline()));
  showchart(c);
  const std::map<uint16_t, std::vector<int32_t>> rects = segmentrects(c.x());
  for (const auto& k : cases) {
    SCOPED_TRACE(k.answer);
    c.windows.clear();
    c.f.host.clear();
    c.f.host.answertext({k.answer});
    grpopupoptcall(3, 4, 0, 5);
    const std::vector<drawcall> shown = rectswith(c.window(0), 0x0000FF, 0x00CFEF, 0);
    if (k.shown < 0) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ((std::vector<int32_t>{shown[0].a, shown[0].b, shown[0].c, shown[0].d}),
                rects.at(static_cast<uint16_t>(k.shown)));
    }
    bool logged = false;
    for (const recordinghost::logline& l : c.f.host.log())
      logged |= l.text == "Max Number =3.\n" && l.style == 0x10000FF;
    EXPECT_EQ(logged, k.maxnumber);
  }
  // A cancelled prompt does nothing.
  c.windows.clear();
  c.f.host.answertext({"!"});
  grpopupoptcall(3, 4, 0, 6);
  EXPECT_EQ(c.windows.requests(), 0);
  EXPECT_TRUE(c.window(0).calls().empty());

  EXPECT_EQ(leadingnumber("2147483647"), 2147483647);
  EXPECT_EQ(leadingnumber("2147483648"), 2147483647);
  // Both ends clamp instead of wrapping. The lowest int is written as -2147483647 - 1 because
  // 2147483648 does not fit an int, so its negation would have a wider type.
  EXPECT_EQ(leadingnumber("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(leadingnumber("-2147483649"), -2147483647 - 1);
  EXPECT_EQ(leadingnumber("+12x"), 12);
  EXPECT_EQ(leadingnumber("x12"), 0);
  instanceready = 0;
}

TEST(ChartPopups, AHighlightOfNoOperationIsReported)
{
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(diamondline()));
  showchart(c);
  // Rows run from 0 to 3, so 4 is the first past the end; 70000 does not even fit the 16 bits of
  // an operation key.
  for (int32_t op : {-1, 4, 70000}) {
    SCOPED_TRACE(op);
    c.windows.clear();
    c.f.host.clear();
    highlightop(c.x(), op, 0x00FFFF, 0x0000FF, false, false);
    EXPECT_TRUE(c.window(0).calls().empty());
    ASSERT_EQ(c.f.host.log().size(), 1u);
    EXPECT_EQ(c.f.host.log()[0].text, "Problem no op found.\n");
  }
  instanceready = 0;
}

// "More information" names a linked shown operation, operation 0
// included, and nothing for none; then the operation under the point
// gets the largest text block.
TEST(ChartPopups, MoreInformationOnTheShownOperation)
{
  testline line;
  line.info = "Seed\t11\nPreferredCT\t60\nPreferredMP\t70\nAverageOptimization\t0\n";
  for (int o = 0; o < 8; ++o)
    line.addop("Op" + std::to_string(o), 5);
  line.links = {"L0"};
  line.ops[0].link = "L0";
  line.addstation(60, 70);
  line.addstation(60, 70);
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(line));
  tavuindi& x = c.x();
  showchart(c);
  ASSERT_NE(mplbdata.operations[0].link, nolink);
  ASSERT_EQ(mplbdata.operations[1].link, nolink);
  struct {
    int16_t shown;
    bool logged;
  } cases[] = {{0, true}, {1, false}, {-1, false}, {8, false}};
  // Operation 0 has the link, 1 has none, -1 is no operation and 8 is one past the last, so only
  // the first may log the hint.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.shown);
    c.f.host.clear();
    c.inst().shownoperation = k.shown;
    grpopupoptcall(60, 300, 1, 2);
    EXPECT_EQ(c.f.host.logtext() == "Click on a linked operation.\n", k.logged) << c.f.host.logtext();
  }

  x.orderstations();
  uint16_t position = 0;
  // Finds the first station with four or more operations. Eight operations on two stations put at
  // least four on one of them; the bound ends the search at the last station, and the assertion
  // below checks the count.
  while (position + 1 < x.k && x.groups[x.stationorder[position]].count < 4)
    ++position;
  const group& station = x.groups[x.stationorder[position]];
  ASSERT_GE(station.count, 4);
  // Presses inside the column, 12 pixels into its 25 and 5 above the baseline, to choose this
  // station for the details window.
  const stationcolumn main = columnlayout(x, chartscaleof(x), position, -1);
  grmousedn(main.x0 + 12, main.baseline - 5, 0);
  const stationcolumn col = detailslayout(x, chartscaleof(x), position, -1);
  for (uint16_t j = 0; j < station.count; ++j) {
    SCOPED_TRACE(j);
    c.windows.clear();
    grpopupoptcall(60, (col.segments[j].top + col.segments[j].bottom) / 2, 1, 2);
    // The first lines of the blocks, from the baseline up, two pixels
    // below the tops of their slices.
    std::vector<int32_t> firstlines;
    // Writes at the same height count as one line. The operations are called Op0 to Op7, so the
    // prefix with its blank does not match a bare name.
    for (const drawcall& t : c.window(1).of(drawcall::write))
      if (t.text.rfind("Op ", 0) == 0 && (firstlines.empty() || firstlines.back() != t.b))
        firstlines.push_back(t.b);
    ASSERT_EQ(firstlines.size(), station.count);
    size_t tallest = 0;
    int32_t most = 0;
    for (size_t i = 0; i < firstlines.size(); ++i) {
      // y grows downwards, so a height is bottom less top. The lowest block stands on 580, each
      // other one on the top of the block before it. First lines at 432 and 332 would give 580 -
      // 430 = 150 and 430 - 330 = 100.
      const int32_t height = (i == 0 ? 580 : firstlines[i - 1] - 2) - (firstlines[i] - 2);
      if (height > most) {
        most = height;
        tallest = i;
      }
    }
    EXPECT_EQ(tallest, j);
    // Four blocks sharing 540 pixels equally would get 135 each; the chosen one has to be taller
    // than such a share.
    EXPECT_GT(most, 540 / station.count);
  }
  instanceready = 0;
}

// The variant buttons step through the variants; with custom models
// variant 0 is skipped, also when it is the only one.
TEST(VariantButtons, StepThroughTheVariants)
{
  // The values form a ring in which -1, all models, stands between the last variant and the first.
  // Three variants go -1, 0, 1, 2, -1; with custom models the ring is -1, 1, 2, -1. A number
  // beyond the count, such as 7 of 3, steps as if from -1: back to 2, on to 0.
  struct {
    const char* name;
    int32_t count;
    bool custom;
    int32_t from;
    int32_t previous, next;
  } cases[] = {
      {"three variants", 3, false, -1, 2, 0},
      {"three variants", 3, false, 0, -1, 1},
      {"three variants", 3, false, 1, 0, 2},
      {"three variants", 3, false, 2, 1, -1},
      {"custom models", 3, true, -1, 2, 1},
      {"custom models", 3, true, 1, -1, 2},
      {"custom models", 3, true, 2, 1, -1},
      {"one variant with custom models", 1, true, -1, -1, -1},
      {"one variant", 1, false, -1, 0, 0},
      {"one variant", 1, false, 0, -1, -1},
      {"a variant the line does not have", 3, false, 7, 2, 0},
      {"no variants", 0, false, -1, -1, -1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " from " + std::to_string(k.from));
    EXPECT_EQ(previousvariant(k.from, k.count, k.custom), k.previous);
    EXPECT_EQ(nextvariant(k.from, k.count, k.custom), k.next);
  }
}

TEST(VariantButtons, APressDrawsTheButtonAndRedrawsTheCharts)
{
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(variantline()));
  showchart(c);
  grmousedn(27, 100, 0);
  // The cases build on each other: the shown variant goes from -1 to 0, 1, 0, -1 and 0, so their
  // order matters. In window 0 a press at 622 steps back and one at 782 steps on; in window 1
  // these are 222 and 382.
  struct {
    int32_t window, x;
    int32_t shown;
    std::vector<int32_t> button;
  } cases[] = {
      {0, 782, 0, {774, 2, 790, 18}},
      {0, 782, 1, {774, 2, 790, 18}},
      {0, 622, 0, {614, 2, 630, 18}},
      {1, 222, -1, {214, 2, 230, 18}},
      {1, 382, 0, {374, 2, 390, 18}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.window) + " at " + std::to_string(k.x));
    c.windows.clear();
    EXPECT_EQ(grmousedn(k.x, 10, k.window), 0);
    EXPECT_EQ(c.inst().shownvariant, k.shown);
    const std::vector<drawcall> pressed = rectswith(c.window(k.window), 0xB0B0B0, 0x505050);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ((std::vector<int32_t>{pressed[0].a, pressed[0].b, pressed[0].c, pressed[0].d}), k.button);
    EXPECT_EQ(c.windows.requests(), 1);
    // The pressed button is shown before the details are drawn again.
    EXPECT_EQ(c.windows.repaints(1), k.window == 1 ? 2 : 1);
    const std::string name = k.shown < 0 ? "All models (average)" : orgfile->varnames[k.shown];
    bool named = false;
    for (const drawcall& t : c.window(1).of(drawcall::write))
      named |= t.a == 240 && t.b == 4 && t.text == name;
    EXPECT_TRUE(named);
  }
  // Between the buttons, and beside them in the band, nothing happens.
  c.windows.clear();
  // 614, 630, 774 and 790 are the left and right edges of the two buttons and do not count as part
  // of them; 700 lies between.
  for (int32_t x : {700, 614, 630, 774, 790})
    grmousedn(x, 10, 0);
  grmousedn(300, 10, 1);
  EXPECT_EQ(c.windows.requests(), 0);
  EXPECT_EQ(c.window(0).calls().size() + c.window(1).calls().size(), 0u);

  // With custom models and one variant the next button stays on all models.
  chartfixture one(2, true);
  ASSERT_TRUE(one.start(chainline(3)));
  showchart(one);
  // A line without a variants table still has one variant. Custom models skip variant 0, so
  // nothing but -1 is left to show.
  ASSERT_EQ(orgfile->nvariants, 1);
  orgfile->custommodels = 1;
  grmousedn(782, 10, 0);
  EXPECT_EQ(one.inst().shownvariant, -1);
  instanceready = 0;
}

TEST(ChartPopups, ScanAllVariantsShowsEachThenAllModels)
{
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(variantline()));
  showchart(c);
  // This fixture draws requests at once, so one call leaves three drawings in the recording:
  // variant 0, variant 1 and at last all models. Their headings, all written at (639, 4), are
  // gathered below in that order.
  grpopupoptcall(3, 4, 0, 3);
  EXPECT_EQ(c.windows.requests(), 3);
  EXPECT_EQ(c.inst().shownvariant, -1);
  std::vector<std::string> boxes;
  for (const drawcall& t : c.window(0).of(drawcall::write))
    if (t.a == 639 && t.b == 4)
      boxes.push_back(t.text);
  EXPECT_EQ(boxes, (std::vector<std::string>{"V1  (60.0%)", "V2  (40.0%)", "All models (average)"}));
  instanceready = 0;
}

} // namespace
