#ifndef KV_ENGINE_GRAPHICS_COLUMNPARTS_H
#define KV_ENGINE_GRAPHICS_COLUMNPARTS_H

#include <cstdint>

class mplbinfo;
class mplbinstance;
struct chartsegment;
struct stationcolumn;

/// The parts of a station column that the main chart and the station
/// details draw alike, at their own column width.
///
/// Thread: the window thread.

/// The segment of one operation, `width` pixels wide from the column's
/// left edge: by its kind (halves, thirds; hatched for optional work), or
/// in the colours of an operation that the line file places on its
/// station for good; the fixed overlay; the link's colour in the upper
/// right and lower left quarters; a black line closing its top and a
/// white one below it.
void drawsegment(const stationcolumn& c, const chartsegment& s, int32_t width);

/// The red overflow block of a station whose work crosses its maximum
/// cycle time, `width` pixels wide, with a stem `inset` pixels in from
/// each side above it and an arrow head four pixels wider pointing down
/// at it, from 22 pixels above the block, or from `ceiling` when that is
/// lower (below a label that the arrow would cross).
void drawoverflow(const stationcolumn& c, const chartsegment& s, int32_t width, int32_t inset, int32_t ceiling);

/// The spread markers of a main-chart column: at the heights of the
/// station's smallest and largest time over the variants, shown while the
/// instance shows the spread and the two differ.
struct spread {
  bool shown = false;
  int32_t smallest = 0, largest = 0; ///< pixel rows of the two markers
  uint32_t largestcolour = 0;        ///< yellow when the largest time passes the station's peak
};
spread spreadof(const mplbinstance* problem, const stationcolumn& c, const mplbinfo& info);

/// Draws the two markers across the column with their slanted ticks, or
/// their shadows 4 pixels right and down with `shadow`.
void drawspread(const stationcolumn& c, const spread& s, bool shadow);

#endif
