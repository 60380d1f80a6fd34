#ifndef KV_ENGINE_PRODUCT_BADATTRIBTAILSTORE_H
#define KV_ENGINE_PRODUCT_BADATTRIBTAILSTORE_H

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

/// The tails of station masks that the placement's attribute search found
/// to fail: a tail is the masks of stations l to W - 1 (so tails of
/// different stations l have different lengths), stored with a value
/// (smaller values are kept in preference: the search stores the length).
/// Lookups compare tails of equal length, mask by mask.
///
/// Room for 512 tails. While there is room every tail is stored; a full
/// store replaces the first entry of the largest value, and only by a
/// smaller one. The entries are kept sorted (shorter tails first, then by
/// their bytes), so a lookup is a binary search.
///
/// The store serves the searches of every thread at once: each operation
/// takes the store's lock. It allocates only in `reset`.
///
/// Only failures that hold whatever the random choices were may go in: a
/// failure found under drawn bounds is not a property of the tail.
class badattribtailstore {
public:
  static constexpr uint32_t capacity = 512;

  /// Empty, for tails of up to `stations` masks (at most 256).
  /// @return false when memory runs out (the store then takes nothing).
  bool reset(uint16_t stations);
  /// Whether the tail is stored.
  bool contains(std::span<const uint32_t> tail) const;
  /// Stores the tail with its value under the rules above. A tail longer
  /// than the store's stations, or empty, is not stored.
  void store(std::span<const uint32_t> tail, uint32_t value);
  /// Keeps one entry of the entries equal to the tail, with the new value,
  /// and drops the others; nothing when the tail is not stored.
  void collapse(std::span<const uint32_t> tail, uint32_t value);
  /// Entries in use, and the largest value among them (0 when empty).
  uint32_t size() const;
  uint32_t largest() const;

private:
  struct entry {
    uint32_t offset; ///< of the tail in `masks_`
    uint16_t length;
    uint32_t value;
  };
  // Lock held by the caller.
  std::span<const uint32_t> tailof(const entry& e) const;
  size_t lowerbound(std::span<const uint32_t> tail) const;
  void recomputelargest();

  mutable std::mutex lock_;
  uint16_t stations_ = 0;
  std::vector<uint32_t> masks_; ///< `capacity` slots of `stations_` masks each
  std::vector<uint32_t> free_;  ///< slots not in use
  std::vector<entry> entries_;  ///< in use, sorted
  uint32_t largest_ = 0;
};

#endif
