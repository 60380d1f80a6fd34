#ifndef KV_TESTS_ENGINE_GRAPHICS_TASKCURVESPEER_H
#define KV_TESTS_ENGINE_GRAPHICS_TASKCURVESPEER_H

#include <cstdint>
#include <vector>

#include "engine/graphics/taskcurves.h"

/// Reads a chart's derived geometry, scales and ring, which its interface
/// keeps to itself.
class taskcurvespeer {
public:
  explicit taskcurvespeer(const TaskCurves& chart) : c_(chart) {}

  int32_t labelwidth() const { return c_.labelwidth; }
  int32_t capacity() const { return c_.capacity; }
  int32_t segments() const { return c_.segments; }
  float gridstep() const { return c_.gridstep; }
  float slotwidth() const { return c_.slotwidth; }
  int32_t legendleft() const { return c_.legendleft; }
  int32_t legendbottom() const { return c_.legendbottom; }
  float top(int32_t i) const { return c_.topscale[static_cast<size_t>(i)]; }
  float bottom(int32_t i) const { return c_.bottomscale[static_cast<size_t>(i)]; }
  int64_t samplecount() const { return c_.samplecount; }
  /// Curve i's value in the newest sample set.
  float latest(int32_t i) const { return c_.ring[static_cast<size_t>(c_.latest(i))]; }
  const std::vector<float>& ring() const { return c_.ring; }

private:
  const TaskCurves& c_;
};

#endif
