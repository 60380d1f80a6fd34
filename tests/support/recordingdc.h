#ifndef KV_TESTS_SUPPORT_RECORDINGDC_H
#define KV_TESTS_SUPPORT_RECORDINGDC_H

#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/tavumgga.h"

/// One call the engine made on a surface, with the surface's pen colour
/// and brush at the time of the call.
struct drawcall {
  enum kind : uint8_t { pen, brush, line, rect, ellipse, write };
  kind what = pen;
  int32_t a = 0, b = 0, c = 0, d = 0; ///< coordinates: x1 y1 x2 y2, left top right bottom, x y
  std::string text;                   ///< the text written
  uint32_t pencolour = 0;
  uint32_t brushcolour = 0;
  int32_t brushcode = 0;
  uint32_t colour = 0;                ///< pen and brush calls: the colour asked for
  int32_t code = 0;                   ///< brush calls: the code asked for
  std::thread::id thread;             ///< the thread that made the call
};

/// A drawing surface that records the engine's calls. Text is measured as
/// `charwidth` pixels a byte.
class recordingdc {
public:
  recordingdc();
  recordingdc(const recordingdc&) = delete;
  recordingdc& operator=(const recordingdc&) = delete;

  tavu_dc* dc() { return &handle_; }
  const std::vector<drawcall>& calls() const { return calls_; }
  void clear() { calls_.clear(); }
  /// The calls of one kind, in order.
  std::vector<drawcall> of(drawcall::kind what) const;
  /// The drawing calls (lines, rectangles, ellipses, texts).
  std::vector<drawcall> drawings() const;
  /// The texts written, in order.
  std::vector<std::string> texts() const;

  int32_t charwidth = 6;

private:
  struct handle : tavu_dc {
    recordingdc* owner;
  };
  static recordingdc& of(tavu_dc* dc) { return *static_cast<handle*>(dc)->owner; }
  void record(drawcall call);

  handle handle_;
  std::vector<drawcall> calls_;
  uint32_t pen_ = 0, brushcolour_ = 0xFFFFFF;
  int32_t brushcode_ = 0;
};

/// The graph windows of a test host: a recording surface per window 0 to
/// 24, lent by the host's `selectgrdevice`, and the repaints and clears
/// asked for per window. With `answerrequests` the graph requests are
/// answered with `graphdisplayglobal` on the calling thread. Registers its
/// callbacks on construction and puts their defaults back (and lends no
/// surface) on destruction.
class recordingwindows {
public:
  static constexpr int count = 25;

  explicit recordingwindows(bool answerrequests = true);
  ~recordingwindows();
  recordingwindows(const recordingwindows&) = delete;
  recordingwindows& operator=(const recordingwindows&) = delete;

  recordingdc& window(int n) { return windows_[static_cast<size_t>(n)]; }
  int current() const { return current_; }
  int selections() const { return selections_; }
  int repaints(int n) const { return repaints_[static_cast<size_t>(n)]; }
  int clears(int n) const { return clears_[static_cast<size_t>(n)]; }
  int requests() const { return requests_; }
  /// Forgets everything recorded.
  void clear();

private:
  static void onselect(int32_t window);
  static void onrepaint();
  static void onclear();
  static int32_t onrequest(void* individual, int32_t a, int32_t b);

  std::array<recordingdc, count> windows_;
  std::array<int, count> repaints_{};
  std::array<int, count> clears_{};
  int current_ = -1;
  int selections_ = 0;
  int requests_ = 0;
};

#endif
