// The drawing primitives on a recording surface: pen and brush
// selections, the helpers of the charts, and the clipping to the window.
#include "engine/graphics/grprimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/api/callbacks.h"
#include "engine/api/grcontext.h"
#include "tests/support/recordingdc.h"

namespace {

// Checks the drawing primitives by calling them and comparing what a recording surface received
// with exact coordinates and colours. Each test starts from a fresh selection of window 0 with an
// empty record, then reads the calls back by kind, or as drawings, which leave out pen selections.
// The pen and brush state is global to the primitives, so the order of calls within a test
// matters: a later count includes the calls recorded before it.
struct line {
  int32_t x1, y1, x2, y2;
  uint32_t colour;
  bool operator==(const line&) const = default;
};

// Keeps the order of recording and takes the pen colour in force at each line, so comparing two
// lists also checks which line was painted over which.
std::vector<line> linesof(const recordingdc& dc)
{
  std::vector<line> found;
  for (const drawcall& c : dc.of(drawcall::line))
    found.push_back({c.a, c.b, c.c, c.d, c.pencolour});
  return found;
}

// A fresh selection of window 0 on a recording surface.
class Primitives : public testing::Test {
protected:
  // The selection makes the primitives forget the pen they had set, which a test before may have
  // left behind. The record is emptied second, so whatever selecting records does not enter a
  // test's counts.
  void SetUp() override
  {
    selectgrwindow(0);
    windows.clear();
  }
  recordingdc& dc() { return windows.window(0); }

  recordingwindows windows{false};
};

TEST_F(Primitives, BevelFrameNeedsFourPixelsOfHeight)
{
  // A height of 23 - 20 = 3 draws nothing, and 4 is the least that does. The frame is then inset:
  // left 10 + 1, top 20 + 1, right 30 - 2, bottom 24 - 2. The dark left and bottom lines come
  // first, so the light top line covers the corner they share at 11, 21.
  bevelframe(10, 20, 30, 23);
  EXPECT_TRUE(dc().drawings().empty());
  bevelframe(10, 20, 30, 24);
  const std::vector<line> expected = {
      {11, 21, 11, 23, 0x808080}, {11, 22, 28, 22, 0x808080}, {11, 21, 28, 21, 0xE0E0E0}, {28, 21, 28, 22, 0xE0E0E0}};
  EXPECT_EQ(linesof(dc()), expected);
}

TEST_F(Primitives, APenIsSetOnlyForANewColourOrANewWindow)
{
  usepen(0x123456);
  usepen(0x123456);
  EXPECT_EQ(dc().of(drawcall::pen).size(), 1u);
  EXPECT_EQ(grpencolor.load(), 0x123456u);
  usepen(0x654321);
  EXPECT_EQ(dc().of(drawcall::pen).size(), 2u);
  // A window selection may lend another surface: the same colour again
  // sets a pen on it.
  selectgrwindow(0);
  EXPECT_EQ(grpencolor.load(), nopencolor);
  usepen(0x654321);
  EXPECT_EQ(dc().of(drawcall::pen).size(), 3u);
  // A colour is its low 24 bits: the no-pen mark as a colour is black, and
  // a high byte makes no second pen.
  selectgrwindow(0);
  // Three pens are recorded so far. The first call must set a fourth although its argument equals
  // the mark for no known pen; the second is black too once its high byte is dropped, so the count
  // stays at 4.
  usepen(nopencolor);
  usepen(0x02000000);
  const std::vector<drawcall> pens = dc().of(drawcall::pen);
  ASSERT_EQ(pens.size(), 4u);
  EXPECT_EQ(pens.back().colour, 0x000000u);
}

TEST_F(Primitives, BrushCodesFrom15OnKeepTheBrushBefore)
{
  // The colour is the same throughout, yet each code must reach the surface as a brush selection
  // of its own.
  for (int32_t code = 0; code < 15; ++code)
    usebrush(0x0000FF, code);
  const std::vector<drawcall> brushes = dc().of(drawcall::brush);
  ASSERT_EQ(brushes.size(), 15u);
  for (int32_t code = 0; code < 15; ++code)
    EXPECT_EQ(brushes[static_cast<size_t>(code)].code, code);

  usebrush(0x00FF00, brushsolid);
  // The request is noted in the global style and colour but selects nothing on the surface: the
  // count stays at 15 + 1. The next rectangle is therefore filled with the green brush, and
  // drawing it puts the style back to solid.
  usebrush(0xFF0000, 16);
  EXPECT_EQ(dc().of(drawcall::brush).size(), 16u);
  EXPECT_EQ(grbrushstyle, 16);
  EXPECT_EQ(grbrushcolor, 0xFF0000u);
  drawrect(1, 2, 3, 4);
  const drawcall rect = dc().of(drawcall::rect).back();
  EXPECT_EQ(rect.brushcolour, 0x00FF00u) << "the brush selected before the request";
  EXPECT_EQ(grbrushstyle, brushsolid);
}

TEST_F(Primitives, OutlinedTextHasItsHaloFirst)
{
  struct {
    bool flag;
    uint32_t halo, text;
  } cases[] = {{false, 0x404040, 0xFFFFFF}, {true, 0x00AFDF, 0x000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    windows.clear();
    outlinedtext(50, 60, "7", c.flag);
    const std::vector<drawcall> texts = dc().of(drawcall::write);
    ASSERT_EQ(texts.size(), 8u);
    // The text is written 3 pixels above the given y, twice and one pixel apart for a bold look: x
    // 50 and 51 at y 57. The six halo copies surround that pair and must come first, or they would
    // cover the text.
    const int32_t at[8][2] = {{49, 57}, {52, 57}, {50, 58}, {50, 56}, {51, 58}, {51, 56}, {50, 57}, {51, 57}};
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(texts[i].a, at[i][0]);
      EXPECT_EQ(texts[i].b, at[i][1]);
      EXPECT_EQ(texts[i].pencolour, i < 6 ? c.halo : c.text);
      EXPECT_EQ(texts[i].text, "7");
    }
  }
}

// Window 0 is 800 x 400: what lies partly outside is cut to it, what lies
// wholly outside is left out.
TEST_F(Primitives, EveryPrimitiveIsClippedToTheWindow)
{
  // The meaning of a to d follows the kind: two corners for lines and rectangles, centre and
  // radius for circles, the start point for texts. A circle that crosses the edge arrives with its
  // whole box, 5 - 20 = -15 to 5 + 20 = 25, and is not cut. An inverted rectangle keeps the order
  // of its corners. A rectangle that only touches the edge is left out.
  struct {
    const char* name;
    drawcall::kind what;
    int32_t a, b, c, d;
    bool drawn;
    int32_t ea, eb, ec, ed; ///< what the surface receives
  } cases[] = {
      {"line inside", drawcall::line, 1, 2, 799, 2, true, 1, 2, 799, 2},
      {"line to the edge", drawcall::line, 0, 0, 800, 400, true, 0, 0, 800, 400},
      {"line across", drawcall::line, -100, 50, 900, 50, true, 0, 50, 800, 50},
      {"line beyond", drawcall::line, -100, -5, 900, -5, false, 0, 0, 0, 0},
      {"line from far away", drawcall::line, -1048576, 200, 400, 200, true, 0, 200, 400, 200},
      {"rect inside", drawcall::rect, 10, 10, 20, 20, true, 10, 10, 20, 20},
      {"rect across", drawcall::rect, -5, 390, 805, 410, true, 0, 390, 800, 400},
      {"rect inverted across", drawcall::rect, 805, 410, 790, 390, true, 800, 400, 790, 390},
      {"rect left of it", drawcall::rect, -20, 10, 0, 20, false, 0, 0, 0, 0},
      {"rect below it", drawcall::rect, 10, 400, 20, 420, false, 0, 0, 0, 0},
      {"circle across", drawcall::ellipse, 5, 5, 20, 0, true, -15, -15, 25, 25},
      {"circle outside", drawcall::ellipse, 900, 5, 20, 0, false, 0, 0, 0, 0},
      {"text inside", drawcall::write, 799, 399, 0, 0, true, 799, 399, 0, 0},
      {"text right of it", drawcall::write, 800, 10, 0, 0, false, 0, 0, 0, 0},
      {"text above it", drawcall::write, 10, -1, 0, 0, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    windows.clear();
    switch (c.what) {
    case drawcall::line: drawline(c.a, c.b, c.c, c.d); break;
    case drawcall::rect: drawrect(c.a, c.b, c.c, c.d); break;
    case drawcall::ellipse: drawcircle(c.a, c.b, c.c); break;
    default: drawtext(c.a, c.b, "x"); break;
    }
    const std::vector<drawcall> drawn = dc().drawings();
    // The size is asserted, not just expected, because the checks below read the first element.
    ASSERT_EQ(drawn.size(), c.drawn ? 1u : 0u);
    if (!c.drawn)
      continue;
    EXPECT_EQ(drawn[0].what, c.what);
    EXPECT_EQ(drawn[0].a, c.ea);
    EXPECT_EQ(drawn[0].b, c.eb);
    // A text has only a start point, so the other two coordinates are not compared.
    if (c.what != drawcall::write) {
      EXPECT_EQ(drawn[0].c, c.ec);
      EXPECT_EQ(drawn[0].d, c.ed);
    }
  }
}

TEST_F(Primitives, FloatingPointCoordinatesSaturate)
{
  // Fractions are cut towards zero, so -2.7 gives -2 and not -3. Values out of range, infinities
  // included, stop at 1048576 either way, and a NaN becomes 0.
  EXPECT_EQ(pixel(12.9), 12);
  EXPECT_EQ(pixel(-2.7), -2);
  EXPECT_EQ(pixel(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(pixel(1e300), 1 << 20);
  EXPECT_EQ(pixel(-std::numeric_limits<double>::infinity()), -(1 << 20));
}

TEST_F(Primitives, WithoutASurfaceNothingIsDrawnAndNoPenIsKnown)
{
  // With the surface taken away, a requested pen must not be remembered as set. Otherwise the same
  // colour asked for after the surface returns would be skipped as already selected.
  pushgrenv(nullptr);
  usepen(0x00FF00);
  drawline(1, 1, 5, 5);
  drawrect(1, 1, 5, 5);
  drawtext(1, 1, "x");
  EXPECT_EQ(grpencolor.load(), nopencolor);
  EXPECT_EQ(hostcall(getstringwidthfunc)(0, "Workstations"), 0);
  // Lent again, the surface gets the pen and measures texts.
  pushgrenv(dc().dc());
  usepen(0x00FF00);
  EXPECT_EQ(dc().of(drawcall::pen).size(), 1u);
  // What was requested without a surface is lost, not kept and drawn later.
  EXPECT_TRUE(dc().drawings().empty());
  EXPECT_EQ(hostcall(getstringwidthfunc)(0, "Workstations"), 12 * dc().charwidth);
  EXPECT_EQ(hostcall(getstringwidthfunc)(0, nullptr), 0);
}

TEST_F(Primitives, WindowsHaveTheChartsSizes)
{
  struct {
    int32_t window, width, height;
  } cases[] = {{0, 800, 400}, {1, 400, 600}, {2, 400, 600}, {3, 400, 300}, {4, 32767, 32767}};
  for (const auto& c : cases) {
    // Reset for each window, so a size left from the one before cannot pass. Window 4, past the
    // four charts, gets 32767 both ways.
    int32_t width = 0, height = 0;
    grwindowextent(c.window, width, height);
    EXPECT_EQ(width, c.width) << c.window;
    EXPECT_EQ(height, c.height) << c.window;
  }
}

} // namespace
