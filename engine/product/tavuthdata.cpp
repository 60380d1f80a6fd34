// The work arrays of one thread of a product search.
#include "engine/product/tavuthdata.h"

#include <new>

namespace {

// Runs the sizing; false when memory runs out (the caller drops the
// record then).
template <typename sizing>
bool sized(sizing&& fill)
{
  try {
    fill();
  } catch (const std::bad_alloc&) {
    // Only bad_alloc becomes false; any other exception passes on to the caller.
    return false;
  }
  return true;
}

// Hands back a record whose `allocate` succeeded, or null. A record whose sizing fails halfway is
// deleted here, which also frees the arrays it had already sized.
template <typename record>
record* made(uint32_t n)
{
  auto* r = new (std::nothrow) record;
  if (r != nullptr && !r->allocate(n)) {
    delete r;
    return nullptr;
  }
  return r;
}

} // namespace

bool pertbodyarrays::allocate(uint32_t n)
{
  return sized([&] {
    setops.assign(n + 1u, 0);
    keptstarts.assign(n + 1u, 0.0f);
    kepttimes.assign(n + 1u, 0.0f);
    inset.assign(n, 0);
    entryof.assign(n, 0);
  });
}

// `reach` is sized last, only once the vectors have their room, and outside the try block, so its
// own result reports its failure.
bool oporderarrays::allocate(uint32_t n)
{
  return sized([&] {
    for (auto* array : {&ready, &candidates, &predcounts, &stations, &savedstations, &savedorder, &tested,
                        &fillstations, &predlatest, &succearliest})
      array->assign(n, 0);
    steps.assign(n, 0);
    filllinks.assign(12u * n, 0);
    // Each set is n bits rounded up to whole words: n = 100 gives (100 + 63) / 64 = 2 words, 20
    // for the ten sets.
    fillbits.assign(10u * ((n + 63u) / 64u), 0);
  }) && reach.allocate(n);
}

bool earliestheurarrays::allocate(uint32_t n)
{
  return sized([&] {
    for (auto& array : bytes)
      array.assign(n, 0);
    for (auto& array : words)
      array.assign(n, 0);
    masks.assign(n, 0);
    records6.assign(6u * n, 0);
    boundsets.assign(static_cast<size_t>(MAXNBWS) * ((n + 63) / 64), 0);
    lastbounds.assign(n, 0);
    unsettled.assign((n + 63) / 64, 0);
    landingstamps.assign(n, 0);
    landings.assign(n, 0);
    landingstamp = 0;
    // The zeroed stamps equal `landingstamp` already, so it is this target that tells that no
    // landing is known yet.
    landingtarget = nolandingtarget;
    levels.resize(levelcount);
    for (attributelevel& level : levels)
      level.bounds.assign(n, 0);
  });
}

bool repladdarrays::allocate(uint32_t n)
{
  return sized([&] {
    stationops.assign(n + 1u, 0);
    expanded.assign(n + 1u, 0);
    added.assign(n, 0);
    removed.assign(n, 0);
    const uint32_t sizes[6] = {n + 1u, n + 1u, n + 2u, n, n, n};
    for (int i = 0; i < 6; ++i)
      lists[i].assign(sizes[i], 0);
    values.assign(n, 0);
  });
}

// Resets the vectors only; the counts, flags and fixed-size tables of a new record are zero from
// their initialisers.
bool stdopersarrays::allocate(uint32_t n)
{
  return sized([&] {
    for (auto& table : parents)
      table.assign(n, parentstation());
    inherited.assign(n, 0);
    earliest.assign(n, 0);
    latest.assign(n, 0);
    acceptedfixed.assign(n, 0);
    bounds.assign(n, 0);
    fallbackstations.assign(n, 0);
    fallbackorder.assign(n, 0);
  });
}

bool tavuthdatatype::allocrecords(uint32_t n)
{
  // Frees what an earlier call made and leaves all five pointers null, so those after a failed
  // record stay null.
  freerecords();
  return (pertbody = made<pertbodyarrays>(n)) != nullptr && (oporder = made<oporderarrays>(n)) != nullptr &&
         (earliestheur = made<earliestheurarrays>(n)) != nullptr && (repladd = made<repladdarrays>(n)) != nullptr &&
         (stdopers = made<stdopersarrays>(n)) != nullptr;
}

// Also works after a partial `allocrecords`, since deleting null does nothing.
void tavuthdatatype::freerecords()
{
  delete pertbody;
  delete oporder;
  delete earliestheur;
  delete repladd;
  delete stdopers;
  pertbody = nullptr;
  oporder = nullptr;
  earliestheur = nullptr;
  repladd = nullptr;
  stdopers = nullptr;
}
