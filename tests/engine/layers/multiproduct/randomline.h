#ifndef KV_TESTS_ENGINE_LAYERS_MULTIPRODUCT_RANDOMLINE_H
#define KV_TESTS_ENGINE_LAYERS_MULTIPRODUCT_RANDOMLINE_H

#include <cstdint>
#include <string>
#include <vector>

class mplbindi;

/// A seeded random multi-product line for property tests, with what the
/// tests check against: every operation's own time, kind, fixed flag,
/// predecessors and variants, as written into the line text. Times are in
/// the line's unit; the engine holds them in hundredths.
struct randomline {
  uint32_t n = 0;
  int32_t cycle = 40;                    ///< cycle time
  int32_t peak = 50;                     ///< maximum peak time
  std::vector<int32_t> times;            ///< per operation, in its kind's column
  std::vector<uint8_t> kinds;            ///< 0 manual, 1 robotized
  std::vector<uint8_t> fixed;            ///< fixed operations
  std::vector<std::vector<uint32_t>> preds;
  std::vector<int32_t> percents;         ///< whole percentages summing to 100
  std::vector<std::vector<uint8_t>> in;  ///< in[o][v]: operation o belongs to variant v

  /// n operations (edges from lower to higher numbers), one to three
  /// variants, a few robotized and a few fixed operations, drawn from `seed`.
  static randomline make(uint32_t n, uint32_t seed);

  /// The line in the sectioned form.
  std::string text() const;

  /// The weighted time of an operation in hundredths: its time in every
  /// variant it belongs to, by the variants' percentages (a fixed operation
  /// fills the cycle).
  int64_t weighted(uint32_t o) const;

  /// A random feasible grouping: stations along a random topological order,
  /// each of one kind, within the cycle and the peak in every variant, a
  /// fixed operation alone, cut early at random. Station i's operations.
  std::vector<std::vector<uint16_t>> grouping(uint32_t seed) const;

  /// What is wrong with the solution, checked against this line alone:
  /// every operation in one station, a station's operations of one kind,
  /// its weighted time within the cycle and every variant within the peak,
  /// fixed operations alone, and precedence: kept along the individual's
  /// line order (`grouporder`) with `lineorder`, else the stations admit
  /// some order. Empty when it is feasible.
  std::string check(const mplbindi& x, bool lineorder) const;
};

#endif
