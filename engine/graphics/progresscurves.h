#ifndef KV_ENGINE_GRAPHICS_PROGRESSCURVES_H
#define KV_ENGINE_GRAPHICS_PROGRESSCURVES_H

#include <vector>

#include "engine/graphics/taskcurves.h"

class individual;

/// The progress window's charts: the five `TaskCurves` of a product run
/// (cost, population, balance, lead, spread, in the order of
/// `progresschart`), made from the run set-up's records
/// (`progresschartspecs`) with their colours and label curve. Empty until
/// the first drawing after a set-up.
///
/// The charts live on the window thread. The product's status display
/// takes its samples on the run thread (`tavuindi::statussamples`, with
/// `statussampled` marking the charts that got one) and then asks, through
/// the host's synchronous graph request, for the drawing below; the
/// drawing moves the samples into the charts. So a chart is only ever
/// touched by the window thread, and a status update adds one sample set
/// to a chart however often the window is drawn.
extern std::vector<TaskCurves> taskcurves;

/// Draws the progress window for `x`, the solution whose status display
/// asked for it: when the run set-up has laid the charts out since they
/// were last made, makes them anew; adds each sample `x` took for a chart
/// and has not handed over yet, and marks it handed over (a solution of
/// another problem has none); then draws the five charts in order. The
/// caller repaints.
/// Thread: the window thread.
void drawprogresscurves(individual& x);

#endif
