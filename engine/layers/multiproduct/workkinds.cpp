// Kinds of work and their time columns.
#include "engine/layers/multiproduct/workkinds.h"

#include "engine/framework/randomstate.h"

// Picks among an open kind's columns by the low bit or the remainder of one draw.
uint8_t resolvekind(uint8_t kind, uint32_t& state)
{
  switch (kind) {
  case 3: return (randdraw(state) & 1u) != 0 ? 1 : 0;
  case 4: return (randdraw(state) & 1u) != 0 ? 2 : 0;
  case 5: return (randdraw(state) & 1u) != 0 ? 2 : 1;
  case 6: return static_cast<uint8_t>(randdraw(state) % 3u);
  // No draw is made here, so the caller's random state does not advance.
  default: return kind;
  }
}
