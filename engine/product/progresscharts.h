#ifndef KV_ENGINE_PRODUCT_PROGRESSCHARTS_H
#define KV_ENGINE_PRODUCT_PROGRESSCHARTS_H

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

/// The five progress charts of a product run (cost, population, balance,
/// lead, spread), all in graph window 3, as the run set-up lays them out:
/// the arguments of each chart's constructor and the colours that differ
/// from a chart's defaults. The progress-curve unit (engine/graphics) makes
/// the charts from these records when it sees a new layout count; the
/// status display takes their samples (three floats a chart).
struct progresschartspec {
  uint32_t curves = 1;
  int32_t width = 0;
  int32_t height = 0;
  int32_t window = 3;
  int32_t left = 0;
  int32_t top = 0;
  uint32_t titlecolour = 0; ///< COLORREF
  std::string title;
  uint8_t fixedtop = 0;
  uint8_t fixedbottom = 0;
  std::string unit;         ///< empty: no unit
  uint8_t percurvescales = 0;
  // Colours per curve (COLORREF) that replace the defaults; empty: the defaults.
  std::vector<uint32_t> curvecolours;
  std::vector<uint32_t> barfill;
  std::vector<uint32_t> valuebarfill;
  std::vector<uint32_t> baroutline;
  int32_t labelcurve = -1;  ///< the curve whose values label the chart; -1 the default
};

inline constexpr int progresschartcount = 5;
enum progresschart : int { chartcost = 0, chartpopulation, chartbalance, chartlead, chartspread };

/// The charts of the last set-up, and the cost chart's title
/// ("Cost Function ( version 8.4 )").
extern std::array<progresschartspec, progresschartcount> progresschartspecs;
extern std::string costfunctiontitle;
/// How many layouts were made: raised after the records are written, so
/// that the drawing on the window thread, seeing a count it has not built
/// from, rebuilds its charts from records complete for it.
extern std::atomic<uint32_t> progresschartlayout;

/// Lays the charts out for a line of `variants` variants (the narrow layout
/// from 2 on) and a peak-time weight `weight` (the balance chart's title
/// shows (1 - w) x 100 and w x 100 percent), and counts the layout.
/// Thread: the set-up's; no drawing of the charts runs meanwhile.
void layoutprogresscharts(int32_t variants, double weight);

#endif
