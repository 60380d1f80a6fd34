#ifndef KV_ENGINE_PRODUCT_FIXEDREACH_H
#define KV_ENGINE_PRODUCT_FIXEDREACH_H

#include <cstdint>
#include <span>
#include <vector>

/// Which stations hold a fixed operation that an operation must precede:
/// for each operation, the stations of the fixed operations among its
/// successors, direct or not, as a bit set.
///
/// The sets belong to one table of fixed stations. `follow` compares the
/// table with the one the sets were made for and makes them again when it
/// differs, so a caller that changes the table between walks needs no
/// further care.
class fixedreach {
public:
  /// Room for `n` operations; false when memory runs out.
  bool allocate(uint32_t n);
  /// The sets of `fixedstation` (one station per operation, stations of
  /// 256 or more being none) from now on. `order` holds every operation
  /// once, each after its predecessors (the line has no cycle); with a
  /// table or an order shorter than the operations, no set holds a station.
  void follow(std::span<const uint16_t> fixedstation, std::span<const uint16_t> order);
  /// Whether `op` precedes an operation fixed to `station`.
  bool precedes(uint16_t op, uint16_t station) const
  {
    if (!made_ || op >= fixed_.size() || station >= words * 64u)
      return false;
    return (sets_[static_cast<size_t>(op) * words + station / 64u] >> (station % 64u) & 1u) != 0;
  }

private:
  static constexpr uint32_t words = 4; ///< 256 stations

  std::vector<uint16_t> fixed_; ///< the table the sets belong to
  std::vector<uint64_t> sets_;  ///< per operation: `words` words
  bool made_ = false;
};

#endif
