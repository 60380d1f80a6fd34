#ifndef KV_ENGINE_GRAPHICS_TASKCURVES_H
#define KV_ENGINE_GRAPHICS_TASKCURVES_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/// A strip chart of up to three float curves over the last few hundred
/// sample sets, drawn into a graph window: a title bar, a legend column
/// with one bar per curve (its latest value as a stack of segments over a
/// ramp) and a label with the latest value of one curve, and a plot whose
/// grid scrolls with the samples.
///
/// Geometry, derived once from the size (W x H) at (left, top):
///   label column  min(H, 140) wide;
///   legend        from left + 33 to left + H - 53 (left + 87 from H = 141),
///                 from top + 43 to top + H - 33, in 3-pixel segments;
///   plot          H - 56 high, its grid (H - 56) / 7 apart;
///   ring          (W - label column - 16) / 2 sample sets of n floats,
///                 never fewer than one.
///
/// Scales: each curve (or, without per-curve scales, all curves together)
/// has a top and a bottom value. They start at 0.001 and 0 with per-curve
/// scales, else at 200 (fixed top) or 0 and at 0 (fixed bottom) or 2^28,
/// and only ever widen to take in the samples; a fixed top clips the
/// samples instead, a fixed bottom stays.
///
/// Memory: the chart owns its ring, scales and texts.
/// Thread: one thread at a time; the progress charts of a run are touched
/// by the window thread only (progresscurves.h).
class TaskCurves {
public:
  /// The groups of `colours`: entry group x 3 + curve.
  enum colourgroup : int {
    legendbar = 0,     ///< fill of a legend bar
    legendoutline = 1, ///< outline of a legend bar's segments
    curvecolour = 2,   ///< the curve, its value bar and its label
    valueoutline = 3,  ///< outline of a value bar's segments
  };
  /// The ring entry of a sample set that holds no value (2^32).
  static constexpr float novalue = 4294967296.0f;

  /// A chart of `curves` curves (taken into 1 to 3), `width` x `height`
  /// pixels at (left, top) of graph window `window`, its title bar filled
  /// with `titlecolour` and showing `title` (cut at 255 bytes), the label
  /// followed by `unit` (cut at 9 bytes; may be empty). With `perscale`
  /// each curve has scales of its own, else the first curve's serve all.
  TaskCurves(int32_t curves, int32_t width, int32_t height, int32_t window, int32_t left, int32_t top,
             uint32_t titlecolour, const std::string& title, bool fixedtop, bool fixedbottom,
             const std::string& unit, bool perscale);

  /// Adds one sample set, a value per curve in curve order. With a fixed
  /// top a value above the curve's top scale is replaced by it, in
  /// `values` too; a value that is not finite is kept as no value and
  /// moves no scale. The set replaces the oldest when the ring is full.
  void addtaskcurvessample(float* values);
  /// Draws the whole chart into its window, which it selects first: the
  /// frame and panels, the title bar, the legend and value bars, the label
  /// of the latest value, the plot's grid and the curves, the newest
  /// sample set at the plot's right end. Before the first sample set only
  /// the frame, the title, the legend and the grid are drawn.
  void drawtaskcurves();
  /// The title bar: a raised bar in the title colour and the title as
  /// outlined text.
  void drawtaskcurvestitle();

  /// Colours by `colourgroup`, curve i using entry i of each group. The
  /// defaults are green, light blue and red curves; the creator may replace any.
  std::array<uint32_t, 12> colours = {0x006000, 0x404000, 0x000060, 0x005000, 0x303000, 0x000050,
                                      0x00F000, 0xD0A040, 0x0000F0, 0x00E000, 0xC09030, 0x0000D0};
  /// The curve whose latest value the label shows; -1 (or a curve the
  /// chart does not have) the middle one, (n - 1) / 2. With a unit the
  /// middle curve's label has two decimals and a chosen curve's one;
  /// without a unit the label has three.
  int8_t labelcurve = -1;

private:
  friend class taskcurvespeer;

  // The two rectangles of segment j of curve i's bar: the full slot
  // outlined in `outline`, then the ramp that narrows the bar towards its
  // foot, outlined in `rampoutline`; both filled with the current brush.
  void drawsegment(int32_t i, int32_t j, uint32_t outline, uint32_t rampoutline);
  float topof(int32_t i) const { return topscale[perscale ? i : 0]; }
  float bottomof(int32_t i) const { return bottomscale[perscale ? i : 0]; }
  uint32_t colour(colourgroup group, int32_t i) const { return colours[static_cast<size_t>(group * 3 + i)]; }
  // The ring index of curve i's value in the newest sample set.
  int32_t latest(int32_t i) const { return (writepos + capacity - n) % capacity + i; }

  int32_t width, height;
  int32_t left, top;
  std::string valuelabel;   ///< the label last drawn
  std::string title;
  uint32_t titlecolour;
  float slotwidth;          ///< width of one curve's legend bar
  int32_t legendleft, legendright, legendbottom, legendtop;
  int32_t n;                ///< curves
  int32_t segments;         ///< 3-pixel steps of a full bar
  float gridstep;
  int64_t samplecount = 0;  ///< 2 for every sample set added
  int32_t writepos = 0;     ///< ring index of the next sample set, a multiple of n
  int32_t capacity;         ///< floats in the ring, a multiple of n
  std::vector<float> ring;  ///< oldest sample set first from writepos on
  float plotheight;
  std::vector<float> topscale, bottomscale;
  bool fixedtop, fixedbottom;
  std::string unit;
  bool perscale;
  int32_t labelwidth;
  int32_t window;
};

#endif
