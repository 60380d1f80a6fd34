// The geometry of the main line chart.
#include "engine/graphics/chartlayout.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/grprimitives.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbinfo.h"
#include "engine/layers/multiproduct/mplbinstance.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/orgfile.h"

namespace {

constexpr int32_t chartrowsheight = 380;
constexpr int32_t charttop = 40;
constexpr int32_t rowmargin = 40;

bool positive(double value) { return std::isfinite(value) && value > 0.0; }

} // namespace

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

chartscale chartscaleof(const mplbindi& x)
{
  chartscale scale;
  if (x.groups == nullptr)
    return scale;
  scale.stations = std::min<uint16_t>(x.k, chartstationlimit);
  if (scale.stations == 0)
    return scale;
  scale.rows = (scale.stations - 1) / stationsperrow + 1;
  scale.rowheight = chartrowsheight / scale.rows;
  scale.barheight = std::max(scale.rowheight - rowmargin, 1);
  for (uint16_t i = 0; i < scale.stations; ++i) {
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

stationcolumn columnlayout(mplbindi& x, const chartscale& scale, uint16_t position, int32_t variant)
{
  stationcolumn c;
  c.position = position;
  c.group = x.stationorder[position];
  c.station = chartstation(*x.infoof(c.group));
  c.row = position / stationsperrow;
  c.rowtop = charttop + c.row * scale.rowheight;
  c.baseline = c.rowtop + scale.barheight;
  c.x0 = firstcolumnx + (position % stationsperrow) * columnpitch;
  if (c.station < chartstationlimit) {
    c.maxpeak = x.peaklimits[c.station];
    c.maxcycle = x.cycletimes[c.station];
    if (orgfile != nullptr && orgfile->workstations != nullptr && c.station < orgfile->workstations->count)
      c.filepeak = orgfile->workstations->peaktimes[c.station] * 100.0;
  }
  c.scaled = positive(scale.peakmax) && positive(c.maxpeak) && positive(c.maxcycle) && positive(c.filepeak);
  if (!c.scaled)
    return c;

  const int32_t b = c.baseline;
  c.peakheight = pixel(scale.barheight * c.maxpeak / scale.peakmax);
  c.cycleheight = c.peakheight / c.maxpeak * c.maxcycle;
  c.peaktop = b - c.peakheight;

  const group& station = x.groups[c.group];
  double sum = 0.0, height = 0.0;
  for (uint16_t j = 0; j < station.count; ++j) {
    const uint16_t op = x.objects[station.first + j];
    const double work = opoperators[op] * x.durations[op];
    const double below = height;
    sum += work;
    height += c.heightof(work);
    if (sum > c.maxcycle) {
      c.overflow = true;
      c.segments.push_back({op, pixel(b - c.cycleheight), pixel(b - below)});
      break;
    }
    c.segments.push_back({op, pixel(b - height), pixel(b - below)});
  }

  if (variant >= 0) {
    height = 0.0;
    for (uint16_t j = 0; j < station.count; ++j) {
      const uint16_t op = x.objects[station.first + j];
      const double below = height;
      height += c.heightof(x.opvarianttime(op, variant));
      c.variantsegments.push_back({op, pixel(b - height), pixel(b - below)});
    }
  }
  return c;
}
