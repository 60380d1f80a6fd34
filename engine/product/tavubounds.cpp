// The product decoder's bounds: the operation order along the stations,
// the latest station of every operation, the earliest assignment and the
// attribute search that picks the stations' masks.
//
// Bounds are 16-bit station numbers; every step that lowers one works in
// 32-bit arithmetic and tests the result before it stores it, so no bound
// ever wraps below station 0.
#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/linetables.h"
#include "engine/product/tavuallowed.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavutables.h"
#include "engine/product/tavuthdata.h"

namespace {

constexpr uint32_t searchsteplimit = 10000;
constexpr uint32_t overflowreport = 120;

// States of a level of the attribute search.
enum levelstatus : uint32_t {
  levelopen = 0,    ///< candidates to try
  levelskipped = 1, ///< no candidate: the station keeps its mask
  levelfailed = 2,  ///< nothing left to try
};

// The precedence distance from a to b (b at least d - 1 stations after a);
// 0 when none, or when the distances were not set up for this line.
uint8_t distance(uint16_t a, uint16_t b)
{
  return forwarddistance.size() > std::max(a, b) ? forwarddistance.at(a, b) : 0;
}

bool sharevariant(uint16_t a, uint16_t b)
{
  // Without the table (implicit variants) every pair may meet in a product.
  return sharedvariant.size() <= std::max(a, b) || sharedvariant.at(a, b) != 0;
}

// `op` is placed: each of its successors among the first n operations
// counts one predecessor less, and those left with none become ready.
void releasesuccessors(uint16_t op, uint16_t n, uint16_t* predcounts, uint16_t* ready, uint32_t& readycount)
{
  const precedence& succs = succlist[op];
  for (uint16_t e = 0; e < succs.count; ++e) {
    const uint16_t s = succs.numbers[e];
    if (s < n && predcounts[s] > 0 && --predcounts[s] == 0)
      ready[readycount++] = s;
  }
}

} // namespace

// Roles of the attribute search's work arrays (earliestheurarrays):
//   words[0] latest bounds            words[1] earliest stations
//   words[2] earliest order           words[3] the earliest attempt's bounds
//   words[4] predecessor counts       words[5] ready operations
//   words[6] candidates               words[7] operations of a level
//   bytes[0] operations fixed in the bounds' input
//   masks    distinct masks of a level
enum : uint32_t {
  wbounds = 0,
  wearliest,
  wearlyorder,
  wearlybounds,
  wpredcounts,
  wready,
  wcandidates,
  wlevelops,
};

bool tavuindi::makeoporder()
{
  if (orderarrays == nullptr || groups == nullptr || oporder.size() < n)
    return false;
  const uint16_t W = nbrws;
  uint16_t* stations = orderarrays->stations.data();
  uint16_t* predcounts = orderarrays->predcounts.data();
  uint16_t* ready = orderarrays->ready.data();
  uint16_t* candidates = orderarrays->candidates.data();
  // Every operation's station; those without predecessors are ready.
  uint32_t readycount = 0;
  for (uint16_t o = 0; o < n; ++o) {
    stations[o] = stationof(o);
    predcounts[o] = predlist[o].count;
    if (predcounts[o] == 0)
      ready[readycount++] = o;
  }
  // Station by station.
  uint32_t ordered = 0;
  uint16_t ws = 0;
  while (ordered < n) {
    if (stopasked())
      return false;
    uint32_t count = 0;
    for (uint32_t i = 0; i < readycount; ++i)
      if (stations[ready[i]] == ws)
        candidates[count++] = static_cast<uint16_t>(i);
    if (count == 0) {
      if (++ws >= W)
        return false;
      continue;
    }
    const uint32_t at = candidates[drawbelow(count)];
    const uint16_t op = ready[at];
    oporder[ordered++] = op;
    ready[at] = ready[--readycount];
    releasesuccessors(op, n, predcounts, ready, readycount);
  }
  // Every operation is in the order.
  return true;
}

// Inline, as `lowerto` and `lowertoshared`: the bound steps below call
// them for nearly every bound they lower.
[[gnu::always_inline]] inline int32_t tavuindi::descend(uint16_t op, int32_t station, const uint32_t* masks) const
{
  // Stations closed to the operation whatever the masks are passed over
  // at once; on the others only the masks decide (every station is open
  // to an operation without a floor of its own).
  if (op < opopenfloor.size()) {
    const std::vector<int16_t>& floor = opopenfloor[op];
    const uint32_t own = opattribmask[op];
    for (;;) {
      if (!floor.empty() && station >= 0 && station < static_cast<int32_t>(floor.size()))
        station = floor[static_cast<size_t>(station)];
      if (station < 0 || (station < nbrws && attributesmeet(masks[station] & own)))
        break;
      --station;
    }
  } else {
    while (station >= 0 && !allowed(op, static_cast<uint16_t>(station), masks[station]))
      --station;
  }
  return station < 0 ? -1 : station;
}

namespace {

// A bound of `op` lowered to `station`: false when the operation is fixed
// to a later station, or when its landing (`landing` of the station) is
// none or below its lower bound.
template <typename Landing>
[[gnu::always_inline]] inline bool lowerbound(uint16_t* bounds, const uint8_t* fixed, uint16_t op, int32_t station,
                                              const uint16_t* lower, Landing landing)
{
  // An operation fixed to a station has no other station to go to.
  if (fixed[op] != 0 && station < bounds[op])
    return false;
  station = landing(station);
  if (station < 0 || (lower != nullptr && station < lower[op]))
    return false;
  bounds[op] = static_cast<uint16_t>(station);
  return true;
}

} // namespace

[[gnu::always_inline]] inline bool tavuindi::lowerto(uint16_t* bounds, uint16_t op, int32_t station, const uint32_t* masks,
                                              const uint16_t* lower) const
{
  return lowerbound(bounds, heurarrays->bytes[0].data(), op, station, lower,
                    [&](int32_t from) __attribute__((always_inline)) { return descend(op, from, masks); });
}

void tavuindi::forgetlandings() const { heurarrays->landingtarget = earliestheurarrays::nolandingtarget; }

[[gnu::always_inline]] inline bool tavuindi::lowertoshared(uint16_t* bounds, uint16_t op, int32_t station,
                                                    const uint32_t* masks, const uint16_t* lower) const
{
  earliestheurarrays& h = *heurarrays;
  // Only the operation's class of descent, the target and the masks
  // decide where the bound lands (the table is made with the open
  // floors); another target takes a new stamp.
  const auto landing = [&](int32_t from) __attribute__((always_inline)) -> int32_t {
    if (op >= opdescentclass.size())
      return descend(op, from, masks);
    if (from != h.landingtarget) {
      h.landingtarget = from;
      if (++h.landingstamp == 0) {
        std::fill(h.landingstamps.begin(), h.landingstamps.end(), 0);
        h.landingstamp = 1;
      }
    }
    const uint16_t c = opdescentclass[op];
    if (h.landingstamps[c] != h.landingstamp) {
      h.landingstamps[c] = h.landingstamp;
      h.landings[c] = static_cast<int16_t>(descend(op, from, masks));
    }
    return h.landings[c];
  };
  return lowerbound(bounds, h.bytes[0].data(), op, station, lower, landing);
}

bool tavuindi::startbounds(uint16_t* bounds, const uint32_t* masks, uint32_t* narrowed, const uint16_t* lower)
{
  const int32_t W = nbrws;
  uint8_t* fixed = heurarrays->bytes[0].data();
  // The free operations start from the last station; the masks stay as
  // they are unless the bounds narrow them.
  forgetlandings();
  for (uint16_t op = 0; op < n; ++op) {
    if (stopasked())
      return false;
    const uint16_t start = bounds[op];
    if (start != tavunone && start >= W)
      return false;
    fixed[op] = start != tavunone ? 1 : 0;
    bounds[op] = start != tavunone ? start : static_cast<uint16_t>(W - 1);
    const bool shared = start == tavunone && narrowed == nullptr;
    if (!(shared ? lowertoshared(bounds, op, bounds[op], masks, lower) : lowerto(bounds, op, bounds[op], masks, lower)))
      return false;
    if (narrowed != nullptr)
      narrowed[bounds[op]] &= opattribmask[op];
  }
  return true;
}

bool tavuindi::driftconsistency(uint16_t* bounds, const uint32_t* masks, const uint16_t* lower, bool& changed) const
{
  const uint8_t* fixed = heurarrays->bytes[0].data();
  for (uint16_t head : driftheads) {
    if (head >= n)
      continue;
    // The smallest start that keeps every member at or before its bound;
    // a member fixed to a station pins the start.
    int32_t start = nbrws;
    int32_t pinned = -1;
    uint32_t length = 0;
    for (uint16_t m = head; m != tavunone && m < n && length < n; m = opdriftnext[m], ++length) {
      start = std::min(start, bounds[m] - static_cast<int32_t>(length));
      if (fixed[m] != 0) {
        const int32_t at = bounds[m] - static_cast<int32_t>(length);
        if (pinned >= 0 && pinned != at)
          return false;
        pinned = at;
      }
    }
    if (pinned >= 0 && start < pinned)
      return false;
    // A member whose station is not allowed moves the chain further down.
    for (;;) {
      if (start < 0)
        return false;
      bool fits = true;
      uint32_t i = 0;
      for (uint16_t m = head; m != tavunone && m < n && i < length; m = opdriftnext[m], ++i) {
        const int32_t s = start + static_cast<int32_t>(i);
        if (!allowed(m, static_cast<uint16_t>(s), masks[s])) {
          fits = false;
          break;
        }
      }
      if (fits)
        break;
      if (pinned >= 0)
        return false;
      --start;
    }
    uint32_t i = 0;
    for (uint16_t m = head; m != tavunone && m < n && i < length; m = opdriftnext[m], ++i) {
      const int32_t s = start + static_cast<int32_t>(i);
      if (lower != nullptr && s < lower[m])
        return false;
      if (s != bounds[m]) {
        bounds[m] = static_cast<uint16_t>(s);
        changed = true;
      }
    }
  }
  return true;
}

bool tavuindi::spreadfixops(uint16_t* bounds, const uint32_t* masks, const uint16_t* lower, bool& changed)
{
  const uint8_t* fixed = heurarrays->bytes[0].data();
  // The operations at each bound, as bit sets: a Fix operation meets the
  // others at its bound in their order without a walk over all of them.
  // Only the operations met move, each to a lower bound, so no other
  // operation joins the bound while its set is walked.
  const uint32_t words = (n + 63u) / 64u;
  uint64_t* sets = heurarrays->boundsets.data();
  forgetlandings();
  std::fill_n(sets, static_cast<size_t>(nbrws) * words, 0);
  const auto flip = [sets, words](uint16_t op, uint16_t bound) {
    sets[static_cast<size_t>(bound) * words + op / 64u] ^= uint64_t{1} << (op % 64u);
  };
  for (uint16_t j = 0; j < n; ++j)
    flip(j, bounds[j]);
  for (uint16_t i : fixoperations) {
    if (i >= n)
      break;
    if (stopasked())
      return false;
    const uint16_t b = bounds[i];
    const uint32_t bit = b == 0 ? 0 : draw() & 1u;
    uint64_t* set = sets + static_cast<size_t>(b) * words;
    // Who gives way, along the walk: the Fix operation when it is free and
    // its bit (or station 0) says so, or at the first operation met that
    // is fixed to its station (that one cannot give way); else each
    // operation met. Everyone that gives way goes below b.
    const bool ifree = fixed[i] == 0;
    const bool firstgives = ifree && (bit != 0 || b == 0);
    bool moved = false;
    for (uint32_t w = 0; w < words && !moved; ++w) {
      for (uint64_t left = set[w]; left != 0; left &= left - 1) {
        const uint32_t at = static_cast<uint32_t>(std::countr_zero(left));
        const uint16_t j = static_cast<uint16_t>(w * 64u + at);
        if (j == i)
          continue;
        drewbits_ = drewbits_ || b != 0;
        if (firstgives || (ifree && fixed[j] != 0)) {
          if (!lowertoshared(bounds, i, b - 1, masks, lower))
            return false;
          flip(i, b);
          flip(i, bounds[i]);
          changed = true;
          moved = true;
          break;
        }
        if (!lowertoshared(bounds, j, b - 1, masks, lower))
          return false;
        const uint64_t one = uint64_t{1} << at;
        set[w] &= ~one;
        sets[static_cast<size_t>(bounds[j]) * words + w] |= one;
        changed = true;
      }
    }
  }
  return true;
}

bool tavuindi::spreaddrift(uint16_t* bounds, const uint32_t* masks, const uint16_t* lower, bool& changed) const
{
  forgetlandings();
  for (uint16_t i = 0; i < n; ++i) {
    if (driftrole[i] == 0)
      continue;
    if (stopasked())
      return false;
    const uint16_t head = opdrifthead[i] < n ? opdrifthead[i] : i;
    const bool leads = driftrole[i] == 3 || driftrole[i] == 2;
    for (uint16_t j = 0; j < n; ++j) {
      if (j == i || bounds[j] != bounds[i] || opdrifthead[j] == head)
        continue;
      if (!sharevariant(i, j))
        continue;
      const bool before = distance(j, i) != 0;
      const bool crowded = leads && (wsoperators[bounds[i]] < 2 || (oppositionmask[i] & oppositionmask[j]) != 0);
      if (!before && !crowded)
        continue;
      if (bounds[head] == 0)
        return false;
      const int32_t target = bounds[head] - 1;
      if (target >= bounds[j])
        continue;
      if (!lowertoshared(bounds, j, target, masks, lower))
        return false;
      changed = true;
    }
  }
  return true;
}

bool tavuindi::distancebounds(uint16_t* bounds, const uint32_t* masks, const uint16_t* lower, bool& changed,
                              bool settled) const
{
  if (forwarddistance.size() < n)
    return true;
  const uint8_t* fixed = heurarrays->bytes[0].data();
  // b at least d - 1 stations before a: b's bound lowered to meet it.
  const auto meet = [&](uint16_t a, uint16_t b, int32_t d) {
    if (bounds[a] >= d + bounds[b] - 1)
      return true;
    const int32_t target = bounds[a] - d + 1;
    if (fixed[b] != 0 || target < 0 || !lowerto(bounds, b, target, masks, lower))
      return false;
    changed = true;
    return true;
  };
  // Successors first: every bound a operation's distances meet is final
  // when it is met, so one pass settles them. In that order the
  // successors a direct successor implies need no walk of their own: the
  // direct successor's bound already holds them (`indexkept`).
  const bool topological = toporder.size() == n;
  if (topological && forwarddistance.haskept()) {
    earliestheurarrays& h = *heurarrays;
    uint16_t* last = h.lastbounds.data();
    uint64_t* unsettled = h.unsettled.data();
    const auto unsettle = [&](uint16_t op) {
      const uint16_t at = topoposition[op];
      unsettled[at / 64u] |= uint64_t{1} << (at % 64u);
    };
    // Where b's distances are not met, b comes down, and whoever keeps a
    // distance to b has to be looked at again.
    const auto settle = [&](uint16_t b, bool follow) {
      const uint16_t before = bounds[b];
      const std::span<const uint16_t> successors = forwarddistance.kept(b);
      const uint8_t* distances = forwarddistance.keptvalues(b).data();
      for (size_t e = 0; e < successors.size(); ++e) {
        const uint16_t a = successors[e];
        if (a >= n)
          break;
        if (!meet(a, b, distances[e]))
          return false;
      }
      if (follow && bounds[b] != before)
        for (uint16_t p : forwarddistance.keptby(b))
          unsettle(p);
      return true;
    };
    if (!settled || !keptforward) {
      for (uint16_t at = n; at-- > 0;) {
        if (stopasked() || !settle(toporder[at], false))
          return false;
      }
    } else {
      // After a pass every distance holds; an operation none of whose
      // successors moved since, and which did not rise itself, still
      // meets its distances, and the pass would leave it. The others are
      // settled in the pass's order: whoever they unsettle lies before
      // them in it.
      const uint32_t words = (n + 63u) / 64u;
      std::fill_n(unsettled, words, 0);
      for (uint16_t op = 0; op < n; ++op) {
        if (bounds[op] == last[op])
          continue;
        if (bounds[op] > last[op])
          unsettle(op);
        for (uint16_t p : forwarddistance.keptby(op))
          unsettle(p);
      }
      for (uint32_t w = words; w-- > 0;)
        while (unsettled[w] != 0) {
          const uint32_t bit = 63u - static_cast<uint32_t>(std::countl_zero(unsettled[w]));
          unsettled[w] &= ~(uint64_t{1} << bit);
          if (stopasked() || !settle(toporder[w * 64u + bit], true))
            return false;
        }
    }
    std::copy_n(bounds, n, last);
    return true;
  }
  for (uint16_t at = n; at-- > 0;) {
    if (stopasked())
      return false;
    const uint16_t b = topological ? toporder[at] : at;
    const uint8_t* row = forwarddistance.row(b);
    for (uint16_t a : forwarddistance.nonzero(b)) {
      if (a >= n)
        break;
      int32_t d = row[a];
      // A Fix operation shares its station with nothing.
      if ((opfixed[a] != 0 || opfixed[b] != 0) && d < 2)
        d = 2;
      if (!meet(a, b, d))
        return false;
    }
  }
  return true;
}

bool tavuindi::latestbounds(uint16_t* bounds, bool restrict, const uint16_t* lower)
{
  if (heurarrays == nullptr || groups == nullptr || nbrws == 0)
    return false;
  // The starting bounds, made consistent along the drift groups.
  bool changed = false;
  if (!startbounds(bounds, searchmasks, restrict ? searchmasks : nullptr, lower) ||
      !driftconsistency(bounds, searchmasks, lower, changed))
    return false;
  // Every change lowers a bound, so the rounds end. From the second round
  // on, the distance step looks only at what the others moved.
  bool settled = false;
  do {
    changed = false;
    if (!spreadfixops(bounds, searchmasks, lower, changed) || !spreaddrift(bounds, searchmasks, lower, changed) ||
        !driftconsistency(bounds, searchmasks, lower, changed) ||
        !distancebounds(bounds, searchmasks, lower, changed, settled))
      return false;
    settled = true;
  } while (changed);
  // No bound moves any more: the bounds hold.
  return true;
}

bool tavuindi::stationgreedy(uint16_t* order, uint16_t* earliest, const uint32_t* masks)
{
  if (heurarrays == nullptr)
    return false;
  earliestheurarrays& h = *heurarrays;
  const uint16_t W = nbrws;
  uint16_t* bounds = h.words[wearlybounds].data();
  uint16_t* predcounts = h.words[wpredcounts].data();
  uint16_t* ready = h.words[wready].data();
  uint16_t* candidates = h.words[wcandidates].data();

  // Latest bounds from the fixed stations and the distances alone.
  std::copy_n(fixedstation.data(), n, bounds);
  bool changed = false;
  if (!startbounds(bounds, masks, nullptr, nullptr))
    return false;
  bool settled = false;
  do {
    changed = false;
    if (!distancebounds(bounds, masks, nullptr, changed, settled))
      return false;
    settled = true;
  } while (changed);

  // Station by station; the unplaced operations are counted by their
  // bound, so that a station can tell at once whether one is overdue.
  uint32_t readycount = 0;
  uint32_t unplaced[MAXNBWS] = {};
  for (uint16_t o = 0; o < n; ++o) {
    earliest[o] = tavunone;
    predcounts[o] = predlist[o].count;
    if (predcounts[o] == 0)
      ready[readycount++] = o;
    ++unplaced[bounds[o]];
  }
  uint16_t lowest = 0; // no unplaced operation has a bound below it
  uint32_t placed = 0;
  for (uint16_t i = 0; placed < n; ++i) {
    if (i >= W)
      return false;
    uint32_t running = masks[i];
    for (uint32_t round = 0;; ++round) {
      if (stopasked())
        return false;
      // Candidates; those that cannot wait first, the others shuffled.
      uint32_t urgent = 0, count = 0;
      for (uint32_t r = 0; r < readycount; ++r) {
        const uint16_t op = ready[r];
        const uint16_t drift = opdriftprev[op];
        const bool driftplaced = drift < n && earliest[drift] != tavunone;
        bool candidate = (fixedstation[op] == tavunone || fixedstation[op] == i) && allowed(op, i, masks[i]) &&
                         (drift >= n || (driftplaced && earliest[drift] + 1 == i));
        if (candidate && round > 0)
          candidate = attributesmeet(running & opattribmask[op]);
        if (!candidate) {
          if (driftplaced && earliest[drift] < i)
            return false;
          continue;
        }
        if (bounds[op] <= i || driftplaced) {
          // Keep the urgent ones in front, in their order.
          std::memmove(candidates + urgent + 1, candidates + urgent, (count - urgent) * sizeof(uint16_t));
          candidates[urgent++] = op;
        } else {
          candidates[count] = op;
        }
        ++count;
      }
      if (count == 0) {
        while (lowest < W && unplaced[lowest] == 0)
          ++lowest;
        if (lowest <= i)
          return false;
        break;
      }
      shufflelist(candidates + urgent, count - urgent);
      if (round == 0)
        running &= opattribmask[candidates[0]];
      for (uint32_t c = 0; c < count; ++c) {
        const uint16_t op = candidates[c];
        if (!attributesmeet(running & opattribmask[op])) {
          if (c < urgent)
            return false;
          continue;
        }
        running &= opattribmask[op];
        earliest[op] = i;
        --unplaced[bounds[op]];
        order[placed++] = op;
      }
      // The ready list keeps the unplaced; the placed release their successors.
      uint32_t kept = 0;
      const uint32_t before = readycount;
      for (uint32_t r = 0; r < before; ++r)
        if (earliest[ready[r]] == tavunone)
          ready[kept++] = ready[r];
      readycount = kept;
      for (uint32_t c = 0; c < count; ++c) {
        const uint16_t op = candidates[c];
        if (earliest[op] == i)
          releasesuccessors(op, n, predcounts, ready, readycount);
      }
    }
  }
  // Every operation has its earliest station.
  return true;
}

bool tavuindi::stationgreedyretry(uint16_t* order, uint16_t* earliest, const uint32_t* masks, bool few)
{
  const uint32_t attempts = few ? 10 : 100;
  for (uint32_t a = 0; a < attempts; ++a) {
    if (stopasked())
      return false;
    if (stationgreedy(order, earliest, masks))
      return true;
  }
  return false;
}

bool tavuindi::levelcandidates(uint16_t l, const uint16_t* bounds, const uint16_t* earliest, uint32_t* list,
                               uint16_t& count)
{
  count = 0;
  // Operations that must go exactly on this station decide its mask.
  bool exact = false;
  uint32_t combined = searchmasks[l];
  for (uint16_t op = 0; op < n; ++op)
    if (bounds[op] == l && earliest[op] == l) {
      exact = true;
      combined &= opattribmask[op];
    }
  if (exact) {
    if (!attributesmeet(combined))
      return false;
    list[0] = combined;
    count = 1;
    return true;
  }
  // The distinct masks of the operations that may go here.
  uint32_t* masks = heurarrays->masks.data();
  uint32_t distinct = 0;
  for (uint16_t op = 0; op < n; ++op)
    if (bounds[op] == l && earliest[op] <= l && attributesmeet(searchmasks[l] & opattribmask[op]))
      masks[distinct++] = opattribmask[op];
  std::sort(masks, masks + distinct);
  distinct = static_cast<uint32_t>(std::unique(masks, masks + distinct) - masks);
  // A mask that holds every bit of another one admits whatever the other
  // admits: choosing it decides nothing.
  uint32_t kept = 0;
  for (uint32_t a = 0; a < distinct; ++a) {
    bool redundant = false;
    for (uint32_t b = 0; b < distinct && !redundant; ++b)
      redundant = b != a && (masks[a] & masks[b]) == masks[b];
    if (!redundant)
      masks[kept++] = masks[a];
  }
  if (kept > l + 1u) {
    if (kept >= overflowreport)
      txtwrite(0, "Attribute list overflow (%u).\n", kept);
    return false;
  }
  std::copy_n(masks, kept, list);
  count = static_cast<uint16_t>(kept);
  // The list is shuffled: the first candidate tried is a random one.
  for (uint32_t i = 0; i < kept; ++i) {
    const uint32_t j = i + drawbelow(kept - i);
    std::swap(list[i], list[j]);
  }
  return true;
}

bool tavuindi::tailstorable() const
{
  for (uint16_t op = 0; op < n; ++op)
    if (fixedstation[op] != opfixedws[op])
      return false;
  return true;
}

bool tavuindi::certainfailure()
{
  // The same masks, no earliest stations and no drawn bit: a failure then
  // holds whatever the random choices were.
  uint16_t* bounds = heurarrays->words[wlevelops].data();
  std::copy_n(fixedstation.data(), n, bounds);
  drewbits_ = false;
  const bool failed = !latestbounds(bounds, false, nullptr);
  return failed && !drewbits_ && !stopasked();
}

const uint16_t* tavuindi::attributesearch()
{
  fallbackvalid = 0;
  if (heurarrays == nullptr || orderarrays == nullptr || groups == nullptr || nbrws == 0)
    return nullptr;
  earliestheurarrays& h = *heurarrays;
  const uint16_t W = nbrws;
  uint16_t* bounds = h.words[wbounds].data();
  uint16_t* earliest = h.words[wearliest].data();

  // The line's masks narrowed by the fixed operations.
  std::copy_n(wsattribmask, MAXNBWS, searchmasks);
  for (uint16_t op = 0; op < n; ++op) {
    const uint16_t f = fixedstation[op];
    if (f == tavunone)
      continue;
    if (f >= W || !allowed(op, f, searchmasks[f]))
      return nullptr;
    searchmasks[f] &= opattribmask[op];
  }
  std::copy_n(fixedstation.data(), n, bounds);
  if (!latestbounds(bounds, false, nullptr))
    return nullptr;

  // The earliest stations, from the greedy assignment and its retries.
  if (!stationgreedyretry(h.words[wearlyorder].data(), earliest, searchmasks, false))
    return nullptr;

  // The station levels from the last one down, with backtracking.
  const bool storable = tailstorable();
  auto enter = [&](uint16_t l) {
    attributelevel& level = h.levels[l];
    std::copy_n(searchmasks, W, level.masks);
    std::copy_n(bounds, n, level.bounds.data());
    uint16_t count = 0;
    const bool ok = levelcandidates(l, bounds, earliest, level.candidates, count);
    level.count = count;
    level.next = 0;
    level.status = !ok ? levelfailed : count == 0 ? levelskipped : levelopen;
  };
  int32_t l = W - 1;
  enter(static_cast<uint16_t>(l));
  for (uint32_t steps = 0;; ++steps) {
    if (steps >= searchsteplimit || stopasked())
      return nullptr;
    attributelevel& level = h.levels[l];
    if (level.status == levelskipped) {
      // The station keeps its mask; the walk goes on below it, and a
      // return to this level goes on above it.
      level.status = levelfailed;
      if (l > 0) {
        enter(static_cast<uint16_t>(--l));
        continue;
      }
    }
    if (level.status == levelfailed || level.next >= level.count) {
      if (l == W - 1)
        return nullptr;
      ++l;
      continue;
    }
    // The level's next candidate.
    std::copy_n(level.masks, W, searchmasks);
    searchmasks[l] = level.masks[l] & level.candidates[level.next++];
    const bool tail = storable && l + 3 >= W;
    const std::span<const uint32_t> tailmasks(searchmasks + l, static_cast<size_t>(W - l));
    if (tail && badtails.contains(tailmasks))
      continue;
    std::copy_n(fixedstation.data(), n, bounds);
    if (!latestbounds(bounds, false, earliest)) {
      // Only a failure that no draw decided describes the tail.
      if (tail && certainfailure())
        badtails.store(tailmasks, static_cast<uint32_t>(W - l));
      continue;
    }
    if (placeoperations(nullptr, nullptr, true, bounds)) {
      std::copy_n(orderarrays->stations.data(), n, orderarrays->savedstations.data());
      std::copy_n(oporder.data(), n, orderarrays->savedorder.data());
      fallbackvalid = 1;
      break;
    }
    if (l > 0)
      enter(static_cast<uint16_t>(--l));
  }

  // Stations the tested assignment leaves empty keep the line's mask.
  bool used[MAXNBWS] = {};
  for (uint16_t op = 0; op < n; ++op)
    if (orderarrays->savedstations[op] < W)
      used[orderarrays->savedstations[op]] = true;
  for (uint16_t s = 0; s < W; ++s)
    if (!used[s])
      searchmasks[s] = wsattribmask[s];
  return bounds;
}
