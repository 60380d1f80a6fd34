// The information of one workstation.
#include "engine/layers/linebalancing/lbinfo.h"

#include "engine/framework/classcast.h"
#include "engine/framework/groupoide.h"
#include "engine/layers/binpacking/bpglobals.h"
#include "engine/layers/linebalancing/cyclescratch.h"
#include "engine/layers/linebalancing/lbindi.h"
#include "engine/linefile/linetables.h"

namespace {

lbindi* ownerof(const groupcontents* entry)
{
  return entry != nullptr ? exactcast<lbindi>(entry->owner) : nullptr;
}

} // namespace

lbinfo::lbinfo() { objsize = sizeof(lbinfo); }

groupinfo* lbinfo::create() { return new lbinfo; }

void lbinfo::destroy() { delete this; }

void lbinfo::putobject(uint16_t object, groupcontents* from)
{
  bpinfo::putobject(object, from);
  if (lbindi* owner = ownerof(entry))
    owner->invalidatelevels();
}

void lbinfo::clearinfo()
{
  fill = 0;
  if (lbindi* owner = ownerof(entry))
    owner->invalidatelevels();
}

bool lbinfo::canput(uint16_t object)
{
  // The cycle time.
  if (static_cast<uint64_t>(fill) + ::objsize[object] > binsize)
    return false;
  return precedenceallows(object);
}

bool lbinfo::precedenceallows(uint16_t object)
{
  lbindi* owner = ownerof(entry);
  if (owner == nullptr)
    return true;
  uint16_t position = static_cast<uint16_t>(entry - owner->grouplist);
  // A station not in use holds nothing the operation could be tied to.
  if (position >= owner->k)
    return true;
  // Level 1 is a station holding a direct predecessor (or
  // successor): the order inside the station keeps it. Level 2 or more
  // means the station is also reached through another one.
  cyclescratch& scratch = owner->levelsfor(object, true);
  if (scratch.predlevels[position] > 1)
    return false;
  return owner->levelsfor(object, false).succlevels[position] < 2;
}

bool lbinfo::injectable() { return fill > static_cast<uint32_t>(0.8 * binsize); }
