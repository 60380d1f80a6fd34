// Mutation of a product solution: the shift of a drift chain by one
// station with a partial decode around it, or a new start.
//
//     mutate:
//       with drift chains, by the chance (chains) / N: driftshift
//       otherwise, or when the shift fails: clear, initialize(-1)
//
//     driftshift:
//       a random chain, one station earlier or later (further on while a
//       member may not go there, failing at either end of the line)
//       empty the stations the chain spans before and after the shift
//       keep two thirds of the other operations where they are (fixed
//       there), the chain on its new stations
//       decode; while that fails, release one kept station and decode
//       again, until nothing can be released
#include <algorithm>

#include "engine/api/runflags.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavutables.h"

void tavuindi::mutate()
{
  // Nothing to do without groups or on an abort; the thread's arrays first.
  if (groups == nullptr || abortraised())
    return;
  claimthreaddata();
  if (abortraised())
    return;
  // With drift chains, a shift of one by the chance (chains) / operations.
  if (!driftheads.empty() && n > 0 && drawbelow(n) < driftheads.size() && driftshift())
    return;
  if (abortraised())
    return;
  // Otherwise, or when the shift fails, a new start.
  clearindi();
  initialize(-1);
}

void tavuindi::strongmutate() { mutate(); }

bool tavuindi::driftshift()
{
  const uint16_t W = nbrws;
  if (orderarrays == nullptr || W == 0)
    return false;
  const uint16_t head = driftheads[drawbelow(static_cast<uint32_t>(driftheads.size()))];
  const int32_t step = (draw() & 1u) != 0 ? -1 : 1;

  // The chain on its stations; members lie on consecutive stations, so a
  // chain longer than the line cannot be shifted.
  uint16_t members[MAXNBWS];
  uint16_t stations[MAXNBWS];
  uint16_t count = 0;
  for (uint16_t m = head; m < n; m = opdriftnext[m]) {
    if (count >= W)
      return false;
    const uint16_t s = stationof(m);
    if (s >= W)
      return false;
    members[count] = m;
    stations[count++] = s;
  }
  if (count == 0)
    return false;

  // The shift: one station, or further while a member may not go there.
  int32_t shift = step;
  for (;; shift += step) {
    bool inrange = true;
    bool allowedall = true;
    for (uint16_t i = 0; i < count && inrange; ++i) {
      const int32_t s = stations[i] + shift;
      inrange = s >= 0 && s < W;
      allowedall = allowedall && inrange && opallowedonws(members[i], static_cast<uint16_t>(s));
    }
    if (!inrange)
      return false;
    if (allowedall)
      break;
  }

  // The stations the chain spans before and after the shift are emptied.
  int32_t lo = W;
  int32_t hi = -1;
  for (uint16_t i = 0; i < count; ++i) {
    lo = std::min({lo, static_cast<int32_t>(stations[i]), stations[i] + shift});
    hi = std::max({hi, static_cast<int32_t>(stations[i]), stations[i] + shift});
  }
  for (uint16_t p = 0; p < k;) {
    const uint16_t s = stationinfo(grouplist[p].number)->stationnumber;
    if (s >= lo && s <= hi)
      groupat(p).emptygroup(); // the next group takes position p
    else
      ++p;
  }

  // Two thirds of the operations still placed stay where they are; the
  // chain goes to its new stations.
  resetfixed();
  std::fill_n(stationkept, MAXNBWS, 0);
  for (uint16_t op = 0; op < n; ++op) {
    const uint16_t s = stationof(op);
    if (s < W && draw() % 3u != 0 && fixedstation[op] == tavunone)
      fixedstation[op] = s;
  }
  uint16_t protectedstations[MAXNBWS];
  for (uint16_t i = 0; i < count; ++i) {
    protectedstations[i] = static_cast<uint16_t>(stations[i] + shift);
    fixedstation[members[i]] = protectedstations[i];
  }

  // The decode, with one kept station released after every failure until
  // no station can be released.
  bool placed = false;
  while (!abortraised()) {
    placed = placeoperations(nullptr, nullptr, false, nullptr);
    if (placed || !releasestation(protectedstations, count))
      break;
  }
  // What the mutation fixed was for this decoding only.
  resetfixed();
  return placed && !abortraised();
}
