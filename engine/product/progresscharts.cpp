// The layout of the progress charts of a product run.
#include "engine/product/progresscharts.h"

#include <cstdio>

// Fills the shared chart records for a run, choosing between two geometries by the number of
// variants. Each record is built whole by `chart` and assigned over the old one, then two of them
// get their own colours, and last the layout counter is raised to announce the set.
std::array<progresschartspec, progresschartcount> progresschartspecs;
std::string costfunctiontitle;
std::atomic<uint32_t> progresschartlayout{0};

namespace {

// Fields without a parameter keep the defaults of `progresschartspec`: window 3, no fixed top,
// label curve -1 and empty colour lists.
progresschartspec chart(uint32_t curves, int32_t width, int32_t height, int32_t left, int32_t top, uint32_t colour,
                        std::string title, uint8_t fixedbottom, std::string unit, uint8_t scales)
{
  progresschartspec spec;
  spec.curves = curves;
  spec.width = width;
  spec.height = height;
  spec.left = left;
  spec.top = top;
  spec.titlecolour = colour;
  spec.title = std::move(title);
  spec.fixedbottom = fixedbottom;
  spec.unit = std::move(unit);
  spec.percurvescales = scales;
  return spec;
}

} // namespace

void layoutprogresscharts(int32_t variants, double weight)
{
  char text[128];
  std::snprintf(text, sizeof text, "Cost Function ( version %s )", "8.4");
  costfunctiontitle = text;
  // The cost title is already copied out, so the buffer can be reused. A weight of 0.3 gives
  // "Balance 70.0 % / Spread 30.0 %".
  std::snprintf(text, sizeof text, "Balance %.1f %% / Spread %.1f %%", (1.0 - weight) * 100.0, weight * 100.0);
  const std::string balance = text;
  const char* population = "Population Best / Average / Worst";
  const char* spread = "Spread Best / Average / Worst";

  auto& specs = progresschartspecs;
  if (variants < 2) {
    specs[chartcost] = chart(1, 400, 100, 0, 0, 0xC00000, costfunctiontitle, 1, "", 0);
    specs[chartpopulation] = chart(3, 400, 100, 0, 100, 0xC000, population, 0, "", 0);
    specs[chartbalance] = chart(2, 1600, 100, 1000, 100, 0xE0, balance, 0, " %", 0);
    specs[chartlead] = chart(3, 400, 100, 0, 200, 0xD0D0,
                             "Max Lead vs. Cycle / Avg Cycle Overflow / Min Lead vs. Cycle", 0, " %", 0);
    specs[chartspread] = chart(3, 1600, 100, 1300, 200, 0xE08080, spread, 1, " %", 0);
  } else {
    // Two columns, each 300 high: cost and balance at 150 each on the left, lead, spread and
    // population at 100 each on the right.
    specs[chartcost] = chart(1, 200, 150, 0, 0, 0xC00000, costfunctiontitle, 1, "", 0);
    specs[chartpopulation] = chart(3, 200, 100, 200, 200, 0xC000, population, 0, "", 0);
    specs[chartbalance] = chart(2, 200, 150, 0, 150, 0xE0, balance, 0, " %", 1);
    specs[chartlead] = chart(3, 200, 100, 200, 0, 0xD0D0, "Max Lead v Cycle / Avg Over / Min Lead v Cycle", 0, " %", 0);
    specs[chartspread] = chart(3, 200, 100, 200, 100, 0xE08080, spread, 1, " %", 0);
  }

  // Colours come after the branches because the assignments there replace whole records, lists
  // included. Each list has one entry per curve.
  progresschartspec& b = specs[chartbalance];
  b.curvecolours = {0xE0E0, 0xE08080};
  b.barfill = {0x4040, 0x402020};
  b.valuebarfill = {0xD0D0, 0xD07070};
  b.baroutline = {0x3030, 0x301010};
  progresschartspec& l = specs[chartlead];
  l.curvecolours = {0x8080FF, 0xE08080, 0xE000};
  l.barfill = {0x40, 0x404040, 0x4000};
  l.valuebarfill = {0xD0, 0xD08080, 0xD000};
  l.baroutline = {0x30, 0x304040, 0x3000};
  l.labelcurve = 0;
  // Must stay last: the release makes the writes above visible to a thread whose acquire load sees
  // the new count.
  progresschartlayout.fetch_add(1, std::memory_order_release);
}
