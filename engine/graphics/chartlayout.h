#ifndef KV_ENGINE_GRAPHICS_CHARTLAYOUT_H
#define KV_ENGINE_GRAPHICS_CHARTLAYOUT_H

#include <cstdint>
#include <vector>

#include "engine/api/grcontext.h"

class mplbindi;
class mplbinfo;

/// The layout of the main line chart (window 0, 800 x 400, higher for more
/// than 64 stations, grcontext.h): one column per workstation in the
/// solution's station order, 16 to a row, each with the
/// station's maximum peak as its frame, its maximum cycle as the part that
/// the operations fill, and the operations stacked from its baseline. The
/// drawing and every hit test on the chart take their geometry from here,
/// so that a click finds what was drawn under it.
///
/// A station's limits (maximum peak and maximum cycle time, in hundredths)
/// are the individual's per-station tables at the station's number (which
/// is its position along the line whenever every station is in use); the
/// peak of the line file's workstation table at that number scales the
/// variant spread. A station whose limits or scale are not above 0 gets no
/// bars, only its label.

inline constexpr int32_t chartwidth = mainchartwidth;
inline constexpr int32_t stationsperrow = mainchartstationsperrow;
inline constexpr int32_t columnwidth = chartwidth / 32; ///< w
inline constexpr int32_t columnpitch = 2 * columnwidth;
inline constexpr int32_t firstcolumnx = 15;
/// Stations beyond the per-station tables get no column.
inline constexpr uint16_t chartstationlimit = 256;

/// The scale of the whole chart.
struct chartscale {
  uint16_t stations = 0;  ///< columns: the solution's stations, at most `chartstationlimit`
  int32_t height = 0;     ///< the chart's height, `grmainheight`
  int32_t rows = 0;
  int32_t rowheight = 0;  ///< h = (height - 20) / rows: 380 / rows up to 64 stations, then 95
  int32_t barheight = 0;  ///< g = h - 40, at least 1 (rows more than the chart holds overlap)
  double peakmax = 0.0;   ///< largest maximum peak time over the stations drawn
  double cyclemax = 0.0;  ///< largest maximum cycle time over the stations drawn
  int32_t gridstep = 0;   ///< q: a quarter of the pixel height of `cyclemax`
};

/// One stacked segment: the rectangle (x0, top)-(x0 + width, bottom).
struct chartsegment {
  uint16_t op = 0;     ///< the solver operation
  int32_t top = 0;     ///< b - Y, Y the stack's height with this operation
  int32_t bottom = 0;  ///< b - Y of the stack below it
};

/// The column of the station at one display position.
struct stationcolumn {
  uint16_t position = 0;   ///< place in the station order
  uint16_t group = 0;      ///< its group number
  uint16_t station = 0;    ///< its index into the per-station tables
  int32_t row = 0;
  int32_t rowtop = 0;      ///< top_r
  int32_t baseline = 0;    ///< b
  int32_t x0 = 0;
  bool scaled = false;     ///< the station has bars
  double maxpeak = 0.0;    ///< MaxPeak_i
  double maxcycle = 0.0;   ///< MaxCycle_i
  double filepeak = 0.0;   ///< the line file's maximum peak time of the station x 100
  int32_t peakheight = 0;  ///< P: pixel height of the maximum peak
  double cycleheight = 0.0;///< C: pixel height of the maximum cycle
  int32_t peaktop = 0;     ///< t = b - P
  /// The operations in stored order, contiguous from the baseline. When an
  /// operation's work carries the stack beyond the maximum cycle time, its
  /// segment is the overflow block, from the maximum cycle down to the
  /// stack below it, and the operations after it are left out.
  std::vector<chartsegment> segments;
  bool overflow = false;      ///< the last segment is the overflow block
  /// The shown variant's work of every operation, stacked at the same
  /// scale (x0 + w to x0 + w + w/3); empty when all models are shown.
  std::vector<chartsegment> variantsegments;

  /// Pixel height of a time at this column's scale.
  double heightof(double time) const { return maxcycle > 0.0 ? time * cycleheight / maxcycle : 0.0; }
  /// Pixel height of a time at the line file's peak (the spread markers,
  /// the variant's station time).
  double fileheightof(double time) const { return filepeak > 0.0 ? peakheight * time / filepeak : 0.0; }
};

/// The shown variant of the chart: the instance's, or -1 (all models) when
/// it is no variant of the line file.
int32_t chartvariant(const mplbindi& x);

/// The index of a station into the per-station tables.
uint16_t chartstation(const mplbinfo& info);

/// The chart's scale for the solution; `orderstations` must have run.
chartscale chartscaleof(const mplbindi& x);

/// The column at display position `position` (below `scale.stations`),
/// with the stack of `variant` (-1 none).
stationcolumn columnlayout(mplbindi& x, const chartscale& scale, uint16_t position, int32_t variant);

/// The display position of the station whose place in the chart holds the
/// point (x, y): the column by the 50-pixel pitch from x = 15 and the row
/// by the row height from y = 40, both counted toward zero, so that the
/// title band belongs to the first row and the gap after a column to that
/// column. -1 when the point is in no place of a station: without
/// stations, a column before the first or after the sixteenth (a window
/// wider than the chart), a row above the first, or past the last
/// station.
int32_t pickstation(const chartscale& scale, int32_t x, int32_t y);

/// The station details (window 1, 400 x 600 or the size the planner gave
/// it, grcontext.h) show the column of one station enlarged: from x = 15,
/// 100 pixels wide, its maximum peak the whole height from y = 40 to the
/// baseline 20 pixels above the window's bottom (y = 580 at first), with
/// the same stack of work as the main chart.
inline constexpr int32_t detailsx0 = 15;
inline constexpr int32_t detailswidth = 100;
inline constexpr int32_t detailstop = 40;
int32_t detailswindowwidth();
int32_t detailswindowheight();
int32_t detailsbaseline();

/// The enlarged column of the station at display position `position`
/// (below `scale.stations`); with a variant (-1 none) its stack holds the
/// variant's time of every operation, the line's cycle time for a fixed
/// one. A station whose limits are not above 0 gets no bars.
stationcolumn detailslayout(mplbindi& x, const chartscale& scale, uint16_t position, int32_t variant);

/// The text area of the station details beside the column: one slice per
/// operation listed, stacked from the baseline upwards in stored order,
/// from the baseline up to y = 40 (540 pixels at first). An operation is
/// listed when the area holds a slice of at least one text line
/// (`detailsline`) for it: the area lists as many as it holds, all of them
/// when they fit, the first ones in stored order and always the selected
/// one; the others have no slice.
inline constexpr int32_t detailsline = 16;
struct stationslice {
  int32_t top = 0;
  double height = 0.0;
  bool listed = false;
};

/// The slices of group `group`'s operations, one for each: equal, or, when
/// `selected` is the place of one of several operations listed, that one
/// as high as its text block needs (its predecessor and successor lines,
/// its rows of variant squares, its station line; at most what leaves the
/// others listed a line each) and the others sharing the rest, unless the
/// selected one would then be the smaller; `morelines` further lines of 16
/// pixels for the selected one (a name written over more lines). None for
/// an empty group.
std::vector<stationslice> stationslices(mplbindi& x, uint16_t group, int32_t selected, int32_t morelines = 0);

/// The index into `c.segments` of the segment that holds the pixel row y
/// strictly between its top and its bottom; -1 for none.
int32_t segmentat(const stationcolumn& c, int32_t y);

#endif
