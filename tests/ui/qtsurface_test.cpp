// The pixel rules of the engine's drawing surface on an image.
#include "ui/graphs/qtsurface.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "tests/ui/qtapp.h"

namespace {

// The alpha byte is set because QImage::pixel returns opaque values for Format_RGB32.
constexpr QRgb white = 0xFFFFFFFF;

// A white image of w x h and a surface on it.
struct canvas {
  // The order of these members matters: the surface takes the image's address, dc comes from the
  // surface and ops from dc, and members are initialised in the order they are declared.
  QImage image;
  qtsurface surface;
  tavu_dc* dc;
  const tavu_dc_ops& ops;

  canvas(int w, int h) : image(w, h, QImage::Format_RGB32), surface(&image), dc(surface.dc()), ops(*dc->ops)
  {
    testapp();
    // A new QImage has undefined pixels; without the fill, painted() would report leftovers as
    // drawing.
    image.fill(Qt::white);
  }
  QRgb at(int x, int y) const { return image.pixel(x, y); }
  // The painted pixels (not white), as (x, y) pairs.
  std::set<std::pair<int, int>> painted() const
  {
    std::set<std::pair<int, int>> set;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (at(x, y) != white)
          set.insert({x, y});
    return set;
  }
};

TEST(QtSurface, ALineLeavesOutItsEndPixel)
{
  // From x 2 to 6 the pixels 2 to 5 are set, but from 6 to 2 they are 6 to 3, so the direction
  // decides which end is left out. A line whose ends coincide paints nothing.
  struct {
    const char* name;
    int x1, y1, x2, y2;
    std::set<std::pair<int, int>> pixels;
  } cases[] = {
      {"rightwards", 2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      {"leftwards", 6, 5, 2, 5, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
      {"downwards", 3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}},
      {"diagonal", 1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},
      {"a point", 5, 5, 5, 5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    canvas k(10, 10);
    k.ops.pen(k.dc, 0x000000);
    k.ops.line(k.dc, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(k.painted(), c.pixels);
  }
}

TEST(QtSurface, ARectangleCoversLeftToRightLessOneEitherWayRound)
{
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "inverted" : "as given");
    canvas k(16, 16);
    k.ops.pen(k.dc, 0x000000);
    k.ops.brush(k.dc, 0x00FF00, 0);
    if (inverted)
      k.ops.rect(k.dc, 9, 12, 3, 4);
    else
      k.ops.rect(k.dc, 3, 4, 9, 12);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // Corners (3, 4) and (9, 12) cover x 3 to 8 and y 4 to 11, and swapping the corners must
        // give the same pixels.
        const bool inside = x >= 3 && x <= 8 && y >= 4 && y <= 11;
        const bool edge = inside && (x == 3 || x == 8 || y == 4 || y == 11);
        const QRgb expected = !inside ? white : edge ? qRgb(0, 0, 0) : qRgb(0, 255, 0);
        ASSERT_EQ(k.at(x, y), expected) << "pixel " << x << "," << y;
      }
  }
}

TEST(QtSurface, AHollowBrushOutlinesOnlyAndColoursAreColorrefs)
{
  canvas k(12, 12);
  // The low byte is red and the high one blue, the reverse of a QRgb.
  k.ops.pen(k.dc, 0x0000FF);
  // Code 1 ignores the brush colour and leaves the inside untouched; code 0, used below, fills it.
  k.ops.brush(k.dc, 0xFF0000, 1);
  k.ops.rect(k.dc, 1, 1, 11, 11);
  EXPECT_EQ(k.at(1, 5), qRgb(255, 0, 0)) << "0x0000FF is red";
  EXPECT_EQ(k.at(5, 5), white);
  k.ops.brush(k.dc, 0xFF0000, 0);
  k.ops.rect(k.dc, 3, 3, 9, 9);
  EXPECT_EQ(k.at(5, 5), qRgb(0, 0, 255)) << "0xFF0000 is blue";
}

// Which interior pixels of a 40 x 40 hatched square are painted, by a rule
// of their coordinates: the orientation, with a period of 8 pixels; the
// gaps keep the white below.
TEST(QtSurface, HatchesHaveTheirOrientationAndPeriod)
{
  struct {
    const char* name;
    int32_t code;
    // The 64 keeps the left side of % positive: at x 1, y 38 the difference is -37, and 27 % 8
    // gives 3, where -37 % 8 would give -5.
    std::function<int(int, int)> phase; ///< equal phases lie on one hatch line
  } cases[] = {
      {"horizontal", 2, [](int, int y) { return y % 8; }},
      {"vertical", 3, [](int x, int) { return x % 8; }},
      {"forward diagonal: down from left to right", 4, [](int x, int y) { return (x - y + 64) % 8; }},
      {"backward diagonal: up from left to right", 5, [](int x, int y) { return (x + y) % 8; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    canvas k(40, 40);
    k.ops.pen(k.dc, 0x000000);
    k.ops.brush(k.dc, 0x0000FF, c.code);
    k.ops.rect(k.dc, 0, 0, 40, 40);
    std::set<int> paintedphases, whitephases;
    // The outermost pixels belong to the black outline and are left out.
    for (int y = 1; y < 39; ++y)
      for (int x = 1; x < 39; ++x) {
        const QRgb p = k.at(x, y);
        ASSERT_TRUE(p == white || p == qRgb(255, 0, 0)) << x << "," << y;
        (p == white ? whitephases : paintedphases).insert(c.phase(x, y));
      }
    // All eight phases occur in the interior, so one painted and seven white mean that whole hatch
    // lines are set, with no gaps in them.
    EXPECT_EQ(paintedphases.size(), 1u);
    EXPECT_EQ(whitephases.size(), 7u);
    for (int phase : paintedphases)
      EXPECT_EQ(whitephases.count(phase), 0u);
  }
  // These patterns are checked by density only: of 1600 pixels more than 200 and fewer than 800
  // must be painted. The pen has the brush's colour, so the outline's 156 pixels count as well.
  for (int32_t code : {6, 7, 8, 14}) {
    SCOPED_TRACE(code);
    canvas k(40, 40);
    k.ops.brush(k.dc, 0x0000FF, code);
    k.ops.pen(k.dc, 0x0000FF);
    k.ops.rect(k.dc, 0, 0, 40, 40);
    const size_t red = k.painted().size();
    EXPECT_GT(red, 40u * 40u / 8u);
    EXPECT_LT(red, 40u * 40u / 2u);
  }
}

TEST(QtSurface, TextSitsBelowItsPointAndLeavesTheBackground)
{
  canvas k(120, 30);
  // On grey, a white box behind the text would show; on the canvas's own white it would pass
  // unseen.
  k.image.fill(QColor(0xE0, 0xE0, 0xE0));
  k.ops.pen(k.dc, 0x000000);
  const char* text = "Ws 12  I";
  k.ops.text(k.dc, 10, 8, text, static_cast<int32_t>(std::strlen(text)));
  int black = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) {
      const QRgb p = k.at(x, y);
      // Just two colours may occur, so smoothed glyph edges fail here too.
      ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(0xE0, 0xE0, 0xE0)) << x << "," << y;
      if (p == qRgb(0, 0, 0)) {
        ++black;
        // The given point is the top left of the text, not its baseline.
        EXPECT_GE(y, 8);
        EXPECT_GE(x, 10);
      }
    }
  EXPECT_GT(black, 20);
  const int width = k.ops.textwidth(k.dc, text, static_cast<int32_t>(std::strlen(text)));
  EXPECT_EQ(width, QFontMetrics(qtsurface::chartfont()).horizontalAdvance(QString::fromLatin1(text)));
  EXPECT_GT(width, 20);
  // Latin-1 bytes are characters, not UTF-8.
  EXPECT_EQ(k.ops.textwidth(k.dc, "\xE6", 1),
            QFontMetrics(qtsurface::chartfont()).horizontalAdvance(QString(QChar(0xE6))));
}

// Texts are rendered once and set again from what they covered: written
// twice, at places partly off the image or the clip and in each style,
// they equal a painter's own text, pixel for pixel.
TEST(QtSurface, TextEqualsAPaintersTextInEveryStyleAndClip)
{
  const struct {
    const char* text;
    int32_t style; ///< bit 0 bold, 1 italic, 2 underline, 3 strike-out
    uint32_t colorref;
    int x, y;
    // A null rectangle means no clip. The one made from two points includes both corners, so it
    // spans x 20 to 50 and y 22 to 27.
    QRect clip;
  } cases[] = {
      {"Cost / Best 12.5%", 0, 0x0000FF, 4, 3, {}},
      {"jfgy Wq", 2, 0x40A020, 30, 12, {}},
      {"Max Lead vs. Cycle", 1, 0x000000, -20, -4, {}},
      {"\xE6\xF8 Idle", 4 | 8, 0xFFFFFF, 60, 30, {}},
      {"Clipped text", 0, 0x202020, 10, 20, QRect(QPoint(20, 22), QPoint(50, 27))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    canvas k(120, 40);
    // Neighbouring pixels differ, so text that carried along a background from an earlier drawing
    // would not match.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x)
        k.image.setPixel(x, y, qRgb(x * 2, y * 6, (x + y) % 256));
    QImage expected = k.image.copy();
    QFont font = qtsurface::chartfont();
    font.setBold((c.style & 1) != 0);
    font.setItalic((c.style & 2) != 0);
    font.setUnderline((c.style & 4) != 0);
    font.setStrikeOut((c.style & 8) != 0);
    const QString text = QString::fromLatin1(c.text);
    {
      QPainter painter(&expected);
      if (!c.clip.isNull())
        painter.setClipRect(c.clip);
      painter.setFont(font);
      // Unpacks the colorref for Qt: 0x40A020 becomes red 0x20, green 0xA0 and blue 0x40.
      painter.setPen(QColor(c.colorref & 0xFF, (c.colorref >> 8) & 0xFF, c.colorref >> 16));
      // QPainter places text by its baseline, the surface by its top, hence the added ascent.
      painter.drawText(c.x, c.y + QFontMetrics(font).ascent(), text);
    }
    k.surface.setfontstyle(c.style);
    k.surface.setclip(c.clip);
    k.ops.pen(k.dc, c.colorref);
    const QImage before = k.image.copy();
    // The second round repeats the same text on a restored background, so that a stored rendering
    // is compared as well as a fresh one.
    for (int round = 0; round < 2; ++round) {
      // Assigning keeps the address of the image, which the surface was given.
      k.image = before.copy();
      k.ops.text(k.dc, c.x, c.y, c.text, static_cast<int32_t>(std::strlen(c.text)));
      // Shows that each case leaves a mark; otherwise text wholly outside the image or clip would
      // match without testing anything.
      EXPECT_NE(k.image, before) << "round " << round;
      EXPECT_EQ(k.image, expected) << "round " << round;
    }
  }
}

TEST(QtSurface, WithoutAnImageNothingIsDrawn)
{
  canvas k(10, 10);
  // The dc and its operations stay callable without an image. The canvas still owns its own, which
  // painted() reads below to show that no call reached it.
  k.surface.setimage(nullptr);
  k.ops.pen(k.dc, 0x000000);
  k.ops.line(k.dc, 0, 0, 9, 9);
  k.ops.rect(k.dc, 0, 0, 9, 9);
  k.ops.ellipse(k.dc, 0, 0, 9, 9);
  k.ops.text(k.dc, 0, 0, "x", 1);
  EXPECT_TRUE(k.painted().empty());
}

} // namespace
