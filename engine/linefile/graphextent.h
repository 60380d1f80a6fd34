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
  /// Stores the graph position of row `op` of the record and widens the
  /// extremes. A coordinate outside the 16-bit range (-32768 to 32767) is
  /// held to its nearer end, and the log says so.
  void add(orgfileclass& record, int32_t op, double x, double y);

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
