#ifndef KV_ENGINE_LINEFILE_GRAPHEXTENT_H
#define KV_ENGINE_LINEFILE_GRAPHEXTENT_H

#include <cstdint>

class orgfileclass;
struct orgoptype;

/// The extremes of the precedence-graph positions of a line, and the
/// drawing positions scaled between them for the graph window. The extremes
/// are whole numbers, truncated toward zero, of the window's 16-bit
/// coordinate range; they start at 1 (maxima) and 10000 (minima), and a
/// maximum equal to its minimum is raised by 10.
class graphextent {
public:
  /// Whether a coordinate fits the 16-bit range.
  static bool fits(double coordinate) { return coordinate > -32769.0 && coordinate < 32768.0; }

  /// Stores the graph position of a row and widens the extremes.
  void add(orgoptype& row, double x, double y);

  /// Scales the drawing position of every row of the record:
  /// X = (X - min X) x 366 / (max X - min X) + 2 and
  /// Y = (Y - min Y) x 563 / (max Y - min Y) + 25.
  void scale(orgfileclass& record) const;

private:
  int32_t maxx_ = 1;
  int32_t maxy_ = 1;
  int32_t minx_ = 10000;
  int32_t miny_ = 10000;
};

#endif
