#include "engine/graphics/columnparts.h"

#include <algorithm>
#include <span>

#include "engine/graphics/chartcolours.h"
#include "engine/graphics/chartlayout.h"
#include "engine/graphics/grprimitives.h"
#include "engine/layers/multiproduct/mplbinfo.h"
#include "engine/layers/multiproduct/mplbinstance.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"

namespace {

void kindrect(const kindcolours& colours, int32_t style, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  usepen(colours.pen);
  usebrush(colours.brush, style);
  drawrect(left, top, right, bottom);
}

// A spread marker at pixel row y: a line three pixels thick across the
// column with a five-pixel tick slanting outwards at each end (down, or up
// with `up`), the outer rows in `outer`, the middle row and the ticks in
// `inner`. Shifted by `shift` pixels right and down for its shadow.
void spreadmarker(const stationcolumn& c, int32_t y, bool up, uint32_t outer, uint32_t inner, int32_t shift)
{
  const int32_t left = c.x0 - 6 + shift, right = c.x0 + columnwidth + 6 + shift, tick = up ? -5 : 5;
  y += shift;
  usepen(outer);
  drawline(left, y - 1, right, y - 1);
  drawline(left, y + 1, right, y + 1);
  usepen(inner);
  drawline(left, y, right, y);
  drawline(left, y, left - 5, y + tick);
  drawline(right, y, right + 5, y + tick);
}

} // namespace

void drawsegment(const stationcolumn& c, const chartsegment& s, int32_t w)
{
  const operation& op = mplbdata.operations[s.op];
  const int32_t x0 = c.x0, top = s.top, bottom = s.bottom;
  const int32_t style = optionalwork[s.op] < 0 ? brushbdiagonal : brushsolid;
  if (op.filestation != nofilestation && op.movable == 0) {
    usepen(0x7F0000);
    usebrush(0xFFFF00, brushsolid);
    drawrect(x0, top, x0 + w, bottom);
  } else {
    // The kinds side by side, each part overlapping the one before by a
    // pixel; a value that names no kind is drawn as any kind.
    std::span<const kindcolours> parts = kindparts(op.kind);
    if (parts.empty())
      parts = kindparts(kindany);
    const int32_t n = static_cast<int32_t>(parts.size());
    for (int32_t j = 0; j < n; ++j)
      kindrect(parts[static_cast<size_t>(j)], style, x0 + j * w / n - (j > 0 ? 1 : 0), top, x0 + (j + 1) * w / n,
               bottom);
  }
  if (op.timemode == timesfixed) {
    usepen(0x007F7F);
    usebrush(0x0000A0, brushsolid);
    drawrect(x0, top, x0 + w, bottom);
    usepen(0x303030);
    usebrush(0xFFFFFF, brushbdiagonal);
    drawrect(x0, top, x0 + w, bottom);
  }
  if (op.link != nolink) {
    const int32_t mid = pixel((static_cast<double>(top) + bottom) / 2.0);
    usepen(0x000000);
    usebrush(linkcolour(op.link), brushsolid);
    drawrect(x0 + w / 2, top, x0 + w, mid);
    drawrect(x0, mid - 1, x0 + w / 2 + 1, bottom);
  }
  usepen(0x000000);
  drawline(x0, top, x0 + w, top);
  usepen(0xFFFFFF);
  drawline(x0, top + 1, x0 + w, top + 1);
}

void drawoverflow(const stationcolumn& c, const chartsegment& s, int32_t w, int32_t inset, int32_t ceiling)
{
  const int32_t x0 = c.x0, limit = s.top;
  usepen(0x0000FF);
  usebrush(0x0000FF, brushsolid);
  drawrect(x0, limit, x0 + w, s.bottom);
  bevelframe(x0, limit, x0 + w, s.bottom);
  usepen(0x0000FF);
  drawrect(x0 + inset, limit - 10, x0 + w - inset, limit);
  const int32_t top = std::max(limit - 22, ceiling);
  for (int32_t x = x0 + inset - 4; top < limit - 10 && x <= x0 + w - inset + 3; ++x)
    drawline(x, top, x0 + w / 2, limit - 10);
}

spread spreadof(const mplbinstance* problem, const stationcolumn& c, const mplbinfo& info)
{
  spread s;
  s.shown = problem != nullptr && problem->variantspread != 0 && info.minvarianttime != info.maxvarianttime;
  if (!s.shown)
    return s;
  s.smallest = pixel(c.baseline - c.fileheightof(info.minvarianttime));
  s.largest = pixel(c.baseline - c.fileheightof(info.maxvarianttime));
  const bool beyond = orgfile->AverageOptimization > 0.0f && info.maxvarianttime > c.filepeak + 0.00001;
  s.largestcolour = beyond ? 0x00FFFF : 0x00007F;
  return s;
}

void drawspread(const stationcolumn& c, const spread& s, bool shadow)
{
  if (shadow) {
    spreadmarker(c, s.smallest, false, 0xB0B0B0, 0xB0B0B0, 4);
    spreadmarker(c, s.largest, true, 0xB0B0B0, 0xB0B0B0, 4);
    return;
  }
  spreadmarker(c, s.smallest, false, 0x00FF00, 0x007F00, 0);
  spreadmarker(c, s.largest, true, 0x0000FF, s.largestcolour, 0);
}

