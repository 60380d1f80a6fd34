// A single cost to be minimised.
#include "engine/product/dminfitness.h"

DMINfitness::DMINfitness() { objsize = sizeof(DMINfitness); }

FITTYPE* DMINfitness::create() { return new DMINfitness; }

// Only for objects made with `new`, as `create` does; the object is gone afterwards.
void DMINfitness::destroy() { delete this; }

FITTYPE* DMINfitness::assign(FITTYPE* other)
{
  value = dvalue(other);
  return other;
}

// Equal costs are neither worse nor better.
bool DMINfitness::isworse(FITTYPE* other) { return value > dvalue(other); }

bool DMINfitness::isbetter(FITTYPE* other) { return value < dvalue(other); }
