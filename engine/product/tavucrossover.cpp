// The product crossover: a child inherits whole workstations from both
// parents, in turn, as long as the rest of the line stays decodable, and
// the decoder places the remaining operations.
//
// The parents are only read. Several jobs may cross one parent at once, so
// a parent's station times come from its caches or are timed on the
// child's arrays, never cached into the parent.
//
// Earliest and latest stations are 16-bit station numbers; every step that
// moves one works in 32-bit arithmetic and tests the result before it
// stores it, so a latest station below 0 is an empty range, never a
// wrapped "no bound".
#include <algorithm>

#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavutables.h"
#include "engine/product/tavuthdata.h"

namespace {

// A copy of a random member, mutated, and a copy again when that left the
// individual without stations.
void takerandommember(tavuindi& x)
{
  x.claimthreaddata();
  x.copyrandommember();
  x.mutate();
  if (x.k == 0)
    x.copyrandommember();
}

// The load of a parent's station: its station time in PERT mode (from the
// parent's caches, else timed on `scratch`), else the sum of its
// operations' mean times.
double stationload(const tavuindi& parent, const tavuinfo& station, tavustationdata& scratch)
{
  if (pertengaged != 0) {
    if (station.timevalid != 0)
      return station.cachedtime;
    if (station.secondvalid != 0)
      return station.secondcache;
    return scratch.measure(station).time;
  }
  uint16_t count = 0;
  const uint16_t* ops = station.operations(count);
  double load = 0.0;
  for (uint16_t i = 0; i < count; ++i)
    if (ops[i] < parent.n)
      load += parent.durations[ops[i]];
  return load;
}

// The stations of a parent with their load ratios; the most loaded one is
// used from the start, and so is a group outside the line's stations.
uint16_t scorestations(const tavuindi& parent, parentstation* records, tavustationdata& scratch)
{
  uint16_t count = 0;
  uint16_t heaviest = tavunone;
  for (uint16_t p = 0; p < parent.k; ++p) {
    const uint16_t g = parent.grouplist[p].number;
    const tavuinfo& info = *parent.stationinfo(g);
    parentstation& r = records[count];
    r.station = info.stationnumber;
    r.group = g;
    r.used = r.station < nbrws ? 0 : 1;
    const double cycle = r.station < nbrws ? parent.cycletimes[r.station] : 0.0;
    r.ratio = tavuratio(stationload(parent, info, scratch), cycle);
    if (heaviest == tavunone || r.ratio > records[heaviest].ratio)
      heaviest = count;
    ++count;
  }
  if (heaviest != tavunone)
    records[heaviest].used = 1;
  return count;
}

// The earliest and latest stations of the operations, kept apart from the
// child's own tables.
class stationranges {
public:
  explicit stationranges(stdopersarrays& work) : earliest_(work.earliest.data()), latest_(work.latest.data()) {}

  void reset(uint16_t n)
  {
    std::fill_n(earliest_, n, 0);
    std::fill_n(latest_, n, tavunone);
  }
  // Whether `station` lies within the range of `op`.
  bool holds(uint16_t op, uint16_t station) const
  {
    return earliest_[op] <= station && (latest_[op] == tavunone || station <= latest_[op]);
  }
  // Narrows the range of `op` to [from, to]; false when that empties it
  // (the range then holds no station at all).
  bool narrow(uint16_t op, int32_t from, int32_t to)
  {
    const int32_t W = nbrws;
    const int32_t lo = std::max<int32_t>(earliest_[op], from);
    const int32_t hi = std::min<int32_t>(latest_[op] == tavunone ? W - 1 : latest_[op], to);
    if (lo > hi || lo >= W || hi < 0) {
      earliest_[op] = static_cast<uint16_t>(W);
      return false;
    }
    earliest_[op] = static_cast<uint16_t>(lo);
    if (hi < W - 1 || latest_[op] != tavunone)
      latest_[op] = static_cast<uint16_t>(hi);
    return true;
  }
  // `op` stands on `station` (mask `mask`): every operation that must come
  // after it goes there or later, every one that must come before it there
  // or earlier; one station further when the masks of both operations and
  // the station's do not meet. False when a range becomes empty.
  bool spread(uint16_t op, uint16_t station, uint32_t mask, uint16_t n)
  {
    if (forwarddistance.size() < n || backwarddistance.size() < n)
      return true;
    const int32_t W = nbrws;
    const uint8_t* after = forwarddistance.row(op);
    const uint8_t* before = backwarddistance.row(op);
    bool nonempty = true;
    for (uint16_t j = 0; j < n; ++j) {
      if (j == op || (after[j] == 0 && before[j] == 0))
        continue;
      const int32_t apart = attributesmeet(opattribmask[op] & mask & opattribmask[j]) ? 0 : 1;
      if (after[j] != 0)
        nonempty = narrow(j, station + apart, W - 1) && nonempty;
      if (before[j] != 0)
        nonempty = narrow(j, 0, station - apart) && nonempty;
    }
    return nonempty;
  }

private:
  uint16_t* earliest_;
  uint16_t* latest_;
};

} // namespace

void tavuindi::crossover(individual* second, individual* child1, individual* child2)
{
  auto* p2 = dynamic_cast<tavuindi*>(second);
  auto* c1 = dynamic_cast<tavuindi*>(child1);
  auto* c2 = dynamic_cast<tavuindi*>(child2);
  if (p2 == nullptr || c1 == nullptr || c2 == nullptr)
    return;
  // Parents with stations cross as multi-product solutions, unless the
  // decoder that builds the children placed neither of them.
  if (k > 0 && p2->k > 0 && (hardplaced == 0 || p2->hardplaced == 0)) {
    mplbindi::crossover(second, child1, child2);
    return;
  }
  // Otherwise each child is a mutated copy of a random member.
  takerandommember(*c1);
  takerandommember(*c2);
}

void tavuindi::inject(groupoide* receiving, groupoide* child, uint16_t first, uint16_t last, uint16_t position)
{
  auto* r = dynamic_cast<tavuindi*>(receiving);
  auto* c = dynamic_cast<tavuindi*>(child);
  if (r != nullptr && c != nullptr)
    c->buildchild(*this, *r, first, last, position);
}

void tavuindi::afterinject(groupoide*, groupoide*) {}

void tavuindi::buildchild(const tavuindi& donor, const tavuindi& receiver, uint16_t, uint16_t, uint16_t)
{
  // A fresh child; with a parent without stations, a random member instead.
  claimthreaddata();
  clearindi();
  hardplaced = donor.hardplaced | receiver.hardplaced;
  if (donor.k == 0 || receiver.k == 0) {
    takerandommember(*this);
    return;
  }
  auto fail = [this] {
    clearindi();
    validate();
    worktext("Child BAD");
  };
  if (groups == nullptr || stdopers == nullptr || heurarrays == nullptr || orderarrays == nullptr || nbrws == 0 ||
      donor.n != n || receiver.n != n) {
    fail();
    return;
  }
  stdopersarrays& work = *stdopers;

  // No search has accepted an inherited station yet, and no fallback is kept.
  worktext("ChildStart");
  work.searched = 0;
  work.fallbackvalid = 0;

  // A parent's most loaded station is never inherited.
  work.parentcount[0] = scorestations(donor, work.parents[0].data(), stationdata);
  work.parentcount[1] = scorestations(receiver, work.parents[1].data(), stationdata);
  worktext("ChildScored");

  // The line's fixed operations bound the others through the distances.
  // `clearindi` gave the line's station masks and fixed stations.
  std::fill_n(work.taken, MAXNBWS, 0);
  std::fill_n(work.inherited.data(), n, 0);
  std::copy_n(fixedstation.data(), n, work.acceptedfixed.data());
  stationranges ranges(work);
  ranges.reset(n);
  bool feasible = true;
  for (uint16_t op = 0; op < n && feasible; ++op)
    if (opfixedws[op] != tavunone)
      feasible = ranges.narrow(op, opfixedws[op], opfixedws[op]);
  for (uint16_t op = 0; op < n && feasible; ++op)
    if (opfixedws[op] != tavunone)
      feasible = ranges.spread(op, opfixedws[op], wsattribmask[opfixedws[op]], n);
  if (!feasible) {
    fail();
    return;
  }

  // Each parent's stations in random order.
  for (uint32_t side = 0; side < 2; ++side) {
    parentstation* records = work.parents[side].data();
    const uint32_t count = work.parentcount[side];
    for (uint32_t i = 0; i < count; ++i)
      std::swap(records[i], records[i + drawbelow(count - i)]);
  }

  // One station from each parent in turn, the donor first.
  const tavuindi* parents[2] = {&donor, &receiver};
  // The next station `side` gives; false when it has none left.
  auto inheritone = [&](uint32_t side) {
    const tavuindi& parent = *parents[side];
    parentstation* records = work.parents[side].data();
    for (uint32_t i = 0; i < work.parentcount[side]; ++i) {
      if (abortraised())
        return false;
      parentstation& r = records[i];
      if (r.used != 0 || work.taken[r.station] != 0)
        continue;
      r.used = 1;
      const group& g = parent.groups[r.group];
      const uint16_t* ops = parent.objects + g.first;
      bool acceptable = true;
      for (uint16_t j = 0; j < g.count && acceptable; ++j)
        acceptable = ops[j] < n && (driftrole[ops[j]] != 0 ||
                                    (work.inherited[ops[j]] == 0 && ranges.holds(ops[j], r.station)));
      if (!acceptable)
        continue;
      for (uint16_t j = 0; j < g.count; ++j)
        if (driftrole[ops[j]] == 0)
          fixedstation[ops[j]] = r.station;
      const uint16_t* bounds = attributesearch();
      if (bounds == nullptr) {
        std::copy_n(work.acceptedfixed.data(), n, fixedstation.data());
        continue;
      }
      work.taken[r.station] = 1;
      std::copy_n(fixedstation.data(), n, work.acceptedfixed.data());
      std::copy_n(bounds, n, work.bounds.data());
      std::copy_n(searchmasks, MAXNBWS, work.masks);
      work.searched = 1;
      work.fallbackvalid = fallbackvalid;
      if (fallbackvalid != 0) {
        std::copy_n(orderarrays->savedstations.data(), n, work.fallbackstations.data());
        std::copy_n(orderarrays->savedorder.data(), n, work.fallbackorder.data());
      }
      // The search placed every operation with these stations fixed, so
      // the ranges stay open; one emptied anyway only keeps its operation
      // from being inherited.
      for (uint16_t j = 0; j < g.count; ++j)
        if (driftrole[ops[j]] == 0) {
          work.inherited[ops[j]] = 1;
          ranges.narrow(ops[j], r.station, r.station);
          ranges.spread(ops[j], r.station, work.masks[r.station], n);
        }
      return true;
    }
    return false;
  };
  bool exhausted[2] = {false, false};
  for (uint32_t side = 0; !(exhausted[0] && exhausted[1]) && !abortraised(); side ^= 1)
    if (!exhausted[side])
      exhausted[side] = !inheritone(side);

  // The inheritance is over; an abort leaves the child as it is.
  worktext("ChildEnd");
  if (abortraised())
    return;

  // Within the bounds of the last accepting search, else its tested
  // assignment; with nothing inherited the decoder searches itself.
  bool placed = false;
  if (work.searched != 0) {
    std::copy_n(work.masks, MAXNBWS, searchmasks);
    placed = placeoperations(nullptr, nullptr, false, work.bounds.data());
    if (!placed && work.fallbackvalid != 0)
      placed = placeoperations(work.fallbackorder.data(), work.fallbackstations.data(), false, nullptr);
  } else {
    placed = placeoperations(nullptr, nullptr, false, nullptr);
  }

  // A placed child is improved locally, any other one marked bad.
  if (placed)
    Localimprovement(1);
  else
    fail();
}
