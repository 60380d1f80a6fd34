#ifndef KV_ENGINE_LAYERS_BINPACKING_BPINFO_H
#define KV_ENGINE_LAYERS_BINPACKING_BPINFO_H

#include <cstdint>

#include "engine/framework/groupinfo.h"

/// The information of one bin: its fill (the sum of its objects' sizes).
/// Overrides `create`, `destroy`, `assign`, `putobject`, `clearinfo` and
/// `canput` of `groupinfo`. The unassigned pool keeps no fill.
class bpinfo : public groupinfo {
public:
  uint32_t fill = 0; ///< sum of the sizes of the group's objects, scaled

  bpinfo();

  groupinfo* create() override;
  void destroy() override;
  void assign(groupinfo* other) override;
  /// Adds the object's size to the fill (a fill over `binsize` is an
  /// internal fault: message, then the process ends with -1) and takes it
  /// off the group it came from while that group still holds objects.
  void putobject(uint16_t object, groupcontents* from) override;
  void clearinfo() override;
  /// True when the object fits: fill + size <= `binsize`.
  bool canput(uint16_t object) override;

  /// Whether this information belongs to the unassigned pool.
  bool ispool() const;
};

#endif
