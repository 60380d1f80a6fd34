// The main line chart of a multi-product solution (window 0): the header
// with the line's figures and the variant selector, then one column per
// station, then the precedence graph (window 2). While the solution is not
// built, and while the product's status display asks for them, the
// progress window (window 3) instead.
#include <limits>

#include "engine/api/callbacks.h"
#include "engine/api/grcontext.h"
#include "engine/framework/fitness.h"
#include "engine/graphics/chartcolours.h"
#include "engine/graphics/chartlayout.h"
#include "engine/graphics/grprimitives.h"
#include "engine/graphics/precgraph.h"
#include "engine/graphics/progresscurves.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbinfo.h"
#include "engine/layers/multiproduct/mplbinstance.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"

namespace {

constexpr float nofigure = std::numeric_limits<float>::max();
constexpr int32_t w = columnwidth;
constexpr int32_t W = chartwidth;

void kindrect(const kindcolours& colours, int32_t style, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  usepen(colours.pen);
  usebrush(colours.brush, style);
  drawrect(left, top, right, bottom);
}

// A variant button, 16 pixels wide in the title bar, before its sign.
void variantbutton(int32_t left)
{
  usebrush(0xC0C0C0, brushsolid);
  usepen(0x505050);
  drawrect(left, 2, left + 16, 18);
  bevelframe(left, 2, left + 16, 18);
}

void header(mplbindi& x, int32_t variant)
{
  usebrush(0xE0E0E0, brushsolid);
  usepen(0xB0B0B0);
  drawrect(0, 0, W, chartheight);
  usebrush(0xB0B0B0, brushsolid);
  usepen(0x606060);
  drawrect(0, 0, W, 20);
  const auto* score = dynamic_cast<const Dfitness*>(x.fitness);
  usepen(0x000000);
  drawboldtext(5, 4,
               charttext("Workstations %d    CycleT %d    MaxPeak %d    CostF %.4f    Nbr Variants %d",
                         static_cast<int>(x.k), static_cast<int>(mplbdata.cycletime),
                         static_cast<int>(mplbdata.maxpeak), score != nullptr ? score->value : 0.0,
                         static_cast<int>(mplbdata.variants->nvariants)));
  if (x.k == 0)
    return;

  // The variant selector: the next-variant button with its plus sign, the
  // previous-variant button with its minus sign, the box naming the variant.
  variantbutton(W - 26);
  usepen(0x007F00);
  usebrush(0x00FF00, brushsolid);
  drawrect(W - 19, 5, W - 17, 15);
  drawrect(W - 23, 9, W - 13, 11);
  variantbutton(W - 186);
  usepen(0x007F00);
  usebrush(0x007F00, brushsolid);
  drawrect(W - 183, 9, W - 173, 11);
  usepen(0x505050);
  usebrush(0xFFFFFF, brushsolid);
  drawrect(W - 166, 2, W - 30, 18);
  usepen(0x000000);
  drawboldtext(W - 230, 4, "Variants");
  if (variant < 0) {
    drawboldtext(W - 161, 4, "All models (average)");
  } else {
    const char* name = orgfile->varnames[static_cast<size_t>(variant)].c_str();
    drawtext(W - 161, 4, charttext("%s  (%.1f%%)", name, orgfile->varpercents[static_cast<size_t>(variant)]));
    drawtext(W - 160, 4, name);
  }
}

// The grid of a row: five lines a quarter of the largest cycle apart up
// from the baseline, and the row's top line.
void rowgrid(const chartscale& scale, const stationcolumn& c)
{
  usepen(0xC0C0C0);
  for (int32_t k = 0; k <= 4; ++k) {
    const int32_t y = c.baseline - k * scale.gridstep;
    drawline(1, y, W - 1, y);
  }
  usepen(0xB0B0FF);
  drawline(1, c.rowtop, W - 1, c.rowtop);
}

// A spread marker at pixel row y: a line three pixels thick across the
// column with a five-pixel tick slanting outwards at each end (down, or up
// with `up`), the outer rows in `outer`, the middle row and the ticks in
// `inner`. Shifted by `shift` pixels right and down for its shadow.
void spreadmarker(const stationcolumn& c, int32_t y, bool up, uint32_t outer, uint32_t inner, int32_t shift)
{
  const int32_t left = c.x0 - 6 + shift, right = c.x0 + w + 6 + shift, tick = up ? -5 : 5;
  y += shift;
  usepen(outer);
  drawline(left, y - 1, right, y - 1);
  drawline(left, y + 1, right, y + 1);
  usepen(inner);
  drawline(left, y, right, y);
  drawline(left, y, left - 5, y + tick);
  drawline(right, y, right + 5, y + tick);
}

struct spread {
  bool shown = false;
  int32_t smallest = 0, largest = 0; ///< pixel rows of the two markers
  uint32_t largestcolour = 0;
};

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

// The segment of one operation of the column, by its kind and marks.
void drawsegment(const stationcolumn& c, const chartsegment& s, double middle)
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
    const int32_t mid = pixel(middle);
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

// The red overflow block and arrow of a station whose work crosses its
// maximum cycle time.
void drawoverflow(const stationcolumn& c, const chartsegment& s)
{
  const int32_t x0 = c.x0, limit = s.top;
  usepen(0x0000FF);
  usebrush(0x0000FF, brushsolid);
  drawrect(x0, limit, x0 + w, s.bottom);
  bevelframe(x0, limit, x0 + w, s.bottom);
  usepen(0x0000FF);
  drawrect(x0 + 10, limit - 10, x0 + w - 10, limit);
  for (int32_t x = x0 + 6; x <= x0 + w - 7; ++x)
    drawline(x, limit - 22, x0 + w / 2, limit - 10);
}

void kindtag(const mplbindi& x, const stationcolumn& c, const mplbinfo& info)
{
  const group& station = x.groups[c.group];
  const bool fixedfirst =
      station.count > 0 && mplbdata.operations[x.objects[station.first]].timemode == timesfixed;
  const int32_t left = c.x0 - w / 2, b = c.baseline;
  struct tag {
    const char* letter;
    uint32_t brush;
    int32_t top, bottom, dx, dy;
  } t;
  if (fixedfirst)
    t = {"F", 0x0000A0, b - 16, b, 3, -14};
  else if (info.kind == kindmanual)
    t = {"m", 0xFF2020, b - 12, b, 2, -14};
  else if (info.kind == kindrobotized)
    t = {"r", 0x909090, b - 44, b - 32, 4, -46};
  else if (info.kind == kindautomated)
    t = {"a", 0x707070, b - 28, b - 16, 2, -30};
  else
    t = {"x", 0x0000FF, b - 43, b - 31, 2, -45};
  usepen(0xFFFFFF);
  usebrush(t.brush, brushsolid);
  drawrect(left, t.top, c.x0, t.bottom);
  drawtext(left + t.dx, b + t.dy, t.letter);
}

void column(mplbindi& x, const mplbinstance* problem, const stationcolumn& c, int32_t variant)
{
  const int32_t x0 = c.x0, b = c.baseline;
  mplbinfo& info = *x.infoof(c.group);
  const auto label = [&] { info.drawlabel(x0 + 5 + (c.position < 10 ? 3 : 0), b + 6, c.position); };
  if (!c.scaled) {
    label();
    return;
  }
  const float time = info.stationtime();
  const int32_t P = c.peakheight, t = c.peaktop;
  const double C = c.cycleheight;
  const int32_t cycletop = pixel(b - C);
  const spread markers = spreadof(problem, c, info);

  // Shadows, then the peak frame.
  usepen(0xB0B0B0);
  usebrush(0xB0B0B0, brushsolid);
  drawrect(x0 + 4, pixel(b + 4 - C), x0 + w + 4, b + 4);
  if (markers.shown)
    drawspread(c, markers, true);
  usepen(0xB0B0B0);
  usebrush(0xB0B0B0, brushbdiagonal);
  drawrect(x0 + 4, t + 4, x0 + w + 4, b + 4);
  usebrush(0xB0B0B0, brushsolid);
  drawrect(x0 + 4, pixel(b + 4 - C), x0 + w + 4, b + 4);
  usepen(0x0000FF);
  usebrush(0xB0B0FF, brushbdiagonal);
  drawrect(x0, t, x0 + w, b);

  label();
  x.drawstationload(x0, t, static_cast<float>(info.relativeload(time)));

  const float cycle = info.stationcycle();
  if (cycle != nofigure) {
    usepen(0x007F00);
    const int32_t y = pixel(b - P / (c.maxpeak * 0.01) * cycle);
    drawline(x0 - 9, y, x0 + w + 10, y);
  }

  // The idle part of the maximum cycle.
  const float lead = pertengaged != 0 ? info.stationlead(variant) : nofigure;
  const double fill = lead != nofigure ? lead * 100.0 / c.maxcycle : time / c.maxcycle;
  if (fill < 1.0) {
    const int32_t bottom = pixel((1.0 - fill) * C + b - C + 1);
    usepen(0x007F00);
    usebrush(0x00B000, brushsolid);
    drawrect(x0, cycletop, x0 + w, bottom);
    usebrush(0xFFFFFF, brushfdiagonal);
    drawrect(x0, cycletop, x0 + w, bottom);
  }

  for (size_t j = 0; j < c.segments.size(); ++j) {
    const chartsegment& s = c.segments[j];
    if (c.overflow && j + 1 == c.segments.size())
      drawoverflow(c, s);
    else
      drawsegment(c, s, (static_cast<double>(s.top) + s.bottom) / 2.0);
  }

  kindtag(x, c, info);

  if (variant >= 0) {
    const uint32_t colour = static_cast<uint32_t>(orgfile->varcolors[static_cast<size_t>(variant)]);
    const int32_t left = x0 + w, right = x0 + w + w / 3;
    for (const chartsegment& s : c.variantsegments) {
      usepen(0xB0B0B0);
      usebrush(0xB0B0B0, brushsolid);
      drawrect(right, s.top + 4, right + 4, s.bottom + 4);
      usepen(0x202080);
      usebrush(colour, brushsolid);
      drawrect(left, s.top, right, s.bottom);
    }
    const int32_t stacktop = c.variantsegments.empty() ? b : c.variantsegments.back().top;
    usepen(colour);
    usebrush(0x0000FF, brushsolid);
    drawrect(left, stacktop, right, pixel(b - c.fileheightof(info.varianttime(variant))));
  }

  if (markers.shown)
    drawspread(c, markers, false);

  const group& station = x.groups[c.group];
  outlinedtext(x0 + 6, pixel(b - C + pixel(C) / 2), charttext("%d", static_cast<int>(station.count)), false);

  if (lead != nofigure) {
    usepen(0x0000FF);
    const int32_t y = pixel(b - P / (c.maxpeak * 0.01) * lead);
    drawline(x0 - 10, y, x0 + w + 11, y);
  }
}

} // namespace

int32_t mplbindi::graphdisp(int32_t, int32_t)
{
  if (initialised.load() == 0) {
    selectgrwindow(3);
    hostcall(graphclearfunc)();
    usepen(0x0000FF);
    drawtext(130, 147, "Seeking a feasible solution...");
    hostcall(repaintfunc)();
    return 0;
  }
  if (drawingtaskcurves.load() != 0) {
    drawprogresscurves(*this);
    hostcall(repaintfunc)();
    return 0;
  }

  selectgrwindow(0);
  orderstations();
  chartindi = this;
  const int32_t variant = chartvariant(*this);
  header(*this, variant);
  if (k == 0)
    return 0;

  const auto* problem = dynamic_cast<const mplbinstance*>(inst);
  const chartscale scale = chartscaleof(*this);
  for (uint16_t i = 0; i < scale.stations; ++i) {
    const stationcolumn c = columnlayout(*this, scale, i, variant);
    if (i % stationsperrow == 0)
      rowgrid(scale, c);
    column(*this, problem, c, variant);
  }

  precgraphdisp(*this);
  selectgrwindow(0);
  return 0;
}
