// Precedence-graph positions of a line and their scaling.
#include "engine/linefile/graphextent.h"

#include <algorithm>
#include <cmath>

#include "engine/api/channels.h"
#include "engine/linefile/orgfile.h"

namespace {

// The coordinate held to the window's 16-bit range, with a log line when
// it lay outside.
double within16bits(double coordinate, const char* axis, int32_t op)
{
  constexpr double lowest = -32768.0;
  constexpr double highest = 32767.0;
  // Holding the value here also keeps the later casts to int32_t in range.
  const double kept = std::clamp(coordinate, lowest, highest);
  if (kept != coordinate)
    txtwrite(stylered, "Position %s %g of operation %d lies outside -32768 to 32767: %.0f is kept.\n", axis,
             coordinate, op, kept);
  return kept;
}

} // namespace

void graphextent::add(orgfileclass& record, int32_t op, double x, double y)
{
  x = within16bits(x, "X", op);
  y = within16bits(y, "Y", op);
  orgoptype& row = record.ops[static_cast<size_t>(op)];
  row.graphx = static_cast<float>(x);
  row.graphy = static_cast<float>(y);
  // The row keeps its fraction while the extremes use the whole part, so 12.9 counts as 12 and may
  // be drawn slightly past the maximum's place.
  const int32_t wholex = static_cast<int32_t>(std::trunc(x));
  const int32_t wholey = static_cast<int32_t>(std::trunc(y));
  maxx_ = std::max(maxx_, wholex);
  maxy_ = std::max(maxy_, wholey);
  minx_ = std::min(minx_, wholex);
  miny_ = std::min(miny_, wholey);
}

void graphextent::scale(orgfileclass& record) const
{
  // Without the added 10, equal extremes would divide by zero. With every X at 50 the range
  // becomes 50 to 60 and all rows are drawn at X = 2.
  const int32_t maxx = maxx_ == minx_ ? maxx_ + 10 : maxx_;
  const int32_t maxy = maxy_ == miny_ ? maxy_ + 10 : maxy_;
  for (orgoptype& op : record.ops) {
    // Every position must have been added before this, as a later one could move the extremes.
    // With X from 0 to 200, an X of 100 is drawn at 185.
    op.drawx = (op.graphx - static_cast<float>(minx_)) * 366.0f / static_cast<float>(maxx - minx_) + 2.0f;
    op.drawy = (op.graphy - static_cast<float>(miny_)) * 563.0f / static_cast<float>(maxy - miny_) + 20.0f + 5.0f;
  }
}
