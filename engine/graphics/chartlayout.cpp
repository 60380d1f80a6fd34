// The geometry of the main line chart.
#include "engine/graphics/chartlayout.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/grprimitives.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbinfo.h"
#include "engine/layers/multiproduct/mplbinstance.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/linetables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"

namespace {

// `rowmargin` is the part of each row's height that the bars leave free below their baseline.
constexpr int32_t charttop = 40;
constexpr int32_t rowmargin = 40;

// Guards the divisors of the layout: NaN, infinities, zero and negative values all fail.
bool positive(double value) { return std::isfinite(value) && value > 0.0; }

} // namespace

// The variant whose times the chart stacks beside the work, or -1 for none. The number must lie
// inside `nvariants` and inside all three variant arrays, so a caller can index any of them with
// it.
int32_t chartvariant(const mplbindi& x)
{
  const auto* problem = dynamic_cast<const mplbinstance*>(x.inst);
  if (problem == nullptr || orgfile == nullptr)
    return -1;
  const int32_t v = problem->shownvariant;
  const size_t known = std::min({orgfile->varnames.size(), orgfile->varpercents.size(), orgfile->varcolors.size()});
  return v >= 0 && v < orgfile->nvariants && static_cast<size_t>(v) < known ? v : -1;
}

uint16_t chartstation(const mplbinfo& info) { return info.stationnumber; }

// One scale for all the columns shown, taken from the largest usable limits among them, so that
// bar heights compare across stations. Without groups or stations the scale is returned early.
chartscale chartscaleof(const mplbindi& x)
{
  chartscale scale;
  if (x.groups == nullptr)
    return scale;
  scale.stations = std::min<uint16_t>(x.k, chartstationlimit);
  if (scale.stations == 0)
    return scale;
  scale.height = grmainheight.load();
  // Rounds up: a full row of stations gives 1 row, and one station more gives 2.
  scale.rows = (scale.stations - 1) / stationsperrow + 1;
  scale.rowheight = (scale.height - mainchartband) / scale.rows;
  scale.barheight = std::max(scale.rowheight - rowmargin, 1);
  for (uint16_t i = 0; i < scale.stations; ++i) {
    // `stationorder` yields a group, while the limits are indexed by station number, hence the
    // step through `infoof`.
    const uint16_t s = chartstation(*x.infoof(x.stationorder[i]));
    if (s >= chartstationlimit)
      continue;
    if (positive(x.peaklimits[s]))
      scale.peakmax = std::max(scale.peakmax, x.peaklimits[s]);
    if (positive(x.cycletimes[s]))
      scale.cyclemax = std::max(scale.cyclemax, x.cycletimes[s]);
  }
  if (scale.peakmax > 0.0)
    scale.gridstep = pixel(scale.barheight / scale.peakmax * scale.cyclemax) / 4;
  return scale;
}

namespace {

// The limits of the column's station, and whether it gets bars.
void stationlimits(mplbindi& x, const chartscale& scale, stationcolumn& c)
{
  c.group = x.stationorder[c.position];
  c.station = chartstation(*x.infoof(c.group));
  if (c.station < chartstationlimit) {
    c.maxpeak = x.peaklimits[c.station];
    c.maxcycle = x.cycletimes[c.station];
    if (orgfile != nullptr && orgfile->workstations != nullptr && c.station < orgfile->workstations->count)
      c.filepeak = orgfile->workstations->peaktimes[c.station] * 100.0;
  }
  // The layouts divide by `peakmax` and `maxpeak`, so they stop early when this is false.
  c.scaled = positive(scale.peakmax) && positive(c.maxpeak) && positive(c.maxcycle) && positive(c.filepeak);
}

// The operations' work stacked from the baseline, up to the one that
// crosses the maximum cycle time.
void stackwork(mplbindi& x, stationcolumn& c)
{
  const int32_t b = c.baseline;
  const group& station = x.groups[c.group];
  // Heights add up unrounded and only the edges go through `pixel`, so each segment's bottom
  // equals the top of the one below, with no gaps from rounding.
  double sum = 0.0, height = 0.0;
  for (uint16_t j = 0; j < station.count; ++j) {
    const uint16_t op = x.objects[station.first + j];
    const double work = opoperators[op] * x.durations[op];
    const double below = height;
    sum += work;
    height += c.heightof(work);
    // With a maximum of 100 and work of 30, 40 and 50, the sums are 30, 70 and 120: the third
    // segment is cut at the cycle height, and later operations get none, so `segments` may be
    // shorter than the station.
    if (sum > c.maxcycle) {
      c.overflow = true;
      c.segments.push_back({op, pixel(b - c.cycleheight), pixel(b - below)});
      break;
    }
    c.segments.push_back({op, pixel(b - height), pixel(b - below)});
  }
}

// The variant's time of every operation stacked from the baseline; a
// fixed operation counts the line's cycle time with `fixedcycle`.
void stackvariant(mplbindi& x, stationcolumn& c, int32_t variant, bool fixedcycle)
{
  // Unlike `stackwork`, this has no cut at the cycle time, so every operation gets a segment.
  const int32_t b = c.baseline;
  const group& station = x.groups[c.group];
  double height = 0.0;
  for (uint16_t j = 0; j < station.count; ++j) {
    const uint16_t op = x.objects[station.first + j];
    const bool fixed = fixedcycle && mplbdata.operations[op].timemode == timesfixed;
    const double below = height;
    height += c.heightof(fixed ? static_cast<double>(mplbdata.cycletime) : x.opvarianttime(op, variant));
    c.variantsegments.push_back({op, pixel(b - height), pixel(b - below)});
  }
}

} // namespace

// Places one station's column in the main chart. A column that is not `scaled` comes back with its
// position and limits but without segments.
stationcolumn columnlayout(mplbindi& x, const chartscale& scale, uint16_t position, int32_t variant)
{
  stationcolumn c;
  c.position = position;
  c.row = position / stationsperrow;
  c.rowtop = charttop + c.row * scale.rowheight;
  c.baseline = c.rowtop + scale.barheight;
  c.x0 = firstcolumnx + (position % stationsperrow) * columnpitch;
  stationlimits(x, scale, c);
  if (!c.scaled)
    return c;
  // Bars of 200 pixels, a `maxpeak` of 60 and a `peakmax` of 80 give a peak height of 150; a
  // `maxcycle` of 40 then lies at 150 / 60 * 40 = 100. `stackwork` reads the cycle height, so it
  // comes later.
  c.peakheight = pixel(scale.barheight * c.maxpeak / scale.peakmax);
  c.cycleheight = c.peakheight / c.maxpeak * c.maxcycle;
  c.peaktop = c.baseline - c.peakheight;
  stackwork(x, c);
  if (variant >= 0)
    stackvariant(x, c, variant, false);
  return c;
}

// Inverts the placement of `columnlayout`: a point gives a position in the station order, or -1.
// The first test also keeps the row division from dividing by zero.
int32_t pickstation(const chartscale& scale, int32_t x, int32_t y)
{
  if (scale.stations == 0 || scale.rowheight <= 0)
    return -1;
  const int64_t column = (int64_t{x} - firstcolumnx) / columnpitch;
  const int64_t row = (int64_t{y} - charttop) / scale.rowheight;
  if (column < 0 || column >= stationsperrow || row < 0)
    return -1;
  // The last row may be partly filled, so a valid row and column can still lie past the last
  // station.
  const int64_t position = row * stationsperrow + column;
  return position < scale.stations ? static_cast<int32_t>(position) : -1;
}

int32_t detailswindowwidth()
{
  int32_t width = 0, height = 0;
  sidewindowsize(1, width, height);
  return width;
}

int32_t detailswindowheight()
{
  int32_t width = 0, height = 0;
  sidewindowsize(1, width, height);
  return height;
}

int32_t detailsbaseline() { return detailswindowheight() - 20; }

stationcolumn detailslayout(mplbindi& x, const chartscale& scale, uint16_t position, int32_t variant)
{
  stationcolumn c;
  c.position = position;
  c.rowtop = detailstop;
  c.baseline = detailsbaseline();
  c.x0 = detailsx0;
  stationlimits(x, scale, c);
  if (!c.scaled)
    return c;
  // The station's own peak limit fills the whole area here, so its height does not depend on the
  // other stations, as it does in the main chart.
  c.peakheight = c.baseline - detailstop;
  c.cycleheight = c.peakheight / c.maxpeak * c.maxcycle;
  c.peaktop = detailstop;
  stackwork(x, c);
  if (variant >= 0)
    stackvariant(x, c, variant, true);
  return c;
}

// The index of the segment under `y`, which is also the operation's place in the station, as
// `stackwork` adds them in order. Both edges are excluded, so a point on a border hits nothing.
int32_t segmentat(const stationcolumn& c, int32_t y)
{
  for (size_t j = 0; j < c.segments.size(); ++j)
    if (c.segments[j].top < y && y < c.segments[j].bottom)
      return static_cast<int32_t>(j);
  return -1;
}

// Divides the details area among the station's operations, from the baseline up, with more room
// for the selected one. The result has an element for every operation, listed or not; a `selected`
// outside the station counts as none.
std::vector<stationslice> stationslices(mplbindi& x, uint16_t number, int32_t selected, int32_t morelines)
{
  const group& station = x.groups[number];
  const uint16_t n = station.count;
  std::vector<stationslice> slices(n);
  if (n == 0)
    return slices;
  const int32_t baseline = detailsbaseline();
  const double area = baseline - detailstop;
  if (selected >= n)
    selected = -1;
  // As many as the area holds a line each, the selected one among them.
  const uint16_t listed = static_cast<uint16_t>(std::clamp<int64_t>(static_cast<int64_t>(area / detailsline), 1, n));
  for (uint16_t j = 0; j < listed; ++j)
    slices[j].listed = true;
  // The selected operation takes the place of the last one listed, so the number of slices stays
  // `listed`.
  if (selected >= listed) {
    slices[listed - 1u].listed = false;
    slices[static_cast<size_t>(selected)].listed = true;
  }
  std::vector<double> heights(n, area / listed);
  if (selected >= 0 && listed > 1) {
    const uint16_t op = x.objects[station.first + selected];
    // Text lines beyond the first at seven entries a line: 7 entries need 0 more, 8 need 1 and 15
    // need 2.
    const auto listlines = [](const precedence* lists, uint16_t o) {
      const uint16_t count = lists != nullptr ? lists[o].count : 0;
      return count > 0 ? (count - 1) / 7 : 0;
    };
    // The cap leaves each other slice at least `detailsline`; `listed > 1` keeps the division
    // below from dividing by zero.
    const double wanted = std::min(
        area - static_cast<double>(detailsline) * (listed - 1),
        138.0 + 16.0 * (listlines(predlist, op) + listlines(succlist, op)) +
            16.0 * (mplbdata.variants->nvariants / 12) +
            (mplbdata.operations[op].filestation != nofilestation ? 16.0 : 0.0) + 16.0 * morelines);
    const double share = (area - wanted) / (listed - 1);
    // Applied only when it does not shrink the selected slice below the others. An area of 400
    // with 5 slices and 200 wanted leaves 50 for each other; 600 with 3 slices and 138 wanted
    // would leave 231, so all stay at 200.
    if (!(wanted < share)) {
      std::fill(heights.begin(), heights.end(), share);
      heights[static_cast<size_t>(selected)] = wanted;
    }
  }
  // The last slice listed reaches the top of the area, whatever the sum
  // of the heights below it rounds to.
  double bottom = baseline;
  uint16_t left = listed;
  for (uint16_t j = 0; j < n; ++j) {
    // Unlisted operations take no room and leave `bottom` where it is.
    if (!slices[j].listed)
      continue;
    const double top = --left == 0 ? detailstop : bottom - heights[j];
    slices[j].top = pixel(top);
    slices[j].height = heights[j];
    bottom = top;
  }
  return slices;
}
