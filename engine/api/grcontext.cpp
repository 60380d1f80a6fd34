// The graphics context shared by the engine's drawing.
#include "engine/api/grcontext.h"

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
  const int32_t rows = stations > 0 ? (stations - 1) / mainchartstationsperrow + 1 : 1;
  const int32_t fitting = (mainchartdefaultheight - mainchartband) / mainchartrowheight;
  return rows <= fitting ? mainchartdefaultheight : mainchartband + rows * mainchartrowheight;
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
