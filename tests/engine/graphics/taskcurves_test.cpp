// The progress strip charts on a recording surface of window 3: their
// geometry, the scales and the ring, and what a drawing shows.
#include "engine/graphics/taskcurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/graphics/taskcurvespeer.h"
#include "tests/support/recordingdc.h"

namespace {

constexpr uint32_t curvecolours[3] = {0x00F000, 0xD0A040, 0x0000F0};
constexpr uint32_t legendcolours[3] = {0x006000, 0x404000, 0x000060};
constexpr uint32_t framecolour = 0x606060;
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct curvesegment {
  int32_t x1, y1, x2, y2;
  bool operator==(const curvesegment&) const = default;
};

void PrintTo(const curvesegment& l, std::ostream* out)
{
  *out << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ")";
}

std::vector<curvesegment> lineswith(const recordingdc& dc, uint32_t pen)
{
  std::vector<curvesegment> found;
  for (const drawcall& c : dc.of(drawcall::line))
    if (c.pencolour == pen)
      found.push_back({c.a, c.b, c.c, c.d});
  return found;
}

// Charts at (0, 0) of window 3 on a recording surface.
class Curves : public testing::Test {
protected:
  static TaskCurves chart(int32_t curves, int32_t width, int32_t height, bool fixedtop = false,
                          bool fixedbottom = false, const std::string& unit = "", bool perscale = false)
  {
    return TaskCurves(curves, width, height, 3, 0, 0, 0xC00000, "Chart", fixedtop, fixedbottom, unit, perscale);
  }
  recordingdc& dc() { return windows.window(3); }
  // Draws the chart on a clean recording.
  void draw(TaskCurves& c)
  {
    windows.clear();
    c.drawtaskcurves();
  }
  // The grid: the lines in the frame's colour other than the frame's own
  // four, for a chart `width` x `height`.
  std::vector<curvesegment> gridof(int32_t width, int32_t height, int32_t labelwidth)
  {
    const int32_t l = labelwidth - 2, r = width - 18, t = 38, b = height - 18;
    const std::vector<curvesegment> frame = {{l, t, r, t}, {r, t, r, b}, {r, b, l, b}, {l, b, l, t}};
    std::vector<curvesegment> grid;
    for (const curvesegment& k : lineswith(dc(), framecolour))
      if (std::find(frame.begin(), frame.end(), k) == frame.end())
        grid.push_back(k);
    return grid;
  }
  // The x of the leftmost vertical grid line; -1 without one.
  int32_t firstvertical(int32_t width, int32_t height, int32_t labelwidth)
  {
    int32_t first = -1;
    for (const curvesegment& k : gridof(width, height, labelwidth))
      if (k.x1 == k.x2 && (first < 0 || k.x1 < first))
        first = k.x1;
    return first;
  }
  // The texts written on the label's row.
  std::vector<drawcall> labels(int32_t legendbottom)
  {
    std::vector<drawcall> found;
    for (const drawcall& c : dc().of(drawcall::write))
      if (c.b == legendbottom + 4)
        found.push_back(c);
    return found;
  }

  recordingwindows windows{false};
};

TEST_F(Curves, GeometryFollowsTheSize)
{
  struct {
    const char* name;
    int32_t curves, width, height;
    int32_t labelwidth, capacity, segments;
    float gridstep, slotwidth;
    bool grid;
  } cases[] = {
      {"400 x 100, one curve", 1, 400, 100, 100, 142, 8, 44.0f / 7, 14.0f, true},
      {"400 x 100, three curves", 3, 400, 100, 100, 3 * 142, 8, 44.0f / 7, 14.0f / 3, true},
      {"200 x 150", 2, 200, 150, 140, 2 * 22, 24, 94.0f / 7, 27.0f, true},
      // Too narrow for its label column: the ring still keeps one set.
      {"117 x 100", 2, 117, 100, 100, 2, 8, 44.0f / 7, 7.0f, true},
      {"100 x 100", 2, 100, 100, 100, 2, 8, 44.0f / 7, 7.0f, true},
      // Too low for a grid step of a pixel: no grid, and a drawing that
      // ends (the step would be 4/7 truncated to 0, 0, and below 0).
      {"400 x 60", 1, 400, 60, 60, 162, -5, 4.0f / 7, -26.0f, false},
      {"400 x 56", 1, 400, 56, 56, 164, -6, 0.0f, -30.0f, false},
      {"400 x 30", 1, 400, 30, 30, 177, -15, -26.0f / 7, -56.0f, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TaskCurves c = chart(k.curves, k.width, k.height);
    const taskcurvespeer peer(c);
    EXPECT_EQ(peer.labelwidth(), k.labelwidth);
    EXPECT_EQ(peer.capacity(), k.capacity);
    EXPECT_EQ(static_cast<int32_t>(peer.ring().size()), k.capacity);
    EXPECT_EQ(peer.segments(), k.segments);
    EXPECT_FLOAT_EQ(peer.gridstep(), k.gridstep);
    EXPECT_FLOAT_EQ(peer.slotwidth(), k.slotwidth);

    float first[3] = {5, 6, 7}, second[3] = {3, 4, 5};
    c.addtaskcurvessample(first);
    c.addtaskcurvessample(second);
    for (int32_t i = 0; i < k.curves; ++i)
      EXPECT_EQ(peer.latest(i), second[i]) << "curve " << i;
    draw(c);
    const std::vector<curvesegment> grid = gridof(k.width, k.height, k.labelwidth);
    EXPECT_EQ(!grid.empty(), k.grid);
    // The drawing went on past the grid to the curves.
    EXPECT_EQ(!lineswith(dc(), curvecolours[0]).empty(), k.width - k.labelwidth > 20);
  }
}

// A chart drawn at (200, 150) is the one drawn at (0, 0) moved by that
// much, call for call; its frame, panels, screens and title bar lie at the
// chart's own edges.
TEST_F(Curves, TheChartIsDrawnWhereItIsPlaced)
{
  TaskCurves home(2, 200, 150, 3, 0, 0, 0xE0, "Balance", false, false, " %", true);
  TaskCurves moved(2, 200, 150, 3, 200, 150, 0xE0, "Balance", false, false, " %", true);
  for (float s : {3.0f, 8.0f, 5.0f}) {
    float a[2] = {s, 10 - s}, b[2] = {s, 10 - s};
    home.addtaskcurvessample(a);
    moved.addtaskcurvessample(b);
  }
  draw(home);
  const std::vector<drawcall> at0 = dc().drawings();
  draw(moved);
  const std::vector<drawcall> shifted = dc().drawings();
  ASSERT_EQ(shifted.size(), at0.size());
  for (size_t i = 0; i < at0.size(); ++i) {
    SCOPED_TRACE(i);
    const drawcall &p = at0[i], &q = shifted[i];
    ASSERT_EQ(q.what, p.what);
    EXPECT_EQ(q.text, p.text);
    EXPECT_EQ(q.pencolour, p.pencolour);
    EXPECT_EQ(q.brushcolour, p.brushcolour);
    EXPECT_EQ(q.a, p.a + 200);
    EXPECT_EQ(q.b, p.b + 150);
    if (p.what != drawcall::write) {
      EXPECT_EQ(q.c, p.c + 200);
      EXPECT_EQ(q.d, p.d + 150);
    }
  }

  struct box {
    int32_t l, t, r, b;
    uint32_t pen, brush;
    bool operator==(const box&) const = default;
  };
  std::vector<box> boxes;
  for (const drawcall& r : dc().of(drawcall::rect))
    boxes.push_back({r.a, r.b, r.c, r.d, r.pencolour, r.brushcolour});
  ASSERT_GE(boxes.size(), 6u);
  const std::vector<box> frame = {
      {200, 150, 400, 300, 0xA0A0A0, 0xC0C0C0}, // background
      {203, 173, 317, 297, 0x303030, 0xC0C0C0}, // legend panel, label column 140
      {323, 173, 397, 297, 0x303030, 0xC0C0C0}, // plot panel
      {213, 183, 307, 287, 0x000000, 0x000000}, // screens
      {333, 183, 387, 287, 0x000000, 0x000000},
      {200, 150, 400, 170, 0x000000, 0xE0},     // title bar
  };
  EXPECT_EQ(std::vector<box>(boxes.begin(), boxes.begin() + 6), frame);
}

TEST_F(Curves, AFixedTopClipsTheCallersValue)
{
  TaskCurves c = chart(1, 400, 100, true, false);
  float values[1] = {250.0f};
  c.addtaskcurvessample(values);
  EXPECT_EQ(values[0], 200.0f);
  EXPECT_EQ(taskcurvespeer(c).latest(0), 200.0f);
  EXPECT_EQ(taskcurvespeer(c).top(0), 200.0f);
}

// Over a seeded stream of samples, some far out and some not finite, the
// scales follow the running extremes (from their starting values), a fixed
// scale stays, and no scale ever narrows.
TEST_F(Curves, ScalesOnlyWiden)
{
  struct {
    const char* name;
    bool perscale, fixedtop, fixedbottom;
  } cases[] = {
      {"shared", false, false, false},
      {"shared, fixed top", false, true, false},
      {"shared, fixed bottom", false, false, true},
      {"shared, both fixed", false, true, true},
      {"per curve", true, false, false},
      {"per curve, fixed bottom", true, false, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TaskCurves c = chart(3, 400, 100, k.fixedtop, k.fixedbottom, "", k.perscale);
    const taskcurvespeer peer(c);
    const int scales = k.perscale ? 3 : 1;
    std::vector<float> top(3), bottom(3);
    for (int s = 0; s < scales; ++s) {
      top[s] = k.perscale ? 0.001f : k.fixedtop ? 200.0f : 0.0f;
      bottom[s] = k.perscale || k.fixedbottom ? 0.0f : 268435456.0f;
      EXPECT_EQ(peer.top(s), top[s]);
      EXPECT_EQ(peer.bottom(s), bottom[s]);
    }
    std::mt19937 random(20240611u);
    std::normal_distribution<float> usual(100.0f, 150.0f);
    std::uniform_int_distribution<int> kind(0, 19);
    for (int step = 0; step < 600; ++step) {
      SCOPED_TRACE(step);
      float values[3], sent[3];
      for (float& v : values) {
        const int what = kind(random);
        v = what == 0 ? nan : what == 1 ? -inf : what == 2 ? inf : what == 3 ? usual(random) * 1e6f : usual(random);
      }
      std::copy(values, values + 3, sent);
      const std::vector<float> lasttop = top, lastbottom = bottom;
      c.addtaskcurvessample(values);
      for (int i = 0; i < 3; ++i) {
        const int s = k.perscale ? i : 0;
        if (!std::isfinite(sent[i])) {
          EXPECT_EQ(peer.latest(i), TaskCurves::novalue);
          continue;
        }
        const float kept = k.fixedtop ? std::min(sent[i], top[s]) : sent[i];
        EXPECT_EQ(values[i], kept);
        EXPECT_EQ(peer.latest(i), kept);
        if (!k.fixedtop)
          top[s] = std::max(top[s], kept);
        if (!k.fixedbottom)
          bottom[s] = std::min(bottom[s], kept);
      }
      for (int s = 0; s < scales; ++s) {
        ASSERT_EQ(peer.top(s), top[s]) << "scale " << s;
        ASSERT_EQ(peer.bottom(s), bottom[s]) << "scale " << s;
        ASSERT_GE(top[s], lasttop[s]);
        ASSERT_LE(bottom[s], lastbottom[s]);
      }
    }
  }
}

// Before the first sample set: the legend but no value bar, no label and
// no curve, whatever the scales (a top scale above 0 must not draw the
// empty ring's marks as full bars).
// A title wider than its bar (the recording's 6 pixels a byte) loses whole
// words from its end, with "..." after the last one kept; one that fits
// stands whole.
TEST_F(Curves, ATitleTooWideForItsBarLosesWholeWords)
{
  const std::string title = "Max Lead v Cycle / Avg Over / Min Lead v Cycle";
  struct {
    int32_t width;
    std::string shown;
  } cases[] = {
      {400, title},
      {200, "Max Lead v Cycle / Avg Over..."},
      {100, "Max Lead v..."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.width);
    TaskCurves c(3, k.width, 100, 3, 0, 0, 0xD0D0, title, false, false, " %", false);
    draw(c);
    // The outlined title's white text at (5, 4).
    std::vector<std::string> shown;
    for (const drawcall& t : dc().of(drawcall::write))
      if (t.b == 4 && t.pencolour == 0xFFFFFF)
        shown.push_back(t.text);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], k.shown);
    EXPECT_LE(static_cast<int32_t>(shown[0].size()) * 6, k.width - 12);
  }
}

TEST_F(Curves, NothingIsPlottedBeforeTheFirstSample)
{
  struct {
    const char* name;
    bool fixedtop, perscale;
  } cases[] = {{"top scale 0", false, false}, {"fixed top 200", true, false}, {"per curve top 0.001", false, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TaskCurves c = chart(3, 400, 100, k.fixedtop, false, " %", k.perscale);
    draw(c);
    for (const drawcall& call : dc().drawings())
      for (uint32_t colour : curvecolours)
        ASSERT_NE(call.pencolour, colour) << "drawn in the curve colour";
    EXPECT_TRUE(labels(taskcurvespeer(c).legendbottom()).empty());
    for (int i = 0; i < 3; ++i) {
      size_t legend = 0;
      for (const drawcall& r : dc().of(drawcall::rect))
        legend += r.brushcolour == legendcolours[i] ? 1 : 0;
      EXPECT_EQ(legend, 2u * 8u) << "curve " << i;
    }
    EXPECT_FALSE(gridof(400, 100, 100).empty());
  }
}

// The vertical grid lines scroll two pixels left with every sample set,
// modulo the step of 6 pixels (44/7 truncated).
TEST_F(Curves, TheGridScrollsTwoPixelsASample)
{
  TaskCurves c = chart(1, 400, 100);
  draw(c);
  int32_t x = firstvertical(400, 100, 100);
  EXPECT_EQ(x, 106); // 44/7 + 98 + 2, truncated
  for (int s = 1; s <= 8; ++s) {
    SCOPED_TRACE(s);
    float v[1] = {static_cast<float>(s)};
    c.addtaskcurvessample(v);
    draw(c);
    const int32_t next = firstvertical(400, 100, 100);
    EXPECT_EQ(((x - next) % 6 + 6) % 6, 2) << x << " then " << next;
    x = next;
  }
}

TEST_F(Curves, TheLabelShowsTheLatestValueOfItsCurve)
{
  // Label at x = 3 x 14/3 / 2 + 33 - 15 and y = 67 + 4 of a 400 x 100 chart.
  struct {
    const char* name;
    std::string unit;
    int8_t labelcurve;
    std::string text;
    uint32_t colour;
  } cases[] = {
      {"middle curve with a unit", " %", -1, "12.35 %", curvecolours[1]},
      {"middle curve without a unit", "", -1, "12.346", curvecolours[1]},
      {"chosen curve with a unit", " %", 0, "1.5 %", curvecolours[0]},
      {"chosen curve without a unit", "", 2, "7.250", curvecolours[2]},
      {"a curve the chart lacks", " %", 5, "12.35 %", curvecolours[1]},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TaskCurves c = chart(3, 400, 100, false, false, k.unit);
    c.labelcurve = k.labelcurve;
    float old[3] = {9, 9, 9}, values[3] = {1.5f, 12.3456f, 7.25f};
    c.addtaskcurvessample(old);
    c.addtaskcurvessample(values);
    draw(c);
    const std::vector<drawcall> label = labels(67);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].text, k.text);
    EXPECT_EQ(label[0].a, 25);
    EXPECT_EQ(label[0].pencolour, k.colour);
  }

  // A ring of 7 sets that has just wrapped to its start still shows the
  // newest value.
  TaskCurves c = chart(1, 130, 100);
  ASSERT_EQ(taskcurvespeer(c).capacity(), 7);
  for (int s = 1; s <= 7; ++s) {
    float v[1] = {static_cast<float>(s)};
    c.addtaskcurvessample(v);
  }
  draw(c);
  const std::vector<drawcall> label = labels(67);
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(label[0].text, "7.000");
}

// One sample makes the shared top and bottom scales equal: no curve, but
// the legend, the value bar and the label; a second value opens the scale.
TEST_F(Curves, EqualSharedScalesDrawNoCurve)
{
  TaskCurves c = chart(1, 400, 100);
  float v[1] = {42.0f};
  c.addtaskcurvessample(v);
  draw(c);
  EXPECT_TRUE(lineswith(dc(), curvecolours[0]).empty());
  ASSERT_EQ(labels(67).size(), 1u);
  EXPECT_EQ(labels(67)[0].text, "42.000");
  size_t legend = 0, valuebar = 0;
  for (const drawcall& r : dc().of(drawcall::rect)) {
    legend += r.brushcolour == legendcolours[0] ? 1 : 0;
    valuebar += r.brushcolour == curvecolours[0] ? 1 : 0;
  }
  EXPECT_EQ(legend, 16u);
  EXPECT_EQ(valuebar, 16u);

  v[0] = 21.0f;
  c.addtaskcurvessample(v);
  draw(c);
  EXPECT_FALSE(lineswith(dc(), curvecolours[0]).empty());
}

// The curve runs a point every 2 pixels from x = 102 and ends with the
// newest sample set at the last point, x = 380, its piece reaching the
// plot's right edge at 382. The plot of 44 pixels maps 0 (the fixed
// bottom) to y = 82 and the top 20 to y = 38; a set without a value keeps
// the previous height.
TEST_F(Curves, TheNewestSampleEndsTheCurve)
{
  TaskCurves c = chart(1, 400, 100, false, true);
  for (float s : {10.0f, nan, 20.0f}) {
    float v[1] = {s};
    c.addtaskcurvessample(v);
  }
  draw(c);
  const std::vector<curvesegment> pieces = {{376, 60, 378, 60}, {380, 60, 382, 38}};
  EXPECT_EQ(lineswith(dc(), curvecolours[0]), pieces);

  // Once the ring is full: one piece a point, 140 of them, from the
  // oldest set shown to the newest.
  for (int s = 0; s < 200; ++s) {
    float v[1] = {s % 2 == 0 ? 0.0f : 20.0f};
    c.addtaskcurvessample(v);
  }
  draw(c);
  const std::vector<curvesegment> curve = lineswith(dc(), curvecolours[0]);
  ASSERT_EQ(curve.size(), 140u);
  for (size_t p = 0; p < curve.size(); ++p) {
    SCOPED_TRACE(p);
    const int32_t x = 102 + 2 * static_cast<int32_t>(p);
    // Sample 199 (20) is the newest, at the last point: the heights
    // alternate back from there.
    const int32_t y = (139 - p) % 2 == 0 ? 38 : 82;
    const int32_t before = p == 0 ? y : (y == 38 ? 82 : 38);
    EXPECT_EQ(curve[p], (curvesegment{x, before, x + 2, y}));
  }
}

} // namespace
