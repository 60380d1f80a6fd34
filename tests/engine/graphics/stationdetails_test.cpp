// The station details (window 1) reached through the click export on
// recording surfaces: the station under a click, its title, its slices
// and text blocks, its segments picked by clicks, and the lines and
// solutions that give the drawing nothing sensible to divide by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <string>
#include <vector>

#include "engine/api/grcontext.h"
#include "engine/api/runflags.h"
#include "engine/api/tavumgga.h"
#include "engine/graphics/chartlayout.h"
#include "engine/graphics/grprimitives.h"
#include "engine/linefile/linetables.h"
#include "tests/engine/graphics/charttesting.h"
#include "tests/support/generatedline.h"

namespace {

// The main chart drawn and the events served, as after a load.
void drawchart(chartfixture& c)
{
  instanceready = 1;
  c.x().graphdisp(0, 0);
  c.windows.clear();
}

// The middle of the main-chart column of the station at display position k.
struct point {
  int32_t x, y;
};
point columnmiddle(tavuindi& x, uint16_t k)
{
  x.orderstations();
  const stationcolumn col = columnlayout(x, chartscaleof(x), k, -1);
  return {col.x0 + columnwidth / 2, (col.peaktop + col.baseline) / 2};
}

const group& stationat(tavuindi& x, uint16_t k) { return x.groups[x.stationorder[k]]; }

// Every primitive of a recording inside a window of the given size, and no
// text with a number that did not come out as one.
void expectinside(const recordingdc& dc, int32_t width, int32_t height)
{
  for (const drawcall& d : dc.drawings()) {
    EXPECT_TRUE(d.a >= 0 && d.a <= width && d.b >= 0 && d.b <= height) << d.what << " " << d.a << "," << d.b;
    if (d.what == drawcall::line || d.what == drawcall::rect) {
      EXPECT_TRUE(d.c >= 0 && d.c <= width && d.d >= 0 && d.d <= height) << d.what << " " << d.c << "," << d.d;
    }
    EXPECT_EQ(d.text.find("nan"), std::string::npos) << d.text;
    EXPECT_EQ(d.text.find("inf"), std::string::npos) << d.text;
  }
}

// The texts of a recording that start with `prefix`, each once (bold texts
// are written twice).
std::vector<drawcall> textsstarting(const recordingdc& dc, const std::string& prefix)
{
  std::vector<drawcall> found;
  for (const drawcall& t : dc.of(drawcall::write))
    if (t.text.rfind(prefix, 0) == 0 && (found.empty() || found.back().text != t.text || found.back().b != t.b))
      found.push_back(t);
  return found;
}

// A click in the middle of each station's column draws that station's
// details: its number in the title, and one slice of 540 / n pixels per
// operation, stacked from the baseline in the station's order, each opened
// by the operation's first line, an overloaded station's too.
TEST(StationDetails, AClickOnAStationShowsItsDetails)
{
  std::mt19937 rng(20260412);
  int shown = 0;
  for (int round = 0; round < 6; ++round) {
    const uint32_t seed = rng();
    SCOPED_TRACE("seed " + std::to_string(seed));
    chartfixture c(2, true);
    std::string failure;
    if (!c.trystart(solvableline(seed), failure))
      continue;
    tavuindi& x = c.x();
    drawchart(c);
    for (uint16_t k = 0; k < x.k; ++k) {
      SCOPED_TRACE("station " + std::to_string(k));
      const point p = columnmiddle(x, k);
      c.windows.clear();
      EXPECT_EQ(grmousedn(p.x, p.y, 0), 0);
      ++shown;
      EXPECT_EQ(x.selectedstation, k);
      EXPECT_EQ(c.inst().highlightedstation, k);
      EXPECT_EQ(chartclickx.load(), p.x);
      const recordingdc& w1 = c.window(1);
      expectinside(w1, 400, 600);
      const std::vector<drawcall> titles = textsstarting(w1, "Ws " + std::to_string(k) + ": ");
      ASSERT_FALSE(titles.empty());
      EXPECT_EQ(titles.front().text.substr(titles.front().text.rfind(", ") + 2),
                std::to_string(stationat(x, k).count) + " Ops");

      const group& station = stationat(x, k);
      const std::vector<drawcall> blocks = textsstarting(w1, "Op ");
      ASSERT_EQ(blocks.size(), station.count);
      for (size_t j = 0; j < station.count; ++j) {
        const uint16_t op = x.objects[station.first + j];
        const int32_t slicetop = static_cast<int32_t>(580.0 - 540.0 * static_cast<double>(j + 1) / station.count);
        EXPECT_EQ(blocks[j].b, slicetop + 2) << j;
        EXPECT_EQ(blocks[j].text.rfind("Op " + std::to_string(mplbdata.operations[op].row) + " (", 0), 0u)
            << blocks[j].text;
        EXPECT_NE(blocks[j].text.find("[" + std::to_string(op) + "]"), std::string::npos) << blocks[j].text;
      }
      EXPECT_EQ(c.windows.repaints(1), 1);
      EXPECT_FALSE(c.window(2).drawings().empty()) << "the precedence graph follows";
      EXPECT_EQ(c.windows.current(), 0);
    }
  }
  EXPECT_GE(shown, 12);
  instanceready = 0;
}

// The pixel rows of the segments drawn in the details' column, read from
// the recording: each segment is closed at its top by a black line across
// the column, from the lowest up.
std::vector<int32_t> drawnsegmenttops(const recordingdc& dc)
{
  std::vector<int32_t> tops;
  for (const drawcall& l : dc.of(drawcall::line))
    if (l.pencolour == 0x000000 && l.a == 15 && l.c == 115 && l.b == l.d && l.b >= 40 && l.b <= 580)
      tops.push_back(l.b);
  return tops;
}

// On seeded solutions, a click in the middle of every segment that the
// details drew selects the operation drawn there: the instance shows it,
// the main chart highlights exactly the rectangle it drew for it, and the
// precedence graph rings it in red.
TEST(StationDetails, AClickOnASegmentSelectsTheOperationDrawnThere)
{
  std::mt19937 rng(20260413);
  int picked = 0;
  for (int round = 0; round < 8; ++round) {
    const uint32_t seed = rng();
    SCOPED_TRACE("seed " + std::to_string(seed));
    chartfixture c(2, true);
    std::string failure;
    if (!c.trystart(solvableline(seed), failure))
      continue;
    tavuindi& x = c.x();
    drawchart(c);
    for (uint16_t k = 0; k < x.k; ++k) {
      SCOPED_TRACE("station " + std::to_string(k));
      const point p = columnmiddle(x, k);
      c.windows.clear();
      grmousedn(p.x, p.y, 0);
      const std::vector<int32_t> tops = drawnsegmenttops(c.window(1));
      const group& station = stationat(x, k);
      const stationcolumn col = detailslayout(x, chartscaleof(x), k, -1);
      ASSERT_EQ(tops.size(), col.overflow ? col.segments.size() - 1 : col.segments.size());
      for (size_t j = 0; j < tops.size(); ++j) {
        const int32_t bottom = j == 0 ? 580 : tops[j - 1];
        if (bottom - tops[j] < 2)
          continue;
        const uint16_t op = x.objects[station.first + j];
        const int32_t y = col.segments[j].top + (col.segments[j].bottom - col.segments[j].top) / 2;
        ASSERT_TRUE(y > tops[j] && y < bottom) << "the layout's middle lies in the drawn segment";
        c.windows.clear();
        EXPECT_EQ(grmousedn(60, y, 1), 0);
        ++picked;
        EXPECT_EQ(c.inst().shownoperation, op) << j;

        // Window 0: the highlight covers the rectangle the chart drew for
        // the operation, found by its closing line at the top.
        const recordingdc& w0 = c.window(0);
        const stationcolumn main = columnlayout(x, chartscaleof(x), k, -1);
        const std::vector<drawcall> marks = rectswith(w0, 0x202020, 0x00DFFF, 0);
        ASSERT_EQ(marks.size(), 1u);
        bool drawn = false;
        for (const drawcall& d : w0.of(drawcall::rect))
          drawn |= d.a == marks[0].a && d.b == marks[0].b && d.d == marks[0].d && d.pencolour != 0x202020;
        EXPECT_TRUE(drawn) << "the highlight is a drawn segment";
        EXPECT_EQ(marks[0].a, main.x0);
        EXPECT_EQ(marks[0].c, main.x0 + 25);
        bool closed = false;
        for (const drawcall& l : w0.of(drawcall::line))
          closed |= l.pencolour == 0x000000 && l.a == main.x0 && l.c == main.x0 + 25 && l.b == marks[0].b;
        EXPECT_TRUE(closed || marks[0].b == main.segments.back().top) << "its top is closed as drawn";

        // Window 2: red rings around the operation's node.
        const orgoptype& row = orgfile->ops[mplbdata.operations[op].row];
        const int32_t cx = static_cast<int32_t>(row.drawx + 7.0f), cy = static_cast<int32_t>(row.drawy + 3.0f);
        bool ringed = false;
        for (const drawcall& e : c.window(2).of(drawcall::ellipse))
          ringed |= e.pencolour == 0x00007F && e.a == cx - 20 && e.b == cy - 20 && e.c == cx + 20 && e.d == cy + 20;
        EXPECT_TRUE(ringed);

        // Window 1 marks the segment and enlarges nothing it cannot hold.
        const std::vector<drawcall> marked = rectswith(c.window(1), 0x202020, 0x00DFFF, 0);
        ASSERT_EQ(marked.size(), 1u);
        EXPECT_EQ(marked[0].b, tops[j]);
        EXPECT_EQ(marked[0].d, bottom);
        expectinside(c.window(1), 400, 600);
      }
    }
  }
  EXPECT_GE(picked, 20);
  instanceready = 0;
}

TEST(StationDetails, AClickInTheColumnOnNoSegmentDoesNothing)
{
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(chainline(3)));
  tavuindi& x = c.x();
  drawchart(c);
  const point p = columnmiddle(x, 0);
  grmousedn(p.x, p.y, 0);
  const std::vector<int32_t> tops = drawnsegmenttops(c.window(1));
  ASSERT_FALSE(tops.empty());
  c.windows.clear();
  for (const point q : {point{60, tops.back() - 3}, point{60, tops.back()}, point{10, 579}, point{115, 579}}) {
    grmousedn(q.x, q.y, 1);
    EXPECT_EQ(c.inst().shownoperation, -1) << q.x << "," << q.y;
  }
  EXPECT_TRUE(c.window(0).calls().empty());
  instanceready = 0;
}

// Points of the main chart that lie in no station's place pick none: the
// details are an empty background and no station is shown.
TEST(StationDetails, PointsOnNoStationShowNone)
{
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(chainline(20)));
  tavuindi& x = c.x();
  ASSERT_EQ(x.k, 20);
  drawchart(c);
  const point row0 = columnmiddle(x, 0), last = columnmiddle(x, 19);
  struct {
    const char* name;
    point at;
  } cases[] = {
      // On a window wider than the chart, the place after the sixteenth
      // column is no station of the next row.
      {"a seventeenth column", {15 + 50 * 16 + 12, row0.y}},
      {"far right", {1500, last.y}},
      {"after the last station", {15 + 50 * 4 + 12, last.y}},
      {"below the last row", {row0.x, 400 + 190}},
      {"a column before the first", {-40, last.y}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    x.selectedstation = 3;
    c.windows.clear();
    grmousedn(k.at.x, k.at.y, 0);
    EXPECT_EQ(x.selectedstation, -1);
    EXPECT_EQ(c.window(1).drawings().size(), 1u);
    EXPECT_EQ(c.windows.repaints(1), 1);
  }
  // The title band outside the buttons belongs to the first row.
  grmousedn(row0.x, 2, 0);
  EXPECT_EQ(x.selectedstation, 0);
  instanceready = 0;
}

// A solution without stations has no rows to divide the chart into: a
// click there shows no station.
TEST(StationDetails, ASolutionWithoutStationsPicksNone)
{
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(chainline(3)));
  tavuindi& x = c.x();
  drawchart(c);
  x.clearindi();
  x.initialised = 1;
  x.selectedstation = 0;
  grmousedn(30, 100, 0);
  EXPECT_EQ(x.selectedstation, -1);
  EXPECT_EQ(c.window(1).drawings().size(), 1u);
  instanceready = 0;
}

// Lines and solutions the details must survive: no peak at all, a shown
// variant the line does not have, a station emptied of its operations, a
// time of -1, and an operation with more predecessors than its slice has
// lines for.
TEST(StationDetails, DegenerateStationsDrawInsideTheWindow)
{
  {
    SCOPED_TRACE("no limits in the tables");
    chartfixture c(2, true);
    ASSERT_TRUE(c.start(chainline(3)));
    drawchart(c);
    std::fill(std::begin(c.x().peaklimits), std::end(c.x().peaklimits), 0.0);
    const point p{27, 100};
    grmousedn(p.x, p.y, 0);
    EXPECT_EQ(c.x().selectedstation, 0);
    expectinside(c.window(1), 400, 600);
    EXPECT_TRUE(rectswith(c.window(1), 0x0000FF, 0xB0B0FF, 5).empty()) << "no column without limits";
    EXPECT_EQ(textsstarting(c.window(1), "Op ").size(), stationat(c.x(), 0).count);
  }
  {
    SCOPED_TRACE("a variant the line does not have");
    chartfixture c(2, true);
    ASSERT_TRUE(c.start(variantline()));
    drawchart(c);
    const point p = columnmiddle(c.x(), 0);
    c.inst().shownvariant = 5;
    grmousedn(p.x, p.y, 0);
    expectinside(c.window(1), 400, 600);
    EXPECT_EQ(textsstarting(c.window(1), "All models (average)").size(), 1u);
  }
  {
    SCOPED_TRACE("a station emptied of its operations");
    chartfixture c(2, true);
    ASSERT_TRUE(c.start(chainline(3)));
    drawchart(c);
    const point p = columnmiddle(c.x(), 1);
    group& station = c.x().groups[c.x().stationorder[1]];
    const uint16_t count = station.count;
    station.count = 0;
    grmousedn(p.x, p.y, 0);
    station.count = count;
    expectinside(c.window(1), 400, 600);
    EXPECT_TRUE(textsstarting(c.window(1), "Op ").empty());
    EXPECT_FALSE(textsstarting(c.window(1), "Ws 1: ").empty());
  }
  {
    SCOPED_TRACE("a time of -1");
    chartfixture c(2, true);
    ASSERT_TRUE(c.start(chainline(1)));
    drawchart(c);
    const uint16_t op = c.x().objects[stationat(c.x(), 0).first];
    mplbdata.operations[op].times[0] = -1;
    grmousedn(27, 100, 0);
    expectinside(c.window(1), 400, 600);
    // The time's value sits in its box, unshifted.
    bool written = false;
    for (const drawcall& t : c.window(1).of(drawcall::write))
      written |= t.text == "-1" && t.a == 15 + 100 + 140;
    EXPECT_TRUE(written);
  }
  instanceready = 0;
}

// An operation preceded by 39 others, on a station with many operations:
// its predecessor numbers stop where its slice ends.
TEST(StationDetails, ALongPredecessorListStaysInItsSlice)
{
  testline line;
  line.info = "Seed\t11\nPreferredCT\t60\nPreferredMP\t70\nAverageOptimization\t0\n";
  for (int o = 0; o < 40; ++o)
    line.addop("Op" + std::to_string(o), 4 + o % 4);
  for (int o = 0; o < 39; ++o)
    line.before(o, 39);
  for (int s = 0; s < 4; ++s)
    line.addstation(60, 70);
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(line));
  tavuindi& x = c.x();
  drawchart(c);
  ASSERT_EQ(predlist[39].count, 39);
  x.orderstations();
  int32_t position = -1;
  for (uint16_t k = 0; k < x.k; ++k)
    for (uint16_t j = 0; j < stationat(x, k).count; ++j)
      if (x.objects[stationat(x, k).first + j] == 39)
        position = k;
  ASSERT_GE(position, 0);
  const group& station = stationat(x, static_cast<uint16_t>(position));
  ASSERT_GE(station.count, 5) << "small slices";
  const point p = columnmiddle(x, static_cast<uint16_t>(position));
  grmousedn(p.x, p.y, 0);
  expectinside(c.window(1), 400, 600);

  // Every text right of the column lies in the slice its block opened.
  const double slice = 540.0 / station.count;
  std::vector<int32_t> tops;
  for (uint16_t j = 0; j < station.count; ++j)
    tops.push_back(static_cast<int32_t>(580.0 - slice * (j + 1)));
  int numbers = 0;
  for (const drawcall& t : c.window(1).of(drawcall::write)) {
    if (t.a < 185 || t.b < 40)
      continue;
    const auto top = std::find_if(tops.begin(), tops.end(), [&](int32_t s) { return s <= t.b; });
    ASSERT_NE(top, tops.end()) << t.text;
    const int32_t end = top == tops.begin() ? 580 : *(top - 1);
    EXPECT_LE(t.b + 16, end) << t.text << " at " << t.b;
    numbers += t.a == 235;
  }
  EXPECT_GT(numbers, 0);
  instanceready = 0;
}

} // namespace

// In PERT mode the details write the schedule of every operator of the
// station clicked into the text log. Station 0 has two operators: a (4)
// and b (6) come before c (3, needing both). By hand: the critical path
// b -> c puts b at 0 and c at 600, a lies at 0 on the path a -> c; a takes
// operator 0 (the lower on a tie), b operator 1, c both from 600, its work
// of 300 shared, 150 each; operator 0 waits from 400 to 600.
TEST(StationDetails, APertStationWritesItsOperatorSchedules)
{
  testline line = chainline(0);
  line.addop("a", 4);
  line.addop("b", 6);
  line.addop("c", 3).operators = 2;
  line.addop("d", 5);
  line.before(0, 2).before(1, 2);
  line.addstation(10, 14, 2);
  line.addstation(10, 14);
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(line));
  ASSERT_EQ(pertengaged, 1);
  tavuindi& x = c.x();
  const std::vector<uint16_t> order = {0, 1, 2, 3}, stations = {0, 0, 0, 1};
  x.placeoperations(order.data(), stations.data(), false, nullptr);
  drawchart(c);
  const point p = columnmiddle(x, 0);
  ASSERT_EQ(stationat(x, 0).count, 3);

  const std::vector<recordinghost::logline> expected = {
      {0, "Oper0:"}, {0, "    0:[0 400 400]"}, {255, "  idl:[400 200 600]"}, {0, "    2:[600 150 750]"}, {0, "\n"},
      {0, "Oper1:"}, {0, "    1:[0 600 600]"}, {0, "    2:[600 150 750]"}, {0, "\n"}};
  const auto written = [&c] {
    std::vector<recordinghost::logline> log = c.f.host.log();
    const auto first = std::find_if(log.begin(), log.end(), [](const auto& l) { return l.text == "Oper0:"; });
    return std::vector<recordinghost::logline>(first, log.end());
  };
  const auto same = [](const std::vector<recordinghost::logline>& a, const std::vector<recordinghost::logline>& b) {
    std::string text;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
      if (i >= a.size() || i >= b.size() || a[i].style != b[i].style || a[i].text != b[i].text)
        return "differs at " + std::to_string(i) + ": '" + (i < a.size() ? a[i].text : "") + "' and '" +
               (i < b.size() ? b[i].text : "") + "'";
    return std::string();
  };
  // a leaves and comes back: the station's PERT data no longer holds.
  x.groups[x.stationorder[1]].insertobject(0);
  x.groups[x.stationorder[0]].insertobject(0);
  ASSERT_EQ(stationat(x, 0).count, 3);
  c.f.host.clear();
  grmousedn(p.x, p.y, 0);
  EXPECT_EQ(same(written(), expected), "");
  EXPECT_NE(c.f.host.logtext().find("PERT dirty.\n"), std::string::npos);
  EXPECT_LT(c.f.host.logtext().find("PERT dirty.\n"), c.f.host.logtext().find("Oper0:"));
  // Timed: the same schedules, nothing dirty.
  ASSERT_NEAR(x.stationinfo(x.stationorder[0])->stationtime(), 1500.0, 1e-3);
  c.f.host.clear();
  grmousedn(p.x, p.y, 0);
  EXPECT_EQ(same(written(), expected), "");
  EXPECT_EQ(c.f.host.logtext().find("PERT dirty."), std::string::npos);
  // The station of one operator has no schedules to show but its one.
  const point q = columnmiddle(x, 1);
  c.f.host.clear();
  grmousedn(q.x, q.y, 0);
  EXPECT_EQ(same(written(), {{0, "Oper0:"}, {0, "    3:[0 500 500]"}, {0, "\n"}}), "");
  instanceready = 0;
}

namespace {

// The name of every operation of a line in the sectioned form, by row.
std::vector<std::string> operationnames(const std::string& line)
{
  std::vector<std::string> names;
  const size_t start = line.find("<OPERATION TABLE>\n") + 18, end = line.find("</OPERATION TABLE>");
  size_t at = start;
  while (at < end) {
    const size_t eol = line.find('\n', at);
    const size_t tab = line.find('\t', at);
    names.push_back(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
    at = eol + 1;
  }
  return names;
}

// The texts written at x in the order written, each once (not the bold
// pass one pixel further right).
std::vector<drawcall> textsat(const recordingdc& dc, int32_t x)
{
  std::vector<drawcall> found;
  for (const drawcall& t : dc.of(drawcall::write))
    if (t.a == x && (found.empty() || found.back().text != t.text || found.back().b != t.b))
      found.push_back(t);
  return found;
}

// Puts the station details back to the size they open at.
struct detailssize {
  detailssize(int32_t width, int32_t height) { setsidewindowsize(1, width, height); }
  ~detailssize() { setsidewindowsize(1, sidewindowwidth, sidewindowheight); }
};

} // namespace

// An operation's first line that does not fit beside the column (up to 10
// pixels before the window's right edge, 6 pixels a character and one for
// the bold pass) is cut after a whole word and ends in "..."; the block of
// the operation picked in the column writes its whole name over more
// lines, at the first size and in an enlarged window alike.
TEST(StationDetails, ALongNameIsCutAfterAWordAndWrittenWholeWhenPicked)
{
  const std::string line = generatedline(200, 40);
  const std::vector<std::string> names = operationnames(line);
  ASSERT_EQ(names.size(), 200u);
  for (const int32_t width : {400, 520}) {
    SCOPED_TRACE("window width " + std::to_string(width));
    const detailssize size(width, 600);
    chartfixture c(2, true);
    ASSERT_TRUE(c.start(line));
    tavuindi& x = c.x();
    drawchart(c);
    const int32_t room = width - 10 - 185;
    int cut = 0, picked = 0;
    for (uint16_t k = 0; k < 6; ++k) {
      const group& station = stationat(x, k);
      const point p = columnmiddle(x, k);
      for (const int32_t selected : {-1, 0}) {
        c.windows.clear();
        x.stationdisp(p.x, p.y, selected);
        const std::vector<drawcall> texts = textsat(c.window(1), 185);
        for (size_t i = 0; i < texts.size(); ++i) {
          if (texts[i].text.rfind("Op ", 0) != 0)
            continue;
          const int row = std::stoi(texts[i].text.substr(3));
          const uint16_t op = x.objects[station.first + static_cast<uint16_t>(selected < 0 ? 0 : selected)];
          const std::string whole = texts[i].text.substr(0, texts[i].text.find(')') + 1) + "[" +
                                    texts[i].text.substr(texts[i].text.find('[') + 1, texts[i].text.find(']') -
                                                                                       texts[i].text.find('[') - 1) +
                                    "] " + names.at(static_cast<size_t>(row));
          if (selected == 0 && row == static_cast<int>(mplbdata.operations[op].row)) {
            // The picked one: its lines, 16 pixels apart, make the whole.
            std::string joined = texts[i].text;
            for (size_t j = i + 1; j < texts.size() && texts[j].b == texts[j - 1].b + 16 &&
                                   texts[j].text.rfind("Time (", 0) != 0;
                 ++j)
              joined += " " + texts[j].text;
            EXPECT_EQ(joined, whole);
            ++picked;
            continue;
          }
          EXPECT_LE(6 * static_cast<int32_t>(texts[i].text.size()) + 1, room) << texts[i].text;
          if (texts[i].text == whole)
            continue;
          ++cut;
          const std::string& shown = texts[i].text;
          ASSERT_GE(shown.size(), 3u);
          EXPECT_EQ(shown.substr(shown.size() - 3), "...");
          const std::string kept = shown.substr(0, shown.size() - 3);
          EXPECT_EQ(whole.rfind(kept, 0), 0u) << shown;
          EXPECT_EQ(whole.at(kept.size()), ' ') << "cut after a whole word: " << shown;
          // The next word would not have fitted.
          const size_t next = whole.find(' ', kept.size() + 1);
          EXPECT_GT(6 * static_cast<int32_t>(whole.substr(0, next).size() + 3) + 1, room) << shown;
        }
      }
    }
    EXPECT_GT(cut, 0);
    EXPECT_EQ(picked, 6);
  }
  instanceready = 0;
}

namespace {

// The operations' first lines of a recording, each once, and the red
// marks of what the text area does not list.
std::vector<drawcall> nameblocks(const recordingdc& dc) { return textsstarting(dc, "Op "); }
std::vector<std::string> unlistedmarks(const recordingdc& dc)
{
  std::vector<std::string> marks;
  for (const drawcall& t : dc.of(drawcall::write))
    if (t.pencolour == 0x0000FF && t.text.rfind("+", 0) == 0 && (marks.empty() || marks.back() != t.text))
      marks.push_back(t.text);
  return marks;
}

// One station holding `n` operations of time 4 to 7 in a chain, with the
// cycle time `cycle`.
testline onestation(int n, int cycle)
{
  testline line;
  line.info = "Seed\t11\nPreferredCT\t" + std::to_string(cycle) + "\nPreferredMP\t" + std::to_string(cycle + 10) +
              "\nAverageOptimization\t0\n";
  for (int o = 0; o < n; ++o) {
    line.addop("Op" + std::to_string(o), 4 + o % 4);
    if (o > 0)
      line.before(o - 1, o);
  }
  line.addstation(cycle, cycle + 10);
  return line;
}

} // namespace

// The text area lists as many of a station's operations as it holds a
// line of 16 pixels each for, all of them when they fit, those whose work
// lies past the maximum cycle time (behind the column's overflow block)
// too; a red mark at its top counts the ones it cannot list. Each listed
// block opens its own slice, the first ones in stored order from the
// baseline, and every text stays inside the window.
TEST(StationDetails, TheTextAreaListsAsManyOperationsAsItsHeightHolds)
{
  struct {
    const char* name;
    int operations, cycle;
    int32_t width, height;
    bool overloaded;
  } cases[] = {
      {"12 at the first size", 12, 100, 400, 600, false},
      {"12 overloaded at the first size", 12, 40, 400, 600, true},
      {"12 at the smallest size", 12, 100, 400, 200, false},
      {"12 overloaded at the smallest size", 12, 40, 400, 200, true},
      {"12 overloaded at 800 x 660", 12, 40, 800, 660, true},
      {"40 at the first size", 40, 400, 400, 600, false},
      {"40 overloaded enlarged", 40, 100, 500, 900, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const detailssize size(k.width, k.height);
    chartfixture c(2, true);
    ASSERT_TRUE(c.start(onestation(k.operations, k.cycle)));
    tavuindi& x = c.x();
    drawchart(c);
    ASSERT_EQ(x.k, 1);
    ASSERT_EQ(stationat(x, 0).count, k.operations);
    const stationcolumn col = detailslayout(x, chartscaleof(x), 0, -1);
    EXPECT_EQ(col.overflow, k.overloaded);
    const point p = columnmiddle(x, 0);
    c.windows.clear();
    x.stationdisp(p.x, p.y, -1);
    const recordingdc& w1 = c.window(1);
    expectinside(w1, k.width, k.height);

    // By hand: the area from y = 40 to 20 pixels above the bottom, a line
    // of 16 pixels at least for each operation listed.
    const int area = k.height - 60;
    const int listed = std::min(k.operations, area / 16);
    const std::vector<drawcall> blocks = nameblocks(w1);
    ASSERT_EQ(static_cast<int>(blocks.size()), listed);
    const group& station = stationat(x, 0);
    for (int j = 0; j < listed; ++j) {
      const int32_t slicetop = static_cast<int32_t>((k.height - 20) - area * static_cast<double>(j + 1) / listed);
      EXPECT_NEAR(blocks[static_cast<size_t>(j)].b, slicetop + 2, 1) << j;
      const uint16_t op = x.objects[station.first + j];
      EXPECT_EQ(blocks[static_cast<size_t>(j)].text.rfind("Op " + std::to_string(mplbdata.operations[op].row) + " (", 0), 0u);
    }
    const std::vector<std::string> marks = unlistedmarks(w1);
    if (listed == k.operations)
      EXPECT_TRUE(marks.empty()) << marks.front();
    else
      EXPECT_EQ(marks, std::vector<std::string>({"+" + std::to_string(k.operations - listed)}));
    // The column's overflow block stays wherever the work passes the
    // maximum cycle time.
    EXPECT_EQ(rectswith(w1, 0x0000FF, 0x0000FF, 0).empty(), !k.overloaded);
  }
  instanceready = 0;
}

// The operation picked in the column is listed however many the text area
// holds, with a slice as high as its block needs as far as the others keep
// a line each; those the area cannot list are the last ones.
TEST(StationDetails, ThePickedOperationIsListedAmongAsManyAsTheAreaHolds)
{
  const detailssize size(400, 200);
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(onestation(12, 100)));
  tavuindi& x = c.x();
  drawchart(c);
  const group& station = stationat(x, 0);
  ASSERT_EQ(station.count, 12);
  const point p = columnmiddle(x, 0);
  for (const int32_t picked : {10, 2}) {
    SCOPED_TRACE("picked " + std::to_string(picked));
    c.windows.clear();
    x.stationdisp(p.x, p.y, picked);
    const recordingdc& w1 = c.window(1);
    expectinside(w1, 400, 200);
    // Eight lines of 16 pixels in the 140 of the area: the picked one and
    // seven others, from the first in stored order.
    std::vector<int> rows;
    for (const drawcall& t : nameblocks(w1))
      rows.push_back(std::stoi(t.text.substr(3)));
    std::vector<int> expected;
    for (int j = 0; j < 12 && expected.size() < 8; ++j)
      if (j < 7 || j == picked)
        expected.push_back(static_cast<int>(mplbdata.operations[x.objects[station.first + j]].row));
    if (picked < 7)
      expected.push_back(static_cast<int>(mplbdata.operations[x.objects[station.first + 7]].row));
    std::sort(expected.begin(), expected.end());
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(unlistedmarks(w1), std::vector<std::string>({"+4"}));
    // The others a line each, the picked one the rest, 140 - 7 x 16: the
    // height of a slice is how far its block opens above the one below.
    const std::vector<drawcall> blocks = nameblocks(w1);
    const int pickedrow = static_cast<int>(mplbdata.operations[x.objects[station.first + picked]].row);
    int32_t below = 180;
    for (size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_NEAR(below - (blocks[i].b - 2), rows[i] == pickedrow ? 140 - 7 * 16 : 16, 1) << i;
      below = blocks[i].b - 2;
    }
  }
  instanceready = 0;
}

// On a line of real size (200 operations, 40 stations, many of them
// overloaded), the station details enlarged to 800 x 660 list every
// operation of every station, those behind the overflow block too, and
// need no mark; at the first size as well.
TEST(StationDetails, AnOverloadedStationListsAllItsOperations)
{
  for (const auto& [width, height] : {std::pair{800, 660}, std::pair{400, 600}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const detailssize size(width, height);
    chartfixture c(2, true);
    ASSERT_TRUE(c.start(generatedline(200, 40)));
    tavuindi& x = c.x();
    drawchart(c);
    int behind = 0;
    for (uint16_t k = 0; k < x.k; ++k) {
      SCOPED_TRACE("station " + std::to_string(k));
      const stationcolumn col = detailslayout(x, chartscaleof(x), k, -1);
      const point p = columnmiddle(x, k);
      c.windows.clear();
      x.stationdisp(p.x, p.y, -1);
      const recordingdc& w1 = c.window(1);
      expectinside(w1, width, height);
      const group& station = stationat(x, k);
      EXPECT_EQ(nameblocks(w1).size(), station.count);
      EXPECT_TRUE(unlistedmarks(w1).empty());
      // Past the block: the operation that crossed the maximum cycle
      // time and those after it.
      behind += col.overflow ? station.count - static_cast<int>(col.segments.size()) + 1 : 0;
    }
    EXPECT_GT(behind, 10) << "operations behind overflow blocks";
  }
  instanceready = 0;
}

// Enlarged by the planner, the details lay out to the window: the column
// from y = 40 to 20 pixels above the bottom, the leader lines to 10 pixels
// before the right edge, the variant selector at the right edge.
TEST(StationDetails, AnEnlargedWindowIsLaidOutToItsSize)
{
  const detailssize size(700, 900);
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(chainline(4)));
  tavuindi& x = c.x();
  drawchart(c);
  const point p = columnmiddle(x, 0);
  x.stationdisp(p.x, p.y, -1);
  const recordingdc& w1 = c.window(1);
  expectinside(w1, 700, 900);
  const std::vector<drawcall> frames = rectswith(w1, 0x0000FF, 0xB0B0FF, 5);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(std::tie(frames[0].a, frames[0].b, frames[0].c, frames[0].d), std::make_tuple(15, 40, 115, 880));
  int leaders = 0;
  for (const drawcall& l : w1.of(drawcall::line))
    leaders += l.pencolour == 0x000000 && l.a == 175 && l.c == 690 && l.b == l.d ? 1 : 0;
  EXPECT_EQ(leaders, stationat(x, 0).count);
  const std::vector<drawcall> selector = rectswith(w1, 0xB0B0B0, 0xFFFFFF);
  ASSERT_EQ(selector.size(), 1u);
  EXPECT_EQ(std::tie(selector[0].a, selector[0].c), std::make_tuple(700 - 166, 700 - 30));
  instanceready = 0;
}
