// The main line chart and the station labels on recording surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/api/grcontext.h"
#include "engine/framework/fitness.h"
#include "engine/graphics/chartlayout.h"
#include "engine/graphics/grprimitives.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "tests/engine/graphics/charttesting.h"
#include "tests/support/generatedline.h"

namespace {

// A line whose maximum peak time is 0 (its stations have theirs).
testline zeropeakline()
{
  testline line = chainline(3);
  line.info = "Seed\t11\nPreferredCT\t10\nPreferredMP\t0\nAverageOptimization\t0\n";
  return line;
}

struct textat {
  int32_t x, y;
  std::string text;
  uint32_t colour;
  bool operator==(const textat&) const = default;
};

std::vector<textat> textsof(const recordingdc& dc)
{
  std::vector<textat> found;
  for (const drawcall& c : dc.of(drawcall::write))
    found.push_back({c.a, c.b, c.text, c.pencolour});
  return found;
}

void PrintTo(const textat& t, std::ostream* out) { *out << t.x << "," << t.y << " \"" << t.text << "\" " << std::hex << t.colour; }

TEST(StationLabels, TheLoadLabelsOfTheLayerAndOfTheProduct)
{
  chartfixture c;
  ASSERT_TRUE(c.start(chainline(3)));
  selectgrwindow(0);
  struct {
    float load;
    std::vector<textat> layer, product;
  } cases[] = {
      {0.9999f, {{101, 185, "1.00", 0x000000}}, {}},
      {1.0f, {{101, 185, "(1.0)", 0x007F00}, {100, 185, "(1.0)", 0x007F00}}, {}},
      {1.0009f, {{101, 185, "(1.0)", 0x007F00}, {100, 185, "(1.0)", 0x007F00}}, {}},
      {1.001f, {{101, 185, "1.00", 0x0000FF}, {100, 185, "1.00", 0x0000FF}}, {}},
      {1.12f, {{101, 185, "1.12", 0x0000FF}, {100, 185, "1.12", 0x0000FF}}, {{98, 185, "+0.12", 0x0000FF}, {97, 185, "+0.12", 0x0000FF}}},
      {0.94f, {{101, 185, "0.94", 0x000000}}, {{98, 185, "- 0.06", 0x000000}}},
      {0.97f, {{101, 185, "0.97", 0x000000}}, {{98, 185, "- 0.03", 0x007F00}}},
      {1.004f, {{101, 185, "1.00", 0x0000FF}, {100, 185, "1.00", 0x0000FF}}, {}},
      {0.88f, {{101, 185, "0.88", 0x000000}}, {{98, 185, "- 0.12", 0x0000FF}, {97, 185, "- 0.12", 0x0000FF}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.load);
    c.windows.clear();
    c.x().mplbindi::drawstationload(100, 200, k.load);
    EXPECT_EQ(textsof(c.window(0)), k.layer);
    c.windows.clear();
    c.x().drawstationload(100, 200, k.load);
    EXPECT_EQ(textsof(c.window(0)), k.product);
  }

  // The product's label names the station itself, whatever it is asked to.
  mplbinfo& info = *c.x().infoof(c.x().grouplist[0].number);
  c.windows.clear();
  info.drawlabel(20, 30, 99);
  const uint16_t own = info.stationnumber;
  const std::vector<textat> product = {{20, 27, std::to_string(own), 0}, {21, 27, std::to_string(own), 0}};
  EXPECT_EQ(textsof(c.window(0)), product);
  c.windows.clear();
  info.mplbinfo::drawlabel(20, 30, 99);
  const std::vector<textat> layer = {{20, 27, "99", 0}, {21, 27, "99", 0}};
  EXPECT_EQ(textsof(c.window(0)), layer);
}

TEST(MainChart, ASolutionNotYetBuiltShowsOnlyTheProgressWindowsNotice)
{
  chartfixture c;
  ASSERT_TRUE(c.start(chainline(3)));
  c.x().initialised = 0;
  EXPECT_EQ(c.x().graphdisp(0, 0), 0);
  const std::vector<textat> notice = {{130, 147, "Seeking a feasible solution...", 0x0000FF}};
  EXPECT_EQ(textsof(c.window(3)), notice);
  EXPECT_EQ(c.windows.clears(3), 1);
  EXPECT_EQ(c.windows.repaints(3), 1);
  EXPECT_TRUE(c.window(0).calls().empty());
  EXPECT_TRUE(c.window(2).calls().empty());
  EXPECT_EQ(chartindi.load(), nullptr);
}

TEST(MainChart, ASolutionWithoutStationsShowsItsHeaderOnly)
{
  chartfixture c;
  ASSERT_TRUE(c.start(chainline(3)));
  c.x().clearindi();
  c.x().initialised = 1;
  c.x().graphdisp(0, 0);
  const std::vector<drawcall> drawn = c.window(0).drawings();
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[0].what, drawcall::rect);
  EXPECT_EQ(std::vector<int32_t>({drawn[0].a, drawn[0].b, drawn[0].c, drawn[0].d}), std::vector<int32_t>({0, 0, 800, 400}));
  EXPECT_EQ(drawn[0].brushcolour, 0xE0E0E0u);
  EXPECT_EQ(std::vector<int32_t>({drawn[1].a, drawn[1].b, drawn[1].c, drawn[1].d}), std::vector<int32_t>({0, 0, 800, 20}));
  EXPECT_EQ(drawn[1].brushcolour, 0xB0B0B0u);
  const char* head = "Workstations 0    CycleT 1000    MaxPeak 1400    CostF ";
  EXPECT_EQ(drawn[2].text.rfind(head, 0), 0u) << drawn[2].text;
  EXPECT_EQ(drawn[3].text, drawn[2].text);
  EXPECT_EQ(drawn[3].a, drawn[2].a + 1);
  EXPECT_TRUE(c.window(2).calls().empty());
  EXPECT_EQ(chartindi.load(), &c.x());
}

TEST(MainChart, TheHeaderNamesTheLinesFiguresAndTheVariantShown)
{
  chartfixture c;
  ASSERT_TRUE(c.start(variantline()));
  struct {
    int32_t shown;
    std::vector<textat> box;
    bool variantcolumn;
  } cases[] = {
      {-1, {{639, 4, "All models (average)", 0}, {640, 4, "All models (average)", 0}}, false},
      {0, {{639, 4, "V1  (60.0%)", 0}, {640, 4, "V1", 0}}, true},
      {1, {{639, 4, "V2  (40.0%)", 0}, {640, 4, "V2", 0}}, true},
      // A variant the line no longer has (after a reload) is all models.
      {2, {{639, 4, "All models (average)", 0}, {640, 4, "All models (average)", 0}}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.shown);
    c.windows.clear();
    c.inst().shownvariant = k.shown;
    c.x().graphdisp(0, 0);
    const std::vector<textat> texts = textsof(c.window(0));
    ASSERT_GE(texts.size(), 6u);
    char head[200];
    std::snprintf(head, sizeof head, "Workstations 2    CycleT 1000    MaxPeak 1400    CostF %.4f    Nbr Variants 2",
                  dvalue(c.x().fitness));
    EXPECT_EQ(texts[0], (textat{5, 4, head, 0}));
    EXPECT_EQ(texts[1], (textat{6, 4, head, 0}));
    EXPECT_EQ(texts[2], (textat{570, 4, "Variants", 0}));
    EXPECT_EQ(texts[4], k.box[0]);
    EXPECT_EQ(texts[5], k.box[1]);
    bool variantcolumn = false;
    for (const drawcall& r : c.window(0).of(drawcall::rect))
      variantcolumn |= r.pencolour == 0x202080 && r.a == 15 + 25 && r.c == 15 + 25 + 8;
    EXPECT_EQ(variantcolumn, k.variantcolumn);
  }
}

// 17 stations make two rows of 190 pixels: the first row's baseline at
// 190, the second's top at 230 and its baseline at 380, the 17th station
// at the row's start.
TEST(MainChart, SeventeenStationsFillTwoRows)
{
  chartfixture c;
  ASSERT_TRUE(c.start(chainline(17)));
  ASSERT_EQ(c.x().k, 17);
  c.x().graphdisp(0, 0);
  const std::vector<drawcall> frames = rectswith(c.window(0), 0x0000FF, 0xB0B0FF, 5);
  ASSERT_EQ(frames.size(), 17u);
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(i);
    const drawcall& f = frames[static_cast<size_t>(i)];
    EXPECT_EQ(f.a, 15 + 50 * (i % 16));
    EXPECT_EQ(f.c, f.a + 25);
    EXPECT_EQ(f.d, i < 16 ? 190 : 380);
    // Every station has the same peak: the frame spans the whole bar.
    EXPECT_EQ(f.b, i < 16 ? 40 : 230);
  }
  std::vector<int32_t> rowtops;
  for (const drawcall& l : c.window(0).of(drawcall::line))
    if (l.pencolour == 0xB0B0FF)
      rowtops.push_back(l.b);
  EXPECT_EQ(rowtops, std::vector<int32_t>({40, 230}));
  // The chart is followed by the precedence graph, then window 0 again.
  EXPECT_FALSE(c.window(2).calls().empty());
  EXPECT_EQ(c.windows.current(), 0);
  EXPECT_EQ(grwindow.load(), 0);
}

// A station whose work crosses its maximum cycle time ends in the red
// overflow block and arrow; the operations after it are not drawn. A
// station filled exactly has no idle block.
TEST(MainChart, OverflowAndAFullStation)
{
  chartfixture c;
  testline line = chainline(4, 20, 24);
  line.stations.resize(2);
  ASSERT_TRUE(c.start(line));
  tavuindi& x = c.x();
  x.orderstations();
  uint16_t position = 0;
  while (position + 1 < x.k && x.groups[x.stationorder[position]].count < 2)
    ++position;
  const uint16_t first = x.stationorder[position];
  const group& station = x.groups[first];
  ASSERT_GE(station.count, 2);
  const int32_t x0 = 15 + 50 * position;
  const uint16_t s = chartstation(*x.infoof(first));
  const double opwork = opoperators[x.objects[station.first]] * x.durations[x.objects[station.first]];
  const double second = opoperators[x.objects[station.first + 1]] * x.durations[x.objects[station.first + 1]];
  x.cycletimes[s] = opwork + second / 2;
  x.graphdisp(0, 0);

  const chartscale scale = chartscaleof(x);
  const stationcolumn column = columnlayout(x, scale, position, -1);
  ASSERT_TRUE(column.overflow);
  ASSERT_EQ(column.segments.size(), 2u);
  const chartsegment& block = column.segments[1];
  EXPECT_EQ(block.top, pixel(column.baseline - column.cycleheight));
  EXPECT_EQ(block.bottom, column.segments[0].top);
  const std::vector<drawcall> red = rectswith(c.window(0), 0x0000FF, 0x0000FF);
  ASSERT_EQ(red.size(), 2u);
  EXPECT_EQ(std::vector<int32_t>({red[0].a, red[0].b, red[0].c, red[0].d}),
            std::vector<int32_t>({x0, block.top, x0 + 25, block.bottom}));
  EXPECT_EQ(std::vector<int32_t>({red[1].a, red[1].b, red[1].c, red[1].d}),
            std::vector<int32_t>({x0 + 10, block.top - 10, x0 + 15, block.top}));
  int arrow = 0, closers = 0;
  for (const drawcall& l : c.window(0).of(drawcall::line)) {
    arrow += l.pencolour == 0x0000FF && l.c == x0 + 12 && l.d == block.top - 10 && l.b == block.top - 22;
    closers += l.pencolour == 0x000000 && l.a == x0 && l.c == x0 + 25;
  }
  EXPECT_EQ(arrow, 13);
  EXPECT_EQ(closers, 1) << "one operation drawn below the block";

  // Exactly full: no idle block; a little room: one.
  for (double room : {0.0, 50.0}) {
    SCOPED_TRACE(room);
    c.windows.clear();
    x.cycletimes[s] = x.infoof(first)->stationtime() + room;
    x.graphdisp(0, 0);
    size_t idle = 0;
    for (const drawcall& r : rectswith(c.window(0), 0x007F00, 0x00B000))
      idle += r.a == x0;
    EXPECT_EQ(idle, room > 0.0 ? 1u : 0u);
  }
}

// Lines the chart must survive: no peak at all, a single station, 200
// stations (more rows than the 400 pixels hold), many variants.
TEST(MainChart, DegenerateLinesDrawInsideTheWindow)
{
  struct {
    const char* name;
    std::string line;
    bool zerolimits;
  } cases[] = {
      {"one station", chainline(1).text(), false},
      {"zero peak of the line", zeropeakline().text(), false},
      {"no limits in the tables", chainline(3).text(), true},
      {"200 stations", productlinetext(7, 220, 200), false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    chartfixture c;
    ASSERT_TRUE(c.start(k.line));
    if (k.zerolimits) {
      std::fill(std::begin(c.x().peaklimits), std::end(c.x().peaklimits), 0.0);
      std::fill(std::begin(c.x().cycletimes), std::end(c.x().cycletimes), 0.0);
    }
    c.x().graphdisp(0, 0);
    const chartscale scale = chartscaleof(c.x());
    EXPECT_GE(scale.barheight, 1);
    // The chart grows for the 200 stations.
    const int32_t height = grmainheight.load();
    EXPECT_EQ(height, c.x().k > 64 ? 20 + ((c.x().k - 1) / 16 + 1) * 95 : 400);
    for (const drawcall& d : c.window(0).drawings()) {
      EXPECT_TRUE(d.a >= 0 && d.a <= 800 && d.b >= 0 && d.b <= height) << d.what << " " << d.a << "," << d.b;
      if (d.what == drawcall::line || d.what == drawcall::rect) {
        EXPECT_TRUE(d.c >= 0 && d.c <= 800 && d.d >= 0 && d.d <= height) << d.what << " " << d.c << "," << d.d;
      }
    }
    if (k.zerolimits) {
      EXPECT_TRUE(rectswith(c.window(0), 0x0000FF, 0xB0B0FF, 5).empty()) << "no bars without limits";
    }
  }
}

// As many stations as the line files take, with the variant and the
// spread shown: every station's column and labels stand whole inside the
// chart and inside its own row, out of reach of the next row's labels (the
// load labels stand 15 pixels above a row's frames, the station labels 3
// pixels below them, 12 high). Up to 64 stations the rows share the 380
// pixels below the band; beyond, the chart grows by rows of 95 pixels.
TEST(MainChart, EveryStationsColumnAndLabelsStandWholeInTheChart)
{
  for (const int n : {40, 64, 65, 150, 256}) {
    SCOPED_TRACE(std::to_string(n) + " stations");
    chartfixture c;
    ASSERT_TRUE(c.start(chainline(n)));
    ASSERT_EQ(c.x().k, n);
    const int rows = (n - 1) / 16 + 1;
    const int rowheight = n <= 64 ? 380 / rows : 95;
    const int height = n <= 64 ? 400 : 20 + rows * 95;
    EXPECT_EQ(grmainheight.load(), height);
    c.inst().shownvariant = 0;
    c.inst().variantspread = 1;
    c.x().graphdisp(0, 0);
    for (const drawcall& d : c.window(0).drawings()) {
      EXPECT_TRUE(d.a >= 0 && d.a <= 800 && d.b >= 0 && d.b <= height) << d.what << " " << d.a << "," << d.b;
      if (d.what == drawcall::line || d.what == drawcall::rect) {
        EXPECT_TRUE(d.c >= 0 && d.c <= 800 && d.d >= 0 && d.d <= height) << d.what << " " << d.c << "," << d.d;
      }
    }
    const std::vector<drawcall> frames = rectswith(c.window(0), 0x0000FF, 0xB0B0FF, 5);
    ASSERT_EQ(frames.size(), static_cast<size_t>(n));
    const std::vector<drawcall> texts = c.window(0).of(drawcall::write);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      const drawcall& f = frames[static_cast<size_t>(i)];
      const int rowtop = 40 + (i / 16) * rowheight, baseline = rowtop + rowheight - 40;
      // The column with its station cycle line (10 pixels past it) inside
      // the chart, its frame inside the row.
      EXPECT_EQ(f.a, 15 + 50 * (i % 16));
      EXPECT_LE(f.c + 10, 800);
      EXPECT_GE(f.b, rowtop);
      EXPECT_EQ(f.d, baseline);
      // Its label below it, clear of the next row's load labels.
      const std::string label = std::to_string(i);
      const auto found = std::find_if(texts.begin(), texts.end(), [&](const drawcall& t) {
        return t.text == label && t.a >= f.a && t.a <= f.a + 9 && t.b == baseline + 3;
      });
      EXPECT_NE(found, texts.end());
      EXPECT_LE(baseline + 3 + 12, rowtop + rowheight - 15);
    }
  }
}

TEST(MainChart, AThousandVariantsDraw)
{
  testline line = chainline(3);
  std::string variants = "<VARIANTS TABLE>\n", members = "<OPERATION VARIANTS TABLE>\n";
  for (int v = 0; v < 1024; ++v)
    variants += std::to_string(v) + "\tV" + std::to_string(v) + "\t" + (v < 1000 ? "0.1" : "0") + "\t0\t0\t0\n";
  for (int o = 0; o < 3; ++o) {
    members += std::to_string(o);
    for (int v = 0; v < 1024; ++v)
      members += (v + o) % 3 != 0 ? "\t1" : "\t0";
    members += "\n";
  }
  line.extra = variants + "</VARIANTS TABLE>\n" + members + "</OPERATION VARIANTS TABLE>\n";
  chartfixture c;
  ASSERT_TRUE(c.start(line));
  ASSERT_EQ(orgfile->nvariants, 1024);
  for (int32_t shown : {-1, 0, 1023}) {
    SCOPED_TRACE(shown);
    c.windows.clear();
    c.inst().shownvariant = shown;
    c.x().graphdisp(0, 0);
    const std::vector<std::string> texts = c.window(0).texts();
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts[4], shown < 0 ? "All models (average)" : "V" + std::to_string(shown) + (shown < 1000 ? "  (0.1%)" : "  (0.0%)"));
    EXPECT_EQ(rectswith(c.window(0), 0x202080, orgfile->varcolors[std::max(shown, 0)]).empty(), shown < 0);
    EXPECT_FALSE(c.window(2).drawings().empty());
  }
}

// On seeded solutions of generated lines: every column's segments are
// contiguous from its baseline, every primitive of window 0 lies inside
// it, and the segments of the layout are the ones drawn: each is a
// rectangle from the column's left edge closed by a black line at its top
// and a white one below, and no other black line crosses the column.
TEST(MainChart, TheLayoutIsWhatIsDrawn)
{
  std::mt19937 rng(20261216);
  int drawn = 0;
  for (int round = 0; round < 16; ++round) {
    const uint32_t seed = rng();
    const int stations = 1 + static_cast<int>(rng() % 40);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(stations) + " stations");
    chartfixture c;
    // Some generated lines are not yet placed by the decoder: those are
    // another matter than their drawing.
    std::string failure;
    if (!c.trystart(productlinetext(seed, stations * 3, stations), failure))
      continue;
    ++drawn;
    tavuindi& x = c.x();
    c.inst().shownvariant = -1;
    x.graphdisp(0, 0);
    const recordingdc& w0 = c.window(0);
    for (const drawcall& d : w0.drawings()) {
      ASSERT_TRUE(d.a >= 0 && d.a <= 800 && d.b >= 0 && d.b <= 400) << d.what;
      if (d.what == drawcall::line || d.what == drawcall::rect) {
        ASSERT_TRUE(d.c >= 0 && d.c <= 800 && d.d >= 0 && d.d <= 400) << d.what;
      }
    }
    const chartscale scale = chartscaleof(x);
    ASSERT_EQ(scale.stations, x.k);
    for (uint16_t i = 0; i < scale.stations; ++i) {
      SCOPED_TRACE(i);
      const stationcolumn col = columnlayout(x, scale, i, -1);
      ASSERT_TRUE(col.scaled);
      int32_t below = col.baseline;
      for (const chartsegment& s : col.segments) {
        EXPECT_EQ(s.bottom, below);
        EXPECT_LE(s.top, s.bottom);
        below = s.top;
      }
      std::vector<int32_t> closed, expected;
      for (size_t j = 0; j < col.segments.size(); ++j)
        if (!(col.overflow && j + 1 == col.segments.size()))
          expected.push_back(col.segments[j].top);
      const std::vector<drawcall>& calls = w0.calls();
      for (size_t k = 0; k + 1 < calls.size(); ++k) {
        const drawcall& l = calls[k];
        if (l.what != drawcall::line || l.pencolour != 0x000000 || l.a != col.x0 || l.c != col.x0 + 25 ||
            l.b < col.rowtop || l.b > col.baseline)
          continue;
        closed.push_back(l.b);
      }
      EXPECT_EQ(closed, expected);
      for (size_t j = 0; j < expected.size(); ++j) {
        const chartsegment& s = col.segments[j];
        bool rect = false, white = false;
        for (const drawcall& d : calls) {
          rect |= d.what == drawcall::rect && d.a == col.x0 && d.b == s.top && d.d == s.bottom;
          white |= d.what == drawcall::line && d.pencolour == 0xFFFFFF && d.a == col.x0 && d.b == s.top + 1 &&
                   d.c == col.x0 + 25;
        }
        EXPECT_TRUE(rect && white) << "segment " << j;
      }
    }
  }
  EXPECT_GE(drawn, 8);
}

} // namespace

// On a line of 40 stations (three rows) whose work exceeds the stations'
// cycle time, the red overflow arrow of every overloaded station keeps
// clear of its load label: no point of an arrow's lines lies on the
// glyphs of a label (7 pixels a character, one more for the bold pass,
// 13 high).
TEST(MainChart, NoOverflowArrowCrossesALoadLabel)
{
  chartfixture c;
  ASSERT_TRUE(c.start(generatedline(200, 40)));
  recordingdc& w0 = c.window(0);
  w0.charwidth = 7;
  c.inst().shownvariant = -1;
  c.x().graphdisp(0, 0);
  ASSERT_EQ(c.x().k, 40);

  struct box {
    int32_t left, top, right, bottom;
  };
  std::vector<box> labels;
  for (const drawcall& t : w0.of(drawcall::write))
    if ((t.text.rfind("+0.", 0) == 0 || t.text.rfind("- 0.", 0) == 0) && t.b > 20)
      labels.push_back({t.a, t.b, t.a + w0.charwidth * static_cast<int32_t>(t.text.size()) + 1, t.b + 13});
  // An arrow head: the red lines that meet at its tip.
  std::map<std::pair<int32_t, int32_t>, std::vector<drawcall>> tips;
  for (const drawcall& l : w0.of(drawcall::line))
    if (l.pencolour == 0x0000FF)
      tips[{l.c, l.d}].push_back(l);
  int arrows = 0, crossings = 0;
  for (const auto& [tip, lines] : tips) {
    if (lines.size() < 5)
      continue;
    ++arrows;
    for (const drawcall& l : lines) {
      const int32_t steps = std::max(std::abs(l.c - l.a), std::abs(l.d - l.b));
      for (int32_t s = 0; s < steps; ++s) {
        const int32_t px = l.a + (l.c - l.a) * s / steps, py = l.b + (l.d - l.b) * s / steps;
        for (const box& b : labels)
          crossings += px >= b.left && px < b.right && py >= b.top && py < b.bottom ? 1 : 0;
      }
    }
  }
  EXPECT_GE(arrows, 5) << "the line overloads stations";
  EXPECT_GE(labels.size(), 20u);
  EXPECT_EQ(crossings, 0);
}
