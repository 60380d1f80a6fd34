// The information of one bin.
#include "engine/layers/binpacking/bpinfo.h"

#include "engine/api/channels.h"
#include "engine/api/fatal.h"
#include "engine/framework/groupoide.h"
#include "engine/layers/binpacking/bpglobals.h"

// The inherited `objsize` is the byte size of this class and hides the global table of object
// sizes, which the methods below therefore reach as `::objsize`.
bpinfo::bpinfo() { objsize = sizeof(bpinfo); }

groupinfo* bpinfo::create() { return new bpinfo; }

void bpinfo::destroy() { delete this; }

void bpinfo::assign(groupinfo* other)
{
  fill = static_cast<bpinfo*>(other)->fill;
  groupinfo::assign(other);
}

// The pool is numbered `G`, one past the last real group. Information without an entry or owner
// counts as pool too, so `putobject` never changes its fill.
bool bpinfo::ispool() const { return entry == nullptr || entry->owner == nullptr || entry->number == entry->owner->G; }

void bpinfo::putobject(uint16_t object, groupcontents* from)
{
  if (!ispool()) {
    // Summed in 64 bits so that a large fill cannot wrap round and pass the capacity test.
    uint64_t grown = static_cast<uint64_t>(fill) + ::objsize[object];
    if (grown > binsize) {
      showmsg(-1, "Put Overflow O%u indi %u group %u: %f>%f\n", object, entry->owner->id, entry->number,
              unscaled(grown), unscaled(binsize));
      fatalexit(-1);
    }
    fill = static_cast<uint32_t>(grown);
  }
  // Moving size 30 from a bin at 80 into one at 50, capacity 100, leaves 50 and 80. A null source,
  // or the pool, has no fill to reduce.
  if (from != nullptr && from->info != nullptr && from->record().count > 0) {
    auto* source = static_cast<bpinfo*>(from->info);
    if (!source->ispool())
      source->fill -= ::objsize[object];
  }
}

void bpinfo::clearinfo() { fill = 0; }

bool bpinfo::canput(uint16_t object) { return static_cast<uint64_t>(fill) + ::objsize[object] <= binsize; }
