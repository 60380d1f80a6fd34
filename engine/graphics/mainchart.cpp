// The main line chart of a multi-product solution (window 0): the header
// with the line's figures and the variant selector, then one column per
// station, then the precedence graph (window 2). While the solution is not
// built, and while the product's status display asks for them, the
// progress window (window 3) instead.
#include <algorithm>
#include <limits>

#include "engine/api/callbacks.h"
#include "engine/api/grcontext.h"
#include "engine/framework/fitness.h"
#include "engine/graphics/chartcolours.h"
#include "engine/graphics/chartlayout.h"
#include "engine/graphics/columnparts.h"
#include "engine/graphics/grprimitives.h"
#include "engine/graphics/precgraph.h"
#include "engine/graphics/progresscurves.h"
#include "engine/graphics/variantselector.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbinfo.h"
#include "engine/layers/multiproduct/mplbinstance.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"

namespace {

// Marks a figure that does not exist; stationcycle and stationlead results are compared with it by
// equality before use.
constexpr float nofigure = std::numeric_limits<float>::max();
constexpr int32_t w = columnwidth;
constexpr int32_t W = chartwidth;

// Paints the whole window first, which wipes the previous chart, so it has to run before the
// columns. A solution without stations gets the figures but no variant selector.
void header(mplbindi& x, int32_t variant)
{
  usebrush(0xE0E0E0, brushsolid);
  usepen(0xB0B0B0);
  drawrect(0, 0, W, grmainheight.load());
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

  drawvariantselector(W, 0x505050, "Variants", variant);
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

// Paints a lettered box half a column wide against the left side of the column. A first operation
// with fixed times takes precedence over the station's kind, and a kind outside the three named
// ones gets the letter x.
void kindtag(const mplbindi& x, const stationcolumn& c, const mplbinfo& info)
{
  const group& station = x.groups[c.group];
  // The count is tested first because an empty station has no first object to look up.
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

// Paints from back to front: shadows, peak frame, idle part, segments, then the variant's stack,
// markers and figures. Moving a step changes what stays visible. A column that is not scaled gets
// its label and nothing else.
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
  // The solid cycle shadow is painted a second time because the hatched peak shadow has just been
  // drawn across it.
  usebrush(0xB0B0B0, brushsolid);
  drawrect(x0 + 4, pixel(b + 4 - C), x0 + w + 4, b + 4);
  usepen(0x0000FF);
  usebrush(0xB0B0FF, brushbdiagonal);
  drawrect(x0, t, x0 + w, b);

  // The load label 15 pixels above the peak frame, unless the overflow
  // arrow above the maximum cycle would cross it: then it rises, at most to
  // the top of the band above the row, and the arrow starts below it.
  constexpr int32_t labelrise = 15, labeltextheight = 14, arrowlength = 22;
  int32_t loady = t, arrowceiling = cycletop - arrowlength;
  // With t = 100 and cycletop = 110 the arrow would start at 88, above the label's lower edge at
  // 99. The label base then rises to 110 - 22 - 14 + 15 = 89 and the arrow starts at 88, just
  // below the text. If the band above the row stops the label earlier, the arrow gets shorter
  // instead.
  if (c.overflow && cycletop - arrowlength < t - labelrise + labeltextheight) {
    loady = std::min(std::max(cycletop - arrowlength - labeltextheight + labelrise, c.rowtop - mainchartband + labelrise), t);
    arrowceiling = loady - labelrise + labeltextheight;
  }
  label();
  x.drawstationload(x0, loady, static_cast<float>(info.relativeload(time)));

  const float cycle = info.stationcycle();
  if (cycle != nofigure) {
    usepen(0x007F00);
    // The peak height P stands for a hundredth of maxpeak in the cycle's unit. With P = 200 and
    // maxpeak = 10000, a cycle of 50 lies 100 pixels above the baseline.
    const int32_t y = pixel(b - P / (c.maxpeak * 0.01) * cycle);
    drawline(x0 - 9, y, x0 + w + 10, y);
  }

  // The idle part of the maximum cycle.
  const float lead = pertengaged != 0 ? info.stationlead(variant) : nofigure;
  // The lead is scaled by 100 to the unit of the maximum cycle, which the station time already
  // has: with maxcycle = 6000, a lead of 45 or a time of 4500 both fill 0.75.
  const double fill = lead != nofigure ? lead * 100.0 / c.maxcycle : time / c.maxcycle;
  if (fill < 1.0) {
    // With C = 200, b = 400 and fill = 0.75 the idle part runs from 200 to 251, the top quarter of
    // the cycle plus one pixel. A station filled to 1 or more gets no idle part.
    const int32_t bottom = pixel((1.0 - fill) * C + b - C + 1);
    usepen(0x007F00);
    usebrush(0x00B000, brushsolid);
    drawrect(x0, cycletop, x0 + w, bottom);
    usebrush(0xFFFFFF, brushfdiagonal);
    drawrect(x0, cycletop, x0 + w, bottom);
  }

  for (size_t j = 0; j < c.segments.size(); ++j) {
    const chartsegment& s = c.segments[j];
    // On overflow the topmost segment, last in the list, is drawn as the arrow form, limited by
    // the ceiling worked out above.
    if (c.overflow && j + 1 == c.segments.size())
      drawoverflow(c, s, w, 10, arrowceiling);
    else
      drawsegment(c, s, w);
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
    // The last variant segment is the top of the stack; without segments the stack starts at the
    // baseline. The red box then joins that point to the height of the variant's time.
    const int32_t stacktop = c.variantsegments.empty() ? b : c.variantsegments.back().top;
    usepen(colour);
    usebrush(0x0000FF, brushsolid);
    drawrect(left, stacktop, right, pixel(b - c.fileheightof(info.varianttime(variant))));
  }

  if (markers.shown)
    drawspread(c, markers, false);

  const group& station = x.groups[c.group];
  outlinedtext(x0 + 6, pixel(b - C + pixel(C) / 2), charttext("%d", static_cast<int>(station.count)), false);

  // Drawn last so that no segment hides it, and one pixel longer at both ends than the green cycle
  // line, which keeps the two apart when they fall on the same row.
  if (lead != nofigure) {
    usepen(0x0000FF);
    const int32_t y = pixel(b - P / (c.maxpeak * 0.01) * lead);
    drawline(x0 - 10, y, x0 + w + 11, y);
  }
}

} // namespace

// Picks one of three pictures: a waiting text while the solution is not built, the progress curves
// while they are asked for, else the chart followed by the precedence graph. Both early cases
// return before chartindi is set, so clicks keep referring to the solution charted before.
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
  // The order must be settled before chartscaleof and columnlayout run, since columns are laid out
  // by display position.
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
    // The grid is drawn once per row, ahead of its first column, so that the row's columns lie
    // over the lines.
    if (i % stationsperrow == 0)
      rowgrid(scale, c);
    column(*this, problem, c, variant);
  }

  precgraphdisp(*this);
  // precgraphdisp leaves window 2 selected, so the main chart is selected again for whatever draws
  // next.
  selectgrwindow(0);
  return 0;
}
