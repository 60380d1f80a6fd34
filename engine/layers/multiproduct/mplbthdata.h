#ifndef KV_ENGINE_LAYERS_MULTIPRODUCT_MPLBTHDATA_H
#define KV_ENGINE_LAYERS_MULTIPRODUCT_MPLBTHDATA_H

#include <cstdint>
#include <vector>

#include "engine/framework/threaddata.h"

/// The work arrays of the sliding local search of one thread, for a line
/// of n operations. Only the thread that owns them writes them.
struct slidetofrontarrays {
  std::vector<int16_t> counters;      ///< per operation: members of its C list not yet passed (n)
  std::vector<uint16_t> positions;    ///< per group number: its position along the line (n + 1)
  std::vector<uint16_t> currentops;   ///< the current station's operations, shuffled (n)
  std::vector<uint16_t> companions;   ///< the companion list of an exchange (n + 1)
  std::vector<uint16_t> neworder;     ///< a reordered line order (n)
  std::vector<uint16_t> newpositions; ///< its positions, per group number (n + 1)
  std::vector<uint8_t> tried;         ///< per group number: tried in the careful exchange mode (n + 1)
  std::vector<uint16_t> reorder;      ///< stations visited by the station reordering (n)
  uint16_t replacement[4] = {};       ///< the answer of `findreplacement`: up to three, then 0xFFFF
  std::vector<uint16_t> worklist;     ///< candidates of `findreplacement` (n)
  std::vector<int32_t> numbers;       ///< per group position: its station number (n + 1)
  std::vector<float> times;           ///< per group number: its station time during a pass (n + 1)
  std::vector<uint16_t> sorted;       ///< the operations by descending sort weight (n)
  std::vector<int32_t> weights;       ///< per operation: its weighted time on the current station (n)
  std::vector<uint16_t> rank;         ///< per operation: its index in `sorted` (n)
  std::vector<uint64_t> behind;       ///< bit i: `sorted[i]` lies on a station behind the current one (n / 64 words)

  /// Sizes every array for n operations.
  /// @return false when memory runs out (the arrays are then empty).
  bool allocate(uint32_t n);
};

/// The work record of one thread of a multi-product search: the grouping
/// individual's arrays and the sliding search's.
struct mplbthdatatype : grpthdatatype {
  slidetofrontarrays* slidearrays = nullptr; ///< made by `allocthreadarrays`
};

#endif
