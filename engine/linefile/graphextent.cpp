// Precedence-graph positions of a line and their scaling.
#include "engine/linefile/graphextent.h"

#include <algorithm>
#include <cmath>

#include "engine/linefile/orgfile.h"

void graphextent::add(orgoptype& row, double x, double y)
{
  row.graphx = static_cast<float>(x);
  row.graphy = static_cast<float>(y);
  const int32_t wholex = static_cast<int32_t>(std::trunc(x));
  const int32_t wholey = static_cast<int32_t>(std::trunc(y));
  maxx_ = std::max(maxx_, wholex);
  maxy_ = std::max(maxy_, wholey);
  minx_ = std::min(minx_, wholex);
  miny_ = std::min(miny_, wholey);
}

void graphextent::scale(orgfileclass& record) const
{
  const int32_t maxx = maxx_ == minx_ ? maxx_ + 10 : maxx_;
  const int32_t maxy = maxy_ == miny_ ? maxy_ + 10 : maxy_;
  for (orgoptype& op : record.ops) {
    op.drawx = (op.graphx - static_cast<float>(minx_)) * 366.0f / static_cast<float>(maxx - minx_) + 2.0f;
    op.drawy = (op.graphy - static_cast<float>(miny_)) * 563.0f / static_cast<float>(maxy - miny_) + 20.0f + 5.0f;
  }
}
