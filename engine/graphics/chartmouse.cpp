// The clicks on the charts: a station of the main chart opens its
// details, the variant buttons of the main chart and of the details step
// the shown variant, and an operation's segment in the details' column
// selects the operation and highlights it with its neighbours in the main
// chart and in the precedence graph.
#include <chrono>
#include <thread>

#include "engine/api/callbacks.h"
#include "engine/api/grcontext.h"
#include "engine/graphics/chartlayout.h"
#include "engine/graphics/grprimitives.h"
#include "engine/graphics/highlights.h"
#include "engine/graphics/precgraph.h"
#include "engine/graphics/variantselector.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbinstance.h"
#include "engine/linefile/linetables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"

namespace {

// A pressed button stays drawn this long before the charts are redrawn.
constexpr std::chrono::milliseconds pressedtime{100};

// Steps the shown variant by one button of the selector.
void stepvariant(mplbindi& x, int32_t button)
{
  auto* problem = dynamic_cast<mplbinstance*>(x.inst);
  if (problem == nullptr || orgfile == nullptr)
    return;
  const bool custom = orgfile->custommodels != 0;
  problem->shownvariant = button < 0 ? previousvariant(problem->shownvariant, orgfile->nvariants, custom)
                                     : nextvariant(problem->shownvariant, orgfile->nvariants, custom);
}

void pressbutton(mplbindi& x, int32_t window, int32_t width, int32_t button)
{
  selectgrwindow(window);
  stepvariant(x, button);
  drawpressedbutton(width, button);
  hostcall(repaintfunc)();
  std::this_thread::sleep_for(pressedtime);
}

// The segment of the details' column under the pixel row y selects its
// operation.
void selectsegment(mplbindi& x, int32_t y)
{
  x.orderstations();
  const chartscale scale = chartscaleof(x);
  if (x.selectedstation < 0 || x.selectedstation >= scale.stations)
    return;
  const int32_t variant = chartvariant(x);
  const stationcolumn c = detailslayout(x, scale, static_cast<uint16_t>(x.selectedstation), variant);
  const int32_t k = segmentat(c, y);
  if (k < 0)
    return;
  const chartsegment s = c.segments[static_cast<size_t>(k)];
  x.stationdisp(chartclickx, chartclicky, k);

  // The segment marked in the details, clear of the variant's quarter.
  selectgrwindow(1);
  const int32_t left = c.x0 + (variant >= 0 ? detailswidth / 4 : 0), right = c.x0 + detailswidth;
  usepen(0x202020);
  usebrush(0x00DFFF, brushsolid);
  drawrect(left, s.top, right, s.bottom);
  bevelframe(left, s.top, right, s.bottom);
  bevelframe(left + 1, s.top + 1, right - 1, s.bottom - 1);
  if (s.bottom - s.top > 14)
    outlinedtext(c.x0 + 45, (s.top + s.bottom) / 2, charttext("%d", static_cast<int>(mplbdata.operations[s.op].row)),
                 true);
  hostcall(repaintfunc)();
  if (auto* problem = dynamic_cast<mplbinstance*>(x.inst))
    problem->shownoperation = static_cast<int16_t>(s.op);

  // The operation and its direct neighbours in the main chart.
  selectgrwindow(0);
  hostcall(graphrequestfunc)(&x, 0, 0);
  highlightop(x, s.op, 0x00DFFF, 0x202020, false, false);
  for (uint16_t i = 0; predlist != nullptr && i < predlist[s.op].count; ++i)
    highlightop(x, predlist[s.op].numbers[i], 0x0000FF, 0x202020, true, true);
  for (uint16_t i = 0; succlist != nullptr && i < succlist[s.op].count; ++i)
    highlightop(x, succlist[s.op].numbers[i], 0xA0A000, 0x202020, true, true);
  hostcall(repaintfunc)();
}

} // namespace

int32_t mplbindi::grmousedn(int32_t x, int32_t y, int32_t window)
{
  individual* const shown = chartindi.load();
  if (shown == nullptr)
    return 0;
  if (shown != this)
    return shown->grmousedn(x, y, window);
  const bool buttonband = y >= 3 && y <= 17;
  if (window == 0) {
    if (!buttonband) {
      chartclickx = x;
      chartclicky = y;
      stationdisp(x, y, -1);
      return 0;
    }
    const int32_t button = variantbuttonat(chartwidth, x, y);
    if (button == 0)
      return 0;
    pressbutton(*this, 0, chartwidth, button);
    hostcall(graphrequestfunc)(this, 0, 0);
    stationdisp(chartclickx, chartclicky, -1);
  } else if (window == 1) {
    if (!buttonband) {
      if (x > detailsx0 && x < detailsx0 + detailswidth)
        selectsegment(*this, y);
      return 0;
    }
    const int32_t button = variantbuttonat(detailswindowwidth(), x, y);
    if (button == 0)
      return 0;
    pressbutton(*this, 1, detailswindowwidth(), button);
    stationdisp(chartclickx, chartclicky, -1);
    selectgrwindow(0);
    hostcall(graphrequestfunc)(this, 0, 0);
  }
  return 0;
}

int32_t mplbindi::grsetwinsize(int32_t, int32_t, int32_t window, uint8_t flag)
{
  auto* const shown = dynamic_cast<mplbindi*>(chartindi.load());
  if (flag != 0 || shown == nullptr)
    return 0;
  if (window == 1) {
    // The station shown again, or the empty window when there is none.
    if (shown->selectedstation >= 0)
      shown->stationdisp(chartclickx, chartclicky, -1);
    else
      shown->stationdisp(-1, -1, -1);
  } else if (window == 2) {
    precgraphdisp(*shown);
    selectgrwindow(0);
  }
  return 0;
}
