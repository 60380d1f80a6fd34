// The labels of a station column in the main chart: its number under the
// column and its load above it, by the multi-product layer and by the
// product.
#include <cmath>

#include "engine/graphics/grprimitives.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbinfo.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavuinfo.h"

namespace {

// Draws the text twice, one pixel apart, so the number looks bold.
void stationnumberlabel(int32_t x, int32_t y, int32_t number)
{
  usepen(0x000000);
  const charttext label("%d", number);
  drawtext(x, y - 3, label);
  drawtext(x + 1, y - 3, label);
}

} // namespace

void mplbinfo::drawlabel(int32_t x, int32_t y, int32_t number) { stationnumberlabel(x, y, number); }

// Ignores the number passed in and shows the station's own `stationnumber`.
void tavuinfo::drawlabel(int32_t x, int32_t y, int32_t) { stationnumberlabel(x, y, stationnumber); }

void mplbindi::drawstationload(int32_t x, int32_t y, float load)
{
  if (load < 1.0f) {
    usepen(0x000000);
    drawtext(x + 1, y - 15, charttext("%.2f", load));
    return;
  }
  // The tolerance absorbs rounding just above 1: a load of 1.0005 shows as "(1.0)", while 1.004
  // shows as "1.00" in the overload colour.
  const bool full = static_cast<double>(load) - 1.0 < 0.001;
  usepen(full ? 0x007F00 : 0x0000FF);
  const charttext label = full ? charttext("(1.0)") : charttext("%.2f", load);
  drawtext(x + 1, y - 15, label);
  drawtext(x, y - 15, label);
}

// Labels the deviation from a full load, not the load itself: 0.97 gives "- 0.03" and 1.2 gives
// "+0.20".
void tavuindi::drawstationload(int32_t x, int32_t y, float load)
{
  const double d = static_cast<double>(load) - 1.0;
  const double e = std::fabs(d);
  // Deviations that would print as 0.00 get no label; the negated test also drops a NaN load.
  if (!(e >= 0.005))
    return;
  const charttext label = d > 0.0 ? charttext("+%.2f", e) : charttext("- %.2f", e);
  // Large deviations are bold whichever their sign, so a nearly empty station stands out like an
  // overloaded one.
  if (e > 0.1) {
    usepen(0x0000FF);
    drawtext(x - 2, y - 15, label);
    drawtext(x - 3, y - 15, label);
    return;
  }
  usepen(e >= 0.05 ? 0x000000 : 0x007F00);
  drawtext(x - 2, y - 15, label);
}
