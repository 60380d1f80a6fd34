// The per-operation tables of a multi-product line.
#include "engine/layers/multiproduct/mplbtables.h"

// Holds the per-operation tables and derives the packed bits of `zoneclosed` from the byte lists
// of `zonewsok4op`, so a change to the lists takes effect there only after `refreshzoning`.
uint8_t opoperators[MAXNBROBJ] = {};
int8_t opfixed[MAXNBROBJ] = {};
uint32_t addlimit = 0;
std::vector<uint8_t> zonewsok4op[MAXNBROBJ];
uint64_t zoneclosed[MAXNBROBJ][MAXNBWS / 64] = {};
uint8_t driftrole[MAXNBROBJ] = {};
double opsortweight[MAXNBROBJ] = {};
int8_t optionalwork[MAXNBROBJ] = {};
int8_t workmode = 0;
uint8_t pertengaged = 0;
uint8_t basetotalcosted = 0;

void refreshzoning()
{
  for (uint32_t o = 0; o < static_cast<uint32_t>(MAXNBROBJ); ++o) {
    const std::vector<uint8_t>& zone = zonewsok4op[o];
    for (uint32_t w = 0; w < static_cast<uint32_t>(MAXNBWS) / 64u; ++w) {
      uint64_t closed = 0;
      // An empty list skips the loop and leaves the word 0, so nothing is closed.
      for (uint32_t b = 0; b < 64u && !zone.empty(); ++b) {
        const uint32_t station = w * 64u + b;
        // Stations past the list's end count as closed: bytes 1, 0, 1 leave only bits 0 and 2
        // clear.
        if (station >= zone.size() || zone[station] == 0)
          closed |= uint64_t{1} << b;
      }
      zoneclosed[o][w] = closed;
    }
  }
}

void freezoning()
{
  for (std::vector<uint8_t>& zone : zonewsok4op) {
    zone.clear();
    zone.shrink_to_fit();
  }
  refreshzoning();
}
