// The progress window's charts, made from the run set-up's layout and fed
// with the samples of the product's status display.
#include "engine/graphics/progresscurves.h"

#include <algorithm>
#include <atomic>

#include "engine/product/progresscharts.h"
#include "engine/product/tavuindi.h"

std::vector<TaskCurves> taskcurves;

namespace {

// The layout count the charts were made from; 0 before any layout.
uint32_t madefrom = 0;

void overwrite(TaskCurves& chart, TaskCurves::colourgroup group, const std::vector<uint32_t>& colours)
{
  const size_t curves = std::min<size_t>(colours.size(), 3);
  for (size_t i = 0; i < curves; ++i)
    chart.colours[static_cast<size_t>(group) * 3 + i] = colours[i];
}

void makecharts()
{
  taskcurves.clear();
  taskcurves.reserve(progresschartspecs.size());
  for (const progresschartspec& s : progresschartspecs) {
    TaskCurves& chart =
        taskcurves.emplace_back(static_cast<int32_t>(std::min<uint32_t>(s.curves, 3)), s.width, s.height, s.window,
                                s.left, s.top, s.titlecolour, s.title, s.fixedtop != 0, s.fixedbottom != 0, s.unit,
                                s.percurvescales != 0);
    // The layout's colours replace the defaults curve by curve. A value bar
    // is filled with its curve's colour, so the layout's value-bar colour
    // outlines the bar's segments.
    overwrite(chart, TaskCurves::legendbar, s.barfill);
    overwrite(chart, TaskCurves::legendoutline, s.baroutline);
    overwrite(chart, TaskCurves::curvecolour, s.curvecolours);
    overwrite(chart, TaskCurves::valueoutline, s.valuebarfill);
    chart.labelcurve = s.labelcurve >= 0 && s.labelcurve < 3 ? static_cast<int8_t>(s.labelcurve) : -1;
  }
}

} // namespace

void drawprogresscurves(individual& x)
{
  const uint32_t layout = progresschartlayout.load(std::memory_order_acquire);
  if (layout != madefrom) {
    makecharts();
    madefrom = layout;
  }
  if (auto* product = dynamic_cast<tavuindi*>(&x)) {
    for (size_t c = 0; c < taskcurves.size(); ++c) {
      if (product->statussampled[c] == 0)
        continue;
      taskcurves[c].addtaskcurvessample(product->statussamples[c]);
      product->statussampled[c] = 0;
    }
  }
  for (TaskCurves& chart : taskcurves)
    chart.drawtaskcurves();
}
