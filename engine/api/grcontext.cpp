// The graphics context shared by the engine's drawing.
#include "engine/api/grcontext.h"

#include <algorithm>

#include "engine/api/callbacks.h"

std::atomic<tavu_dc*> grdc{nullptr};
std::atomic<uint32_t> grpencolor{nopencolor};
std::atomic<uint8_t> grwindow{0};
uint32_t grbrushcolor = 0;
int32_t grbrushstyle = 0;
std::atomic<individual*> chartindi{nullptr};
std::atomic<int32_t> chartclickx{0};
std::atomic<int32_t> chartclicky{0};
std::atomic<uint8_t> drawingtaskcurves{0};
std::atomic<int32_t> grmainheight{mainchartdefaultheight};

int32_t mainchartheight(int32_t stations)
{
  // Rounds up to whole rows: 64 stations give 63 / 16 + 1 = 4, 65 give 5. A count of zero or less
  // still gets one row.
  const int32_t rows = stations > 0 ? (stations - 1) / mainchartstationsperrow + 1 : 1;
  // (400 - 20) / 95 gives 4 rows that fit, so 65 stations make the chart 20 + 5 * 95 = 495 high.
  const int32_t fitting = (mainchartdefaultheight - mainchartband) / mainchartrowheight;
  return rows <= fitting ? mainchartdefaultheight : mainchartband + rows * mainchartrowheight;
}

namespace {

// Width and height of windows 1 and 2, one word each so that a size is
// read whole.
std::atomic<int64_t> sidesizes[2] = {int64_t{sidewindowwidth} << 32 | sidewindowheight,
                                     int64_t{sidewindowwidth} << 32 | sidewindowheight};

} // namespace

void sidewindowsize(int32_t window, int32_t& width, int32_t& height)
{
  // Set before the window is checked, so that both outputs hold a value on the early return too.
  width = sidewindowwidth;
  height = sidewindowheight;
  if (window != 1 && window != 2)
    return;
  const int64_t size = sidesizes[window - 1].load(std::memory_order_relaxed);
  width = static_cast<int32_t>(size >> 32);
  height = static_cast<int32_t>(size & 0xFFFFFFFF);
}

bool setsidewindowsize(int32_t window, int32_t width, int32_t height)
{
  if (window != 1 && window != 2)
    return false;
  width = std::clamp(width, sidewindowwidth, sidewindowlargest);
  height = std::clamp(height, sidewindowleast, sidewindowlargest);
  // Width goes in the high half, height in the low. The clamp keeps the height positive; a
  // negative one would sign-extend and overwrite the width's bits.
  const int64_t size = int64_t{width} << 32 | height;
  // The exchange hands back the former size, so storing and comparing are one atomic step.
  return sidesizes[window - 1].exchange(size, std::memory_order_relaxed) != size;
}

void selectgrwindow(int32_t window)
{
  hostcall(selectgrdevice)(window);
  grpencolor = nopencolor;
  grwindow = static_cast<uint8_t>(window);
}

void forgetchart()
{
  chartindi = nullptr;
  chartclickx = 0;
  chartclicky = 0;
}
