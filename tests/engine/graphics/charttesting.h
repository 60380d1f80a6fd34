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
/// so that a test draws when it means to.
class chartfixture {
public:
  explicit chartfixture(uint32_t popsize = 2) : f(1, popsize) {}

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
  recordingwindows windows{false};
};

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
