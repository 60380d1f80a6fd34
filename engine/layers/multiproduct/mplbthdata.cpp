// The work arrays of the sliding local search.
#include "engine/layers/multiproduct/mplbthdata.h"

#include <new>

// Sizes and zeroes the work arrays for n operations; when memory runs out, it drops those already
// made, so no half-sized set remains.
bool slidetofrontarrays::allocate(uint32_t n)
{
  try {
    counters.assign(n, 0);
    positions.assign(n + 1u, 0);
    currentops.assign(n, 0);
    companions.assign(n + 1u, 0);
    neworder.assign(n, 0);
    newpositions.assign(n + 1u, 0);
    tried.assign(n + 1u, 0);
    reorder.assign(n, 0);
    worklist.assign(n, 0);
    numbers.assign(n + 1u, 0);
    times.assign(n + 1u, 0.0f);
    sorted.assign(n, 0);
    weights.assign(n, 0);
    rank.assign(n, 0);
    // Rounded up to whole groups of 64: n = 64 gives one entry, 65 gives two.
    behind.assign((n + 63u) / 64u, 0);
  } catch (const std::bad_alloc&) {
    *this = slidetofrontarrays();
    return false;
  }
  return true;
}
