#ifndef KV_TESTS_ENGINE_GRAPHICS_CHARTTESTING_H
#define KV_TESTS_ENGINE_GRAPHICS_CHARTTESTING_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/layers/multiproduct/mplbinstance.h"
#include "tests/engine/product/tavutesting.h"
#include "tests/support/recordingdc.h"

/// The product started with a line built into its members, and the graph
/// windows recorded. Graph requests are only counted (the fixture's host),
/// so that a test draws when it means to; with `answerrequests` they are
/// drawn at once, as a host does on its window thread.
class chartfixture {
public:
  explicit chartfixture(uint32_t popsize = 2, bool answerrequests = false) : f(1, popsize), windows(answerrequests) {}

  /// Loads and builds the line; false, with the log in the failure, when
  /// either fails.
  bool start(const std::string& line)
  {
    std::string failure;
    if (!trystart(line, failure)) {
      ADD_FAILURE() << failure;
      return false;
    }
    return true;
  }
  /// The same, saying in `failure` what failed.
  bool trystart(const std::string& line, std::string& failure)
  {
    if (f.load(line) != -1) {
      failure = everything(f.host);
      return false;
    }
    const int32_t built = f.build();
    if (built != 3 && built != reasonstopcondition) {
      failure = "built " + std::to_string(built) + ": " + everything(f.host);
      return false;
    }
    windows.clear();
    return true;
  }
  bool start(const testline& line) { return start(line.text()); }

  tavuindi& x() { return f.member(0); }
  mplbinstance& inst() { return *static_cast<mplbinstance*>(f.pop->inst); }
  recordingdc& window(int n) { return windows.window(n); }

  tavufixture f;
  recordingwindows windows;
};

/// n operations of time 4 to 7 on n stations, a chain of precedences.
inline testline chainline(int n, int cycle = 10, int peak = 14)
{
  testline line;
  line.info = "Seed\t11\nPreferredCT\t" + std::to_string(cycle) + "\nPreferredMP\t" + std::to_string(peak) +
              "\nAverageOptimization\t0\n";
  for (int o = 0; o < n; ++o) {
    line.addop("Op" + std::to_string(o), 4 + o % 4);
    line.addstation(cycle, peak);
    if (o > 0)
      line.before(o - 1, o);
  }
  return line;
}

/// Two variants over three operations on two stations.
inline testline variantline()
{
  testline line = chainline(3);
  line.stations.pop_back();
  line.extra = "<VARIANTS TABLE>\n0\tV1\t60\t0\t0\t0\n1\tV2\t40\t0\t0\t0\n</VARIANTS TABLE>\n"
               "<OPERATION VARIANTS TABLE>\n0\t1\t0\n1\t1\t1\n2\t0\t1\n</OPERATION VARIANTS TABLE>\n";
  return line;
}

/// The rectangles of a recording drawn with pen `pen` and brush `brush`
/// (and code `code`, unless it is -1).
inline std::vector<drawcall> rectswith(const recordingdc& dc, uint32_t pen, uint32_t brush, int32_t code = -1)
{
  std::vector<drawcall> found;
  for (const drawcall& c : dc.of(drawcall::rect))
    if (c.pencolour == pen && c.brushcolour == brush && (code < 0 || c.brushcode == code))
      found.push_back(c);
  return found;
}

#endif
