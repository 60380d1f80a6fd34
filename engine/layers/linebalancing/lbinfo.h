#ifndef KV_ENGINE_LAYERS_LINEBALANCING_LBINFO_H
#define KV_ENGINE_LAYERS_LINEBALANCING_LBINFO_H

#include <cstdint>

#include "engine/layers/binpacking/bpinfo.h"

/// The information of one workstation: the bin's fill (the station's
/// time) and the precedence test. Overrides `create`, `destroy`,
/// `putobject`, `clearinfo`, `canput` and `injectable` of `bpinfo`; adds no
/// fields.
class lbinfo : public bpinfo {
public:
  lbinfo();

  groupinfo* create() override;
  void destroy() override;
  /// The bin's bookkeeping, then the owner's levels-valid flags are cleared
  /// (its grouping changed).
  void putobject(uint16_t object, groupcontents* from) override;
  /// Fill 0; the owner's levels no longer hold either.
  void clearinfo() override;
  /// True when the operation fits the cycle time and joining this station
  /// closes no cycle between stations: the station must not be reached from
  /// the operation's predecessors (or successors) through another station.
  bool canput(uint16_t object) override;
  /// True when the station is filled above 0.8 of the cycle time.
  bool injectable() override;

  /// The precedence part of `canput`: false when the station is reached
  /// from the operation's predecessors, or from its successors, through
  /// another station.
  bool precedenceallows(uint16_t object);
};

#endif
