// Kinds of work and their time columns.
#include "engine/layers/multiproduct/workkinds.h"

#include "engine/framework/randomstate.h"

uint8_t resolvekind(uint8_t kind, uint32_t& state)
{
  switch (kind) {
  case 3: return (randdraw(state) & 1u) != 0 ? 1 : 0;
  case 4: return (randdraw(state) & 1u) != 0 ? 2 : 0;
  case 5: return (randdraw(state) & 1u) != 0 ? 2 : 1;
  case 6: return static_cast<uint8_t>(randdraw(state) % 3u);
  default: return kind;
  }
}

uint8_t opcolumn(uint8_t opkind, uint8_t stationcolumn)
{
  switch (stationcolumn) {
  case 0: return 0;
  case 1: return opkind == 1 || opkind == 3 || opkind == 5 || opkind == 6 ? 1 : 2;
  case 2: return opkind == 2 || opkind == 4 || opkind == 5 || opkind == 6 ? 2 : 1;
  default:
    // The lowest column of the operation's own mask.
    if (opkind <= 2)
      return opkind;
    return opkind == 5 ? 1 : 0;
  }
}
