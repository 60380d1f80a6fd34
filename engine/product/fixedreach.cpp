// The stations of the fixed operations each operation must precede.
#include "engine/product/fixedreach.h"

#include <algorithm>
#include <new>

#include "engine/linefile/linetables.h"

bool fixedreach::allocate(uint32_t n)
{
  try {
    fixed_.assign(n, 0);
    sets_.assign(static_cast<size_t>(n) * words, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The zeroed table could equal a real one with every operation on station 0, so the sets must
  // not count as made yet.
  made_ = false;
  return true;
}

void fixedreach::follow(std::span<const uint16_t> fixedstation, std::span<const uint16_t> order)
{
  const size_t n = fixed_.size();
  if (fixedstation.size() < n || order.size() < n) {
    made_ = false;
    return;
  }
  // Only the station table is compared, not the order or the successor lists.
  if (made_ && std::equal(fixed_.begin(), fixed_.end(), fixedstation.begin()))
    return;
  std::copy_n(fixedstation.begin(), n, fixed_.begin());
  // Successors first: an operation's set is its direct successors'
  // stations and sets.
  for (size_t at = n; at-- > 0;) {
    const uint16_t op = order[at];
    uint64_t* set = sets_.data() + static_cast<size_t>(op) * words;
    std::fill_n(set, words, 0);
    const precedence& succs = succlist[op];
    for (uint16_t e = 0; e < succs.count; ++e) {
      const uint16_t s = succs.numbers[e];
      if (s >= n)
        continue;
      // Already complete: `s` comes after `op` in the order, and the walk runs backwards.
      const uint64_t* below = sets_.data() + static_cast<size_t>(s) * words;
      for (uint32_t w = 0; w < words; ++w)
        set[w] |= below[w];
      // Station 70 becomes bit 6 of word 1; stations from 256 on set nothing.
      if (fixed_[s] < words * 64u)
        set[fixed_[s] / 64u] |= uint64_t{1} << (fixed_[s] % 64u);
    }
  }
  made_ = true;
}
