#ifndef KV_ENGINE_PRODUCT_TAVUALLOWED_H
#define KV_ENGINE_PRODUCT_TAVUALLOWED_H

#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavutables.h"

/// The placement rule of the product individual, inline for the units
/// of the decoder and the local search that ask it for every operation
/// and station they walk.
/// The part of the rule that no mask changes: whether `station` (below
/// W) is open to `op` by the operators it needs under PERT and its zone.
inline bool stationopen(uint16_t op, uint16_t station)
{
  if (pertengaged != 0 && wsoperators[station] < opoperators[op])
    return false;
  return zoningallows(op, station);
}

/// The rule itself: whether `station` (below W) takes `op` under `mask`:
/// the station is open to it and it meets the kind and attribute-group
/// masks.
inline bool stationallows(uint16_t op, uint16_t station, uint32_t mask)
{
  return stationopen(op, station) && attributesmeet(mask & opattribmask[op]);
}

inline bool tavuindi::allowed(uint16_t op, uint16_t station, uint32_t mask) const
{
  return station < nbrws && stationallows(op, station, mask);
}

#endif
