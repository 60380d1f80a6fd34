// The strip charts of a search's progress.
#include "engine/graphics/taskcurves.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <utility>

#include "engine/api/callbacks.h"
#include "engine/api/grcontext.h"
#include "engine/graphics/grprimitives.h"

namespace {

constexpr size_t titlelimit = 255;
constexpr size_t unitlimit = 9;
constexpr float initialbottom = 268435456.0f; // 2^28: above any sample the charts expect

} // namespace

TaskCurves::TaskCurves(int32_t curves, int32_t width, int32_t height, int32_t window, int32_t left, int32_t top,
                       uint32_t titlecolour, const std::string& title, bool fixedtop, bool fixedbottom,
                       const std::string& unit, bool perscale)
    : width(width), height(height), left(left), top(top), title(title.substr(0, titlelimit)),
      titlecolour(titlecolour), n(std::clamp(curves, 1, 3)), fixedtop(fixedtop), fixedbottom(fixedbottom),
      unit(unit.substr(0, unitlimit)), perscale(perscale), labelwidth(std::min(height, 140)), window(window)
{
  legendleft = left + 33;
  legendright = height <= 140 ? left + height - 53 : left + 87;
  legendbottom = top + height - 33;
  legendtop = top + 43;
  slotwidth = static_cast<float>(legendright - legendleft) / static_cast<float>(n);
  segments = (legendbottom - legendtop) / 3;
  gridstep = static_cast<float>(height - 56) / 7.0f;
  plotheight = static_cast<float>(height - 56);
  // A chart narrower than its label column still keeps one sample set, so
  // that the ring arithmetic never divides by zero.
  capacity = n * std::max((width - labelwidth - 16) / 2, 1);
  ring.assign(static_cast<size_t>(capacity), novalue);
  if (perscale) {
    topscale.assign(static_cast<size_t>(n), 0.001f);
    bottomscale.assign(static_cast<size_t>(n), 0.0f);
  } else {
    topscale.assign(static_cast<size_t>(n), fixedtop ? 200.0f : 0.0f);
    bottomscale.assign(static_cast<size_t>(n), fixedbottom ? 0.0f : initialbottom);
  }
}

void TaskCurves::addtaskcurvessample(float* values)
{
  for (int32_t i = 0; i < n; ++i) {
    float& value = values[i];
    float& stored = ring[static_cast<size_t>(writepos + i)];
    if (!std::isfinite(value)) {
      stored = novalue;
      continue;
    }
    float& topvalue = topscale[static_cast<size_t>(perscale ? i : 0)];
    float& bottomvalue = bottomscale[static_cast<size_t>(perscale ? i : 0)];
    if (fixedtop)
      value = std::min(value, topvalue);
    else
      topvalue = std::max(topvalue, value);
    if (!fixedbottom)
      bottomvalue = std::min(bottomvalue, value);
    stored = value;
  }
  samplecount += 2;
  writepos = (writepos + n) % capacity;
}

void TaskCurves::drawsegment(int32_t i, int32_t j, uint32_t outline, uint32_t rampoutline)
{
  const double slot = legendleft + static_cast<double>(i) * slotwidth;
  const int32_t slotleft = pixel(slot);
  const int32_t slotright = pixel(slot + slotwidth - 1.0);
  const int32_t ramp = pixel(slot + (slotwidth - 1.0) * j / segments);
  const int32_t lower = legendbottom - 3 * j;
  usepen(outline);
  drawrect(slotleft, lower - 2, slotright, lower);
  usepen(rampoutline);
  drawrect(slotleft, lower - 2, ramp, lower);
}

void TaskCurves::drawtaskcurvestitle()
{
  usebrush(titlecolour, brushsolid);
  usepen(0x000000);
  drawrect(left, top, left + width, top + 20);
  usepen(0xB08080);
  drawline(left + 1, top + 1, left + 1, top + 19);
  drawline(left + 1, top + 18, left + width - 2, top + 18);
  usepen(0xE0E0E0);
  drawline(left + 1, top + 1, left + width - 2, top + 1);
  drawline(left + width - 2, top + 1, left + width - 2, top + 18);
  // A title wider than its bar loses whole words from its end; the text
  // is measured on the chart's surface.
  const int32_t room = width - 12;
  std::string shown = title;
  if (hostcall(getstringwidthfunc)(0, shown.c_str()) > room) {
    for (size_t blank = shown.rfind(' '); blank != std::string::npos && blank > 0; blank = shown.rfind(' ')) {
      shown.erase(blank);
      while (!shown.empty() && (shown.back() == ' ' || shown.back() == '/'))
        shown.pop_back();
      if (hostcall(getstringwidthfunc)(0, (shown + "...").c_str()) <= room) {
        shown += "...";
        break;
      }
    }
  }
  outlinedtext(left + 5, top + 7, shown.c_str(), false);
}

void TaskCurves::drawtaskcurves()
{
  selectgrwindow(window);
  const int32_t right = left + width, bottom = top + height;

  // The frame, the legend and plot panels with their bevels, and the two
  // black screens.
  usepen(0xA0A0A0);
  usebrush(0xC0C0C0, brushsolid);
  drawrect(left, top, right, bottom);
  usepen(0x303030);
  drawrect(left + 3, top + 23, left + labelwidth - 23, bottom - 3);
  drawrect(left + labelwidth - 17, top + 23, right - 3, bottom - 3);
  // A bevel inside each panel, once the panels are high enough for one.
  if (height - 26 > 3) {
    const std::pair<int32_t, int32_t> edges[] = {{left + 4, left + labelwidth - 25}, {left + labelwidth - 16, right - 5}};
    for (const auto& [x0, x1] : edges) {
      usepen(0xB08080);
      drawline(x0, top + 24, x0, bottom - 4);
      drawline(x0, bottom - 5, x1, bottom - 5);
      usepen(0xE0E0E0);
      drawline(x0, top + 24, x1, top + 24);
      drawline(x1, top + 24, x1, bottom - 5);
    }
  }
  usepen(0x000000);
  usebrush(0x000000, brushsolid);
  drawrect(left + 13, top + 33, left + labelwidth - 33, bottom - 13);
  drawrect(left + labelwidth - 7, top + 33, right - 13, bottom - 13);

  drawtaskcurvestitle();

  for (int32_t i = 0; i < n; ++i) {
    usebrush(colour(legendbar, i), brushsolid);
    for (int32_t j = 0; j < segments; ++j)
      drawsegment(i, j, colour(legendoutline, i), colour(legendbar, i));
  }

  // The label of the latest value, shown whenever the newest sample set
  // holds one, also right after the ring has wrapped to its start.
  const bool chosen = labelcurve >= 0 && labelcurve < n;
  const int32_t labelled = chosen ? labelcurve : (n - 1) / 2;
  usepen(colour(curvecolour, labelled));
  const float shown = ring[static_cast<size_t>(latest(labelled))];
  if (shown != novalue) {
    const char* format = unit.empty() ? "%.3f%s" : chosen ? "%.1f%s" : "%.2f%s";
    valuelabel = charttext(format, static_cast<double>(shown), unit.c_str());
    drawtext(pixel(n * slotwidth * 0.5 + legendleft - 15), legendbottom + 4, valuelabel.c_str());
  }

  // The value bars: the latest value against the top scale, in segments.
  for (int32_t i = 0; i < n; ++i) {
    const float v = ring[static_cast<size_t>(latest(i))];
    if (topof(i) == 0.0f || v == novalue)
      continue;
    usebrush(colour(curvecolour, i), brushsolid);
    usepen(colour(curvecolour, i));
    const double full = static_cast<double>(v) * segments / topof(i);
    const int32_t count = full > 0.0 ? static_cast<int32_t>(std::min(full, static_cast<double>(segments))) : 0;
    for (int32_t j = 0; j < count; ++j)
      drawsegment(i, j, colour(valueoutline, i), colour(curvecolour, i));
  }

  // The plot's frame.
  const int32_t plotleft = left + labelwidth - 2, plotright = right - 18;
  const int32_t plottop = top + 38, plotbottom = bottom - 18;
  usebrush(0x008000, brushsolid);
  usepen(0x606060);
  drawline(plotleft, plottop, plotright, plottop);
  drawline(plotright, plottop, plotright, plotbottom);
  drawline(plotright, plotbottom, plotleft, plotbottom);
  drawline(plotleft, plotbottom, plotleft, plottop);

  // The grid, its vertical lines scrolling left with the samples. A chart
  // too low for a grid step of a pixel has no grid: the step would not
  // advance the lines.
  if (gridstep >= 1.0f) {
    for (int32_t k = 0; k < 7; ++k) {
      const int32_t y = pixel(plotbottom - k * static_cast<double>(gridstep));
      drawline(plotleft, y, plotright, y);
    }
    const int64_t step = static_cast<int64_t>(gridstep);
    for (double x = gridstep + plotleft - static_cast<double>(samplecount % step) + 2.0; x < right - 20; x += gridstep)
      drawline(pixel(x), plottop, pixel(x), plotbottom);
  }

  // The curves, a point every 2 pixels, the newest sample set at the last
  // point. The plot holds fewer points than the ring holds sample sets.
  const int32_t first = left + labelwidth + 2 - static_cast<int32_t>(samplecount % 2);
  const int32_t points = first < plotright ? (plotright - first + 1) / 2 : 0;
  const int32_t sets = capacity / n;
  assert(points < sets);
  for (int32_t i = 0; i < n; ++i) {
    const double high = topof(i), low = bottomof(i);
    if (high == low) {
      if (perscale)
        continue;
      break;
    }
    usepen(colour(curvecolour, i));
    int32_t index = (writepos + (sets - points) * n) % capacity;
    bool started = false;
    int32_t previous = 0;
    for (int32_t x = first; x < plotright; x += 2, index = (index + n) % capacity) {
      const float v = ring[static_cast<size_t>(index + i)];
      if (v == novalue)
        continue;
      const int32_t y = pixel(plottop + plotheight - plotheight * (v - low) / (high - low));
      drawline(x, started ? previous : y, x + 2, y);
      previous = y;
      started = true;
    }
  }
}
