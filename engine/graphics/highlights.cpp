/*
 * Paints highlights over segments already on the main chart and turns a click in the station
 * details into an enlarged operation. highlightop finds a segment by computing the column layouts
 * again, so it depends on the same station order and scale as the chart's drawing. markrelatives
 * walks one table of precedence lists and calls highlightop for the operations it reaches,
 * coloured by level. pickoperation takes the station from the main-chart point and the segment
 * from the details' layout, then leaves the redrawing to stationdisp.
 */
#include "engine/graphics/highlights.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"
#include "engine/api/grcontext.h"
#include "engine/graphics/chartlayout.h"
#include "engine/graphics/columnparts.h"
#include "engine/graphics/grprimitives.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbinfo.h"
#include "engine/layers/multiproduct/mplbinstance.h"
#include "engine/linefile/linetables.h"
#include "engine/linefile/mplbdata.h"

namespace {

// The colour of a level of the walk: red growing darker for predecessors,
// teal growing darker for successors; the shades repeat from the darkest
// on, so that every level gets a colour that is neither black nor out of
// range.
uint32_t levelcolour(bool predecessors, int32_t depth)
{
  // Red is the low byte: level 0 gives 255, level 1 gives 239, and from level 15 on it stays at
  // 15.
  if (predecessors)
    return static_cast<uint32_t>(255 - 16 * std::min(depth, 15));
  // Level 0 gives 0xA0A000, level 9 gives 0x101000, and level 10 starts again at 0xA0A000.
  return 0xA0A000u - static_cast<uint32_t>(depth % 10) * 0x101000u;
}

void markrelatives(mplbindi& x, uint16_t start, bool predecessors)
{
  const precedence* lists = predecessors ? predlist : succlist;
  if (lists == nullptr || start >= x.n)
    return;
  // Two marks are needed because an operation is highlighted when a list naming it is read, but
  // its own list is read later. With a single mark the walk would stop at the first level.
  std::vector<uint8_t> walked(x.n, 0), highlighted(x.n, 0);
  struct frame {
    uint16_t op;
    int32_t depth;
    uint16_t next; ///< the next entry of the op's list to walk from
  };
  std::vector<frame> stack;
  const auto enter = [&](uint16_t op, int32_t depth) {
    if (walked[op] != 0)
      return;
    walked[op] = 1;
    const precedence& list = lists[op];
    for (uint16_t i = 0; i < list.count; ++i) {
      const uint16_t p = list.numbers[i];
      if (p >= x.n || highlighted[p] != 0)
        continue;
      highlighted[p] = 1;
      highlightop(x, p, levelcolour(predecessors, depth), 0x000000, true, true);
    }
    stack.push_back({op, depth, 0});
  };
  enter(start, 0);
  while (!stack.empty()) {
    frame& top = stack.back();
    if (top.next >= lists[top.op].count) {
      stack.pop_back();
      continue;
    }
    // The entry and its depth are copied out first: enter may push onto the stack, which can move
    // its storage and leave top dangling.
    const uint16_t p = lists[top.op].numbers[top.next++];
    const int32_t depth = top.depth + 1;
    if (p < x.n)
      enter(p, depth);
  }
}

} // namespace

void highlightop(mplbindi& x, int32_t op, uint32_t fill, uint32_t pen, bool hatched, bool plain)
{
  if (op < 0 || op >= x.n) {
    txtwrite(styleboldred, "Problem no op found.\n");
    return;
  }
  x.orderstations();
  const chartscale scale = chartscaleof(x);
  const auto* problem = dynamic_cast<const mplbinstance*>(x.inst);
  for (uint16_t i = 0; i < scale.stations; ++i) {
    const stationcolumn c = columnlayout(x, scale, i, -1);
    const auto s = std::find_if(c.segments.begin(), c.segments.end(),
                                [&](const chartsegment& e) { return e.op == op; });
    if (s == c.segments.end())
      continue;
    const int32_t left = c.x0, right = c.x0 + columnwidth;
    usepen(pen);
    usebrush(fill, brushsolid);
    drawrect(left, s->top, right, s->bottom);
    if (hatched) {
      usebrush(pen, brushbdiagonal);
      drawrect(left, s->top, right, s->bottom);
    }
    bevelframe(left, s->top, right, s->bottom);
    bevelframe(left + 1, s->top + 1, right - 1, s->bottom - 1);
    if (s->bottom - s->top > 14) {
      const int32_t row = static_cast<int32_t>(mplbdata.operations[s->op].row);
      // Each digit after the first moves the number 3 pixels left: row 7 shifts 0, row 42 shifts
      // 3, row 100 shifts 6. Row 0 is kept away from the logarithm.
      const int32_t shift = row > 0 ? 3 * pixel(std::log10(static_cast<double>(row))) : 0;
      outlinedtext(left + 12 - 3 - shift, (s->top + s->bottom) / 2, charttext("%d", static_cast<int>(row)), !plain);
    }
    const mplbinfo& info = *x.infoof(c.group);
    const spread markers = spreadof(problem, c, info);
    if (markers.shown && x.groups[c.group].count > 1)
      drawspread(c, markers, false);
    return;
  }
}

void markpredecessors(mplbindi& x, uint16_t op) { markrelatives(x, op, true); }

void marksuccessors(mplbindi& x, uint16_t op) { markrelatives(x, op, false); }

void pickoperation(mplbindi& x, int32_t clickx, int32_t clicky, int32_t px, int32_t py)
{
  individual* const shown = chartindi.load();
  auto* target = dynamic_cast<mplbindi*>(shown);
  if (target == nullptr)
    return;
  // The click belongs to the solution on display, so the call is repeated on that one when x is
  // another.
  if (target != &x) {
    pickoperation(*target, clickx, clicky, px, py);
    return;
  }
  if (!(px > detailsx0 && px < detailsx0 + detailswidth))
    return;
  x.orderstations();
  const chartscale scale = chartscaleof(x);
  const int32_t position = pickstation(scale, clickx, clicky);
  if (position < 0)
    return;
  const stationcolumn c = detailslayout(x, scale, static_cast<uint16_t>(position), -1);
  x.stationdisp(clickx, clicky, segmentat(c, py));
  hostcall(repaintfunc)();
  selectgrwindow(0);
}
