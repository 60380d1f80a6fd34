/*
 * Draws a selector anchored to the window's right edge, steps the index it shows and maps a point
 * to one of its two buttons. Nothing is stored here: the caller keeps the shown index, passes it
 * through a stepping function and hands the result back for drawing. The left-edge constants serve
 * both the drawing and the hit test, so a button and its active area move together.
 */
#include "engine/graphics/variantselector.h"

#include "engine/graphics/grprimitives.h"
#include "engine/linefile/orgfile.h"

namespace {

// The left edges of the two buttons, from the window's right edge.
constexpr int32_t previousleft = 186;
constexpr int32_t nextleft = 26;

void button(int32_t left, uint32_t face, uint32_t outline)
{
  usebrush(face, brushsolid);
  usepen(outline);
  drawrect(left, 2, left + 16, 18);
  bevelframe(left, 2, left + 16, 18);
}

void plussign(int32_t left)
{
  usepen(0x007F00);
  usebrush(0x00FF00, brushsolid);
  drawrect(left + 7, 5, left + 9, 15);
  drawrect(left + 3, 9, left + 13, 11);
}

void minussign(int32_t left)
{
  usepen(0x007F00);
  usebrush(0x007F00, brushsolid);
  drawrect(left + 3, 9, left + 13, 11);
}

} // namespace

int32_t previousvariant(int32_t shown, int32_t count, bool custom)
{
  // With count 5, shown 3 gives 2, 0 gives -1 and -1 gives 4; with count 0 the result is -1.
  int32_t v = shown >= 0 && shown < count ? shown - 1 : count - 1;
  if (custom && v == 0)
    v = -1;
  return v;
}

int32_t nextvariant(int32_t shown, int32_t count, bool custom)
{
  int32_t v = shown >= 0 && shown < count ? shown + 1 : 0;
  if (v >= count)
    v = -1;
  // The skip can itself pass the end, hence the last test: custom with count 1 goes from -1 to 0,
  // to 1, and back to -1.
  if (custom && v == 0)
    v = 1;
  return v < count ? v : -1;
}

int32_t variantbuttonat(int32_t width, int32_t x, int32_t y)
{
  if (y < 3 || y > 17)
    return 0;
  // In 64 bits the difference cannot overflow for an extreme x. At width 800 the left button takes
  // x = 615 to 629.
  const int64_t fromright = int64_t{width} - x;
  if (fromright < previousleft && fromright > previousleft - 16)
    return -1;
  if (fromright < nextleft && fromright > nextleft - 16)
    return 1;
  return 0;
}

void drawvariantselector(int32_t width, uint32_t outline, const char* label, int32_t variant)
{
  button(width - nextleft, 0xC0C0C0, outline);
  plussign(width - nextleft);
  button(width - previousleft, 0xC0C0C0, outline);
  minussign(width - previousleft);
  usepen(outline);
  usebrush(0xFFFFFF, brushsolid);
  drawrect(width - 166, 2, width - 30, 18);
  usepen(0x000000);
  if (label != nullptr)
    drawboldtext(width - 230, 4, label);
  // Returning here keeps a negative variant from indexing the name and percentage tables.
  if (variant < 0) {
    drawboldtext(width - 161, 4, "All models (average)");
    return;
  }
  const char* name = orgfile->varnames[static_cast<size_t>(variant)].c_str();
  drawtext(width - 161, 4, charttext("%s  (%.1f%%)", name, orgfile->varpercents[static_cast<size_t>(variant)]));
  // The second drawing, one pixel further right, thickens the name but not the percentage.
  drawtext(width - 160, 4, name);
}

void drawpressedbutton(int32_t width, int32_t which)
{
  const int32_t left = width - (which < 0 ? previousleft : nextleft);
  button(left, 0x505050, 0xB0B0B0);
  if (which < 0)
    minussign(left);
  else
    plussign(left);
}
