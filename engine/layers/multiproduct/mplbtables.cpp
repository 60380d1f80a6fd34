// The per-operation tables of a multi-product line.
#include "engine/layers/multiproduct/mplbtables.h"

uint8_t opoperators[MAXNBROBJ] = {};
int8_t opfixed[MAXNBROBJ] = {};
uint32_t addlimit = 0;
std::vector<uint8_t> zonewsok4op[MAXNBROBJ];
uint8_t driftrole[MAXNBROBJ] = {};
double opsortweight[MAXNBROBJ] = {};
int8_t optionalwork[MAXNBROBJ] = {};
uint8_t pertengaged = 0;
uint8_t basetotalcosted = 0;

void freezoning()
{
  for (std::vector<uint8_t>& zone : zonewsok4op) {
    zone.clear();
    zone.shrink_to_fit();
  }
}
