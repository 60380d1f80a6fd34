// The product decoder's placement: the walk along the stations that puts
// every operation on a station within its latest bound, the commit of an
// assignment into groups, the refill of empty stations and the release of
// fixed stations.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <iterator>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/framework/shufflesteps.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/linetables.h"
#include "engine/product/hardrules.h"
#include "engine/product/tavuallowed.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavutables.h"
#include "engine/product/tavuthdata.h"

namespace {

// The mark of a station that refused an operation in the walk's tests.
constexpr uint16_t refusedbit = 0x8000;
// Work closer to the target than this share of the station's ideal time
// counts as on target.
constexpr double ontarget = 1e-5;

// 1 / d for the distances of a latest station from the walk's station,
// made once: the weights of the walk's draw are these quotients, taken
// for every candidate at every pick.
constexpr auto reciprocals = [] {
  std::array<double, MAXNBWS + 1> quotients{};
  for (int32_t d = 1; d <= MAXNBWS; ++d)
    quotients[static_cast<size_t>(d)] = 1.0 / d;
  return quotients;
}();

double closeness(int32_t distance)
{
  return distance >= 1 && distance <= MAXNBWS ? reciprocals[static_cast<size_t>(distance)] : 1.0 / distance;
}

// From this many places on, a shuffle makes its draws first, all at once
// (`shufflesteps`), and then its swaps.
constexpr uint32_t drawnfirst = 16;

// Where `op` stands in a list that holds it. The picks of a long walk take
// it anywhere in a list of hundreds, so blocks of sixteen are compared at
// once where the processor compares eight at a time, and the block that
// holds it place by place.
uint16_t* findready(uint16_t* list, uint32_t count, uint16_t op)
{
  uint32_t b = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(op));
  for (; b + 16 <= count; b += 16) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + b));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + b + 8));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(first, wanted), _mm_cmpeq_epi16(second, wanted))) != 0)
      break;
  }
#endif
  return std::find(list + b, list + count, op);
}

} // namespace

/// The state of one placement walk: the ready operations, the station of
/// every operation so far, the running masks and fill of every station.
struct tavuindi::walkstate {
  const uint16_t* bounds = nullptr;
  uint16_t* ready = nullptr;
  uint32_t readycount = 0;
  uint16_t* predcounts = nullptr;
  uint16_t* stations = nullptr; ///< per operation: its station, `none` unplaced
  /// Per operation: 1 + the station that tested it (the tests that stay
  /// while the station fills passed), with `refusedbit` when it refused it.
  uint16_t* tested = nullptr;
  uint32_t placed = 0;          ///< operations placed, in `oporder`
  uint32_t masks[MAXNBWS] = {}; ///< running masks
  uint16_t fill[MAXNBWS] = {};  ///< operations on each station
};

double tavuindi::randomfraction()
{
  const uint32_t a = draw();
  const uint32_t b = draw();
  if (a == b)
    return static_cast<double>(a) / (static_cast<double>(a) + 1.0);
  return static_cast<double>(std::min(a, b)) / static_cast<double>(std::max(a, b));
}

template <typename Place>
void tavuindi::shuffleplaces(uint32_t count, Place place)
{
  // Place i = 0 .. count-1 in turn swaps with the place a draw below
  // count - i after it; from `drawnfirst` places on the draws are made
  // first, all at once.
  if (orderarrays != nullptr && count >= drawnfirst) {
    uint32_t* steps = orderarrays->steps.data();
    shufflesteps(*randstate, count, steps);
    for (uint32_t i = 0; i < count; ++i)
      place(i, i + steps[i]);
    return;
  }
  for (uint32_t i = 0; i < count; ++i)
    place(i, i + drawbelow(count - i));
}

void tavuindi::shufflelist(uint16_t* list, uint32_t count)
{
  shuffleplaces(count, [list](uint32_t i, uint32_t j) { std::swap(list[i], list[j]); });
}

uint32_t tavuindi::shuffleready(uint16_t refused, uint16_t* open)
{
  // A place is final once its swap is made, so the same pass copies it
  // when its mark is not `refused`, without a branch.
  walkstate& walk = *walk_;
  uint16_t* list = walk.ready;
  const uint16_t* tested = walk.tested;
  uint32_t kept = 0;
  shuffleplaces(walk.readycount, [&](uint32_t i, uint32_t j) {
    const uint16_t c = list[j];
    list[j] = list[i];
    list[i] = c;
    open[kept] = c;
    kept += tested[c] != refused ? 1u : 0u;
  });
  return kept;
}

uint16_t tavuindi::stationof(uint16_t op) const
{
  const uint16_t g = groupof[op];
  return g == G ? tavunone : static_cast<const tavuinfo*>(groups[g].info())->stationnumber;
}

uint16_t tavuindi::openstation(uint16_t station)
{
  if (k >= G)
    return nogroup;
  const uint16_t g = grouplist[k].number;
  stationinfo(g)->stationnumber = station;
  return g;
}

bool tavuindi::precedesfixedon(uint16_t op, uint16_t station) const
{
  return forwarddistance.size() >= n && orderarrays->reach.precedes(op, station);
}

bool tavuindi::commit(const uint16_t* order, uint32_t count, const uint16_t* stations)
{
  emptygroups();
  uint16_t groupofstation[MAXNBWS];
  std::fill_n(groupofstation, MAXNBWS, nogroup);
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t op = order[i];
    if (op >= n || stations[op] >= nbrws)
      continue;
    uint16_t& g = groupofstation[stations[op]];
    if (g == nogroup && (g = openstation(stations[op])) == nogroup)
      continue;
    groups[g].insertobject(op);
    if (order != oporder.data())
      oporder[i] = op;
  }
  // Each station's mask: the line's, narrowed by its operations.
  for (uint16_t p = 0; p < k; ++p) {
    const group& g = groupat(p);
    const uint16_t s = stationinfo(g.number)->stationnumber;
    if (s >= nbrws)
      continue;
    uint32_t mask = wsattribmask[s];
    for (uint16_t j = 0; j < g.count; ++j)
      mask &= opattribmask[objects[g.first + j]];
    stationdata.stationmasks[s] = mask;
  }
  markchanged(255);
  return phantom().count == 0;
}

bool tavuindi::placeoperations(const uint16_t* order, const uint16_t* stations, bool testonly, const uint16_t* bounds)
{
  if (groups == nullptr || nbrws == 0)
    return false;
  // A given order with its stations is committed as it is.
  if (order != nullptr && stations != nullptr)
    return commit(order, n, stations);
  if (orderarrays == nullptr || heurarrays == nullptr || oporder.size() < n)
    return false;
  const uint16_t W = nbrws;

  // Stations that hold fixed operations; the latest bounds.
  std::fill_n(stationhasfixed, MAXNBWS, 0);
  for (uint16_t op = 0; op < n; ++op)
    if (fixedstation[op] < W)
      stationhasfixed[fixedstation[op]] = 1;
  orderarrays->reach.follow(std::span<const uint16_t>(fixedstation.data(), n),
                            std::span<const uint16_t>(toporder.data(), toporder.size()));
  if (bounds == nullptr) {
    bounds = attributesearch();
    if (bounds == nullptr) {
      worktext("Infeasible");
      return false;
    }
  } else {
    // A fallback belongs to the search of this placement only.
    fallbackvalid = 0;
  }

  // The walk starts with every operation unplaced, the operations without
  // predecessors ready and the search's station masks, else the line's.
  walkstate walk;
  walk.bounds = bounds;
  walk.ready = orderarrays->ready.data();
  walk.predcounts = orderarrays->predcounts.data();
  walk.stations = orderarrays->stations.data();
  walk.tested = orderarrays->tested.data();
  std::fill_n(walk.tested, n, 0);
  for (uint16_t s = 0; s < W; ++s)
    walk.masks[s] = searchmasks[s] != 0 ? searchmasks[s] : wsattribmask[s];
  for (uint16_t op = 0; op < n; ++op) {
    walk.stations[op] = tavunone;
    walk.predcounts[op] = predlist[op].count;
    if (walk.predcounts[op] == 0)
      walk.ready[walk.readycount++] = op;
  }
  walkstate* outer = walk_;
  walk_ = &walk;

  // The walk: the running work against the running ideal time.
  double target = 0.0;
  double load = 0.0;
  bool stopped = false;
  for (uint16_t l = 0; l < W && !stopped; ++l) {
    target += idealtimes[l];
    for (;;) {
      if (stopasked()) {
        walk_ = outer;
        return false;
      }
      uint16_t op = tavunone;
      bool forced = false;
      const choice made = chooseoperation(l, op, forced);
      if (made == stuck) {
        stopped = true;
        break;
      }
      if (made == nochoice)
        break;
      const double work = opoperators[op] * durations[op];
      if (!forced && !fitsstation(l, op, work, load, target, testonly))
        break;
      walk.stations[op] = l;
      walk.masks[l] &= opattribmask[op];
      ++walk.fill[l];
      oporder[walk.placed++] = op;
      load += work;
      uint16_t* at = findready(walk.ready, walk.readycount, op);
      *at = walk.ready[--walk.readycount];
      const precedence& succs = succlist[op];
      for (uint16_t e = 0; e < succs.count; ++e) {
        const uint16_t s = succs.numbers[e];
        if (s < n && walk.predcounts[s] > 0 && --walk.predcounts[s] == 0)
          walk.ready[walk.readycount++] = s;
      }
      // A Fix operation closes its station.
      if (opfixed[op] != 0)
        break;
    }
  }
  walk_ = outer;
  const bool all = walk.placed == n;

  // A test only tells whether every operation was placed; an incomplete
  // walk takes the search's saved assignment when there is one.
  if (testonly)
    return all;
  if (!all && fallbackvalid != 0)
    return commit(orderarrays->savedorder.data(), n, orderarrays->savedstations.data());
  // Otherwise the walk's own assignment, as far as it got.
  return commit(oporder.data(), walk.placed, walk.stations);
}

tavuindi::choice tavuindi::chooseoperation(uint16_t station, uint16_t& op, bool& forced)
{
  forced = false;
  if (walk_ == nullptr)
    return stuck;
  const walkstate& walk = *walk_;
  const uint16_t l = station;
  const uint16_t W = nbrws;
  // A drift member goes only on the station after its predecessor's.
  // What the station's fill does not change is tested once per station,
  // and an operation the station refuses it refuses until the walk moves
  // on: its mask only narrows and it only fills.
  uint16_t* candidates = orderarrays->candidates.data();
  uint32_t count = 0;
  const uint16_t here = static_cast<uint16_t>(l + 1);
  const uint16_t refused = here | refusedbit;
  // The ready operations are shuffled; those the station refused already
  // are passed over in the same pass, the others are tested in their new
  // order.
  const uint32_t open = shuffleready(refused, candidates);
  // The station's mask and fill stay as they are while its candidates are
  // tested: its mask is and-ed once into the attribute groups.
  const bool filled = walk.fill[l] > 0;
  uint32_t needs[std::size(groupmask)];
  const uint32_t groups = stationneeds(walk.masks[l], needs);
  const auto meets = [&](uint32_t mask) {
    for (uint32_t k = 0; k < groups; ++k)
      if ((mask & needs[k]) == 0)
        return false;
    return true;
  };
  // The same pass notes the first candidate of each kind that is taken
  // without a draw, and sums the weights of the draw in the candidates'
  // order.
  uint16_t drift = tavunone, atbound = tavunone, pastbound = tavunone;
  double total = 0.0;
  for (uint32_t r = 0; r < open; ++r) {
    const uint16_t c = candidates[r];
    uint16_t& tested = walk.tested[c];
    if (tested != here) {
      const uint16_t p = opdriftprev[c];
      if ((fixedstation[c] != tavunone && fixedstation[c] != l) || (p < n && (l == 0 || walk.stations[p] != l - 1)) ||
          l >= W || !stationopen(c, l)) {
        tested = refused;
        continue;
      }
      tested = here;
    }
    if ((opfixed[c] != 0 && filled) || !meets(opattribmask[c])) {
      tested = refused;
      continue;
    }
    candidates[count++] = c;
    const uint16_t bound = walk.bounds[c];
    if (drift == tavunone && opdriftprev[c] < n)
      drift = c;
    if (atbound == tavunone && bound == l)
      atbound = c;
    if (pastbound == tavunone && bound < l)
      pastbound = c;
    total += closeness(bound - l);
  }
  // Without a candidate the station is done; the last station takes any.
  if (count == 0)
    return nochoice;
  if (l + 1 == W) {
    op = candidates[0];
    return chosen;
  }
  auto take = [&](uint16_t c) {
    op = c;
    forced = true;
    return chosen;
  };
  // A drift successor follows its predecessor to the next station.
  if (drift != tavunone)
    return take(drift);
  // This station is the last one it may take.
  if (atbound != tavunone)
    return take(atbound);
  // A station with fixed operations takes them and what must precede them.
  if (stationhasfixed[l] != 0) {
    for (uint32_t i = 0; i < count; ++i)
      if (fixedstation[candidates[i]] == l || precedesfixedon(candidates[i], l))
        return take(candidates[i]);
    return nochoice;
  }
  // An operation past its latest station can no longer be placed.
  if (pastbound != tavunone) {
    txtwrite(stylered, "Can't place op %u on ws %u (latest %u).\n", pastbound, l, walk.bounds[pastbound]);
    return stuck;
  }
  // Drawn with weight 1 / (bound - l): the closer its last station, the likelier.
  const double threshold = total * randomfraction();
  double sum = 0.0;
  for (uint32_t i = 0; i < count; ++i) {
    sum += closeness(walk.bounds[candidates[i]] - l);
    if (sum >= threshold) {
      op = candidates[i];
      return chosen;
    }
  }
  op = candidates[drawbelow(count)];
  return chosen;
}

bool tavuindi::fitsstation(uint16_t station, uint16_t op, double work, double load, double target, bool testonly)
{
  // A fixed operation fits its own station only; the last station takes
  // every operation.
  const uint16_t fixed = fixedstation[op];
  if (fixed != tavunone)
    return fixed == station;
  if (station + 1 >= nbrws)
    return true;
  // A station with operations leaves the operations still to place
  // to the stations after it when they have no more than one each.
  if (testonly)
    return true;
  if (walk_ != nullptr && walk_->fill[station] > 0 && n - walk_->placed <= nbrws - 1u - station)
    return precedesfixedon(op, station);
  bool fits = false;
  if (load < target) {
    const double room = target - load;
    const double over = load + work - target;
    fits = room >= over || std::fabs(over) <= ontarget * idealtimes[station] ||
           std::fabs(room) / (std::fabs(room) + std::fabs(over)) >= randomfraction();
  }
  // An operation that must precede a fixed operation here goes on this
  // station anyway.
  return fits || precedesfixedon(op, station);
}

bool tavuindi::placebyhardrules()
{
  constexpr uint32_t attempts = 8;
  if (groups == nullptr || nbrws == 0)
    return false;
  std::vector<double> work(n);
  for (uint16_t op = 0; op < n; ++op)
    work[op] = opoperators[op] * durations[op];
  std::vector<uint16_t> stations(n), order(n);
  const auto below = [this](uint32_t count) { return drawbelow(count); };
  for (uint32_t attempt = 0; attempt < 2 * attempts; ++attempt) {
    if (stopasked())
      return false;
    if (hardplacement(work, std::span<const double>(idealtimes, nbrws), attempt >= attempts, below, stations, order))
      return commit(order.data(), n, stations.data());
  }
  return false;
}

namespace {

// Lists of operations by a station number, doubly linked through arrays of
// n entries, so that an operation changes its list at once.
struct stationlists {
  uint16_t* next;
  uint16_t* previous;
  uint16_t* list; ///< per operation: its list, `tavunone` none
  uint16_t heads[MAXNBWS];

  stationlists(uint16_t* links, uint16_t n) : next(links), previous(links + n), list(links + 2 * n)
  {
    std::fill_n(list, n, tavunone);
    std::fill_n(heads, MAXNBWS, tavunone);
  }
  void unlink(uint16_t op)
  {
    const uint16_t l = list[op];
    if (l == tavunone)
      return;
    if (previous[op] == tavunone)
      heads[l] = next[op];
    else
      next[previous[op]] = next[op];
    if (next[op] != tavunone)
      previous[next[op]] = previous[op];
    list[op] = tavunone;
  }
  void link(uint16_t op, uint16_t l)
  {
    unlink(op);
    previous[op] = tavunone;
    next[op] = heads[l];
    if (heads[l] != tavunone)
      previous[heads[l]] = op;
    heads[l] = op;
    list[op] = l;
  }
};

void setbit(uint64_t* set, uint16_t op, bool on)
{
  const uint64_t bit = uint64_t{1} << (op % 64u);
  set[op / 64u] = on ? set[op / 64u] | bit : set[op / 64u] & ~bit;
}

} // namespace

void tavuindi::fillemptystations(const uint16_t* lower)
{
  if (groups == nullptr || orderarrays == nullptr)
    return;
  const uint16_t W = nbrws;
  bool used[MAXNBWS] = {};
  uint32_t inuse = 0;
  for (uint16_t p = 0; p < k; ++p) {
    const uint16_t s = stationinfo(grouplist[p].number)->stationnumber;
    if (s < W && !used[s]) {
      used[s] = true;
      ++inuse;
    }
  }
  // Each operation's station, the latest of its placed predecessors and
  // the earliest of its placed successors, kept as operations move: an
  // operation from a later station needs its placed predecessors on this
  // station or before it, one from an earlier station its placed
  // successors on this one or after it, an unassigned one both.
  uint16_t* at = orderarrays->fillstations.data();
  uint16_t* predlast = orderarrays->predlatest.data();
  uint16_t* succfirst = orderarrays->succearliest.data();
  for (uint16_t op = 0; op < n; ++op)
    at[op] = stationof(op);
  const auto latestpred = [&](uint16_t op) {
    uint16_t last = tavunone;
    const precedence& preds = predlist[op];
    for (uint16_t e = 0; e < preds.count; ++e)
      if (const uint16_t other = at[preds.numbers[e]]; other != tavunone && (last == tavunone || other > last))
        last = other;
    return last;
  };
  const auto earliestsucc = [&](uint16_t op) {
    uint16_t first = tavunone;
    const precedence& succs = succlist[op];
    for (uint16_t e = 0; e < succs.count; ++e)
      if (const uint16_t other = at[succs.numbers[e]]; other != tavunone && other < first)
        first = other;
    return first;
  };
  // The free operations are told apart as bit sets, station by station:
  // those whose placed predecessors all lie on the station or before it
  // (`predok`, raised by the lists of `predlast` as the station passes
  // it), and those whose placed successors all lie on it or after it
  // (`succok`, lowered once the station passes `succfirst`). Those on
  // stations also by where they stand against the station (`later`,
  // `earlier`, by the lists of their stations), whether their earliest
  // station lets them come down to it (`lowerok`, by the lists of
  // `lower`), and whether their station keeps another operation when
  // they leave (`sharing`).
  const uint32_t words = (n + 63u) / 64u;
  uint64_t* unassigned = orderarrays->fillbits.data();
  uint64_t* predok = unassigned + words;
  uint64_t* succok = predok + words;
  uint64_t* candidates = succok + words;
  uint64_t* placed = candidates + words;
  uint64_t* later = placed + words;
  uint64_t* earlier = later + words;
  uint64_t* lowerok = earlier + words;
  uint64_t* sharing = lowerok + words;
  uint64_t* stationrow = sharing + words;
  std::fill_n(unassigned, 10u * words, 0);
  uint16_t* links = orderarrays->filllinks.data();
  stationlists raises(links, n);
  stationlists lowers(links + 3u * n, n);
  stationlists stands(links + 6u * n, n);
  stationlists comesdown(links + 9u * n, n);
  uint8_t wordcounts[(MAXNBROBJ + 63) / 64]; // the candidates in each word
  // Station s0 being filled: the two tests as they stand for it, and
  // when they change after it.
  const auto putpred = [&](uint16_t op, uint16_t s0) {
    const uint16_t v = predlast[op];
    setbit(predok, op, v == tavunone || v <= s0);
    if (v != tavunone && v > s0 && v < W)
      raises.link(op, v);
    else
      raises.unlink(op);
  };
  const auto putsucc = [&](uint16_t op, uint16_t s0) {
    const uint16_t v = succfirst[op];
    setbit(succok, op, v == tavunone || v >= s0);
    if (v != tavunone && v >= s0 && v + 1 < W)
      lowers.link(op, static_cast<uint16_t>(v + 1));
    else
      lowers.unlink(op);
  };
  for (uint16_t op = 0; op < n; ++op) {
    predlast[op] = latestpred(op);
    succfirst[op] = earliestsucc(op);
    putpred(op, 0);
    putsucc(op, 0);
    if (fixedstation[op] != tavunone)
      continue;
    if (groupof[op] == G) {
      setbit(unassigned, op, true);
      continue;
    }
    setbit(placed, op, true);
    setbit(later, op, true);
    if (at[op] < W)
      stands.link(op, at[op]);
    setbit(sharing, op, groups[groupof[op]].count > 1);
    if (lower == nullptr || lower[op] == 0)
      setbit(lowerok, op, true);
    else if (lower[op] < W)
      comesdown.link(op, lower[op]);
  }
  const bool indexed = fillablewords == words && fillableops.size() >= static_cast<size_t>(W) * fillablewords;
  for (uint16_t s = 0; s < W && inuse < W; ++s) {
    if (stopasked())
      return;
    for (uint16_t op = raises.heads[s]; op != tavunone; op = raises.next[op])
      setbit(predok, op, true);
    for (uint16_t op = lowers.heads[s]; op != tavunone; op = lowers.next[op])
      setbit(succok, op, false);
    for (uint16_t op = stands.heads[s]; op != tavunone; op = stands.next[op])
      setbit(later, op, false);
    if (s > 0)
      for (uint16_t op = stands.heads[s - 1]; op != tavunone; op = stands.next[op])
        setbit(earlier, op, true);
    for (uint16_t op = comesdown.heads[s]; op != tavunone; op = comesdown.next[op])
      setbit(lowerok, op, true);
    if (used[s])
      continue;
    // The candidates of the station, in operation order: those it may
    // take by its own mask (the index, else the rule), unassigned or on
    // a station that keeps another operation, whose precedences let
    // them come here (one from a later station also by its earliest
    // station).
    const uint64_t* fillable = stationrow;
    if (indexed) {
      fillable = fillableops.data() + static_cast<size_t>(s) * words;
    } else {
      for (uint16_t op = 0; op < n; ++op)
        setbit(stationrow, op, driftrole[op] == 0 && allowed(op, s, wsattribmask[s]));
    }
    for (uint32_t w = 0; w < words; ++w) {
      const uint64_t moving = placed[w] & sharing[w] & ((later[w] & lowerok[w] & predok[w]) | (earlier[w] & succok[w]));
      candidates[w] = fillable[w] & ((unassigned[w] & predok[w] & succok[w]) | moving);
    }
    uint32_t count = 0;
    for (uint32_t w = 0; w < words; ++w) {
      wordcounts[w] = static_cast<uint8_t>(std::popcount(candidates[w]));
      count += wordcounts[w];
    }
    if (count == 0)
      continue;
    // The drawn candidate, counted along the operations.
    uint32_t rank = drawbelow(count);
    uint32_t w = 0;
    for (; rank >= wordcounts[w]; ++w)
      rank -= wordcounts[w];
    uint64_t bits = candidates[w];
    for (; rank > 0; --rank)
      bits &= bits - 1;
    const uint16_t op = static_cast<uint16_t>(w * 64u + static_cast<uint32_t>(std::countr_zero(bits)));
    const uint16_t g = openstation(s);
    if (g == nogroup)
      break;
    // One that leaves a station of two leaves its last operation alone
    // there; it stands here alone itself.
    const uint16_t from = groupof[op];
    groups[g].insertobject(op);
    if (from != G && groups[from].count == 1)
      setbit(sharing, objects[groups[from].first], false);
    at[op] = s;
    setbit(unassigned, op, false);
    setbit(later, op, false);
    setbit(earlier, op, false);
    setbit(sharing, op, false);
    if ((placed[op / 64u] >> (op % 64u) & 1u) != 0)
      stands.link(op, s);
    const precedence& preds = predlist[op];
    for (uint16_t e = 0; e < preds.count; ++e) {
      succfirst[preds.numbers[e]] = earliestsucc(preds.numbers[e]);
      putsucc(preds.numbers[e], s);
    }
    const precedence& succs = succlist[op];
    for (uint16_t e = 0; e < succs.count; ++e) {
      predlast[succs.numbers[e]] = latestpred(succs.numbers[e]);
      putpred(succs.numbers[e], s);
    }
    used[s] = true;
    ++inuse;
  }
  markchanged(255);
}

bool tavuindi::releasestation(const uint16_t* protectedstations, uint16_t count)
{
  const uint16_t W = nbrws;
  if (n == 0 || W == 0)
    return false;
  bool holds[MAXNBWS] = {};
  uint32_t fixedcount = 0;
  for (uint16_t op = 0; op < n; ++op)
    if (fixedstation[op] < W && !holds[fixedstation[op]]) {
      holds[fixedstation[op]] = true;
      ++fixedcount;
    }
  if (3 * fixedcount < W)
    return false;
  const uint16_t start = static_cast<uint16_t>(drawbelow(n));
  for (uint16_t i = 0; i < n; ++i) {
    const uint16_t op = static_cast<uint16_t>((start + i) % n);
    const uint16_t s = fixedstation[op];
    // The line's own fixed stations are never released.
    if (s == tavunone || s == opfixedws[op] || driftrole[op] != 0 ||
        std::find(protectedstations, protectedstations + count, s) != protectedstations + count)
      continue;
    bool stillfixed = false;
    for (uint16_t o = 0; o < n; ++o)
      if (fixedstation[o] == s) {
        if (opfixedws[o] == s)
          stillfixed = true;
        else
          fixedstation[o] = tavunone;
      }
    stationhasfixed[s] = stillfixed ? 1 : 0;
    return true;
  }
  return false;
}
