// The exchange test of the product's sliding search: which operations of
// the current station go to station S in return for R (and X).
//
//     findreplacement(R, X, current station A, S):
//       R and X free, not Fix, allowed on A; A's first operation not Fix
//       the pair cost of A and S now: (1 - w) x time terms + w x peak
//       terms, the terms of `evaluate`
//       candidates: A's free operations allowed on S whose precedence
//       neighbours towards S are not R or X, not between A and S, and
//       few in A (they must come along); outside PERT mode no shorter
//       than R and X when A is the relatively heavier station, no longer
//       otherwise; sorted by time (shortest first when A is heavier)
//       each of the first 10, with the neighbours it must take along, and
//       with one or two more of the first 10: A and S re-timed with the
//       exchange; the cheapest pair cost below the current one wins (in
//       PERT mode it must pass the PERT move rule too)
//
// Every combination is checked for what the line demands of the result:
// every precedence by station number, the attribute groups of both
// stations with all their operations, the zones and operator counts.
#include <algorithm>
#include <span>
#include <vector>

#include "engine/api/runflags.h"
#include "engine/framework/threadscratch.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/linetables.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavustationcost.h"
#include "engine/product/tavustationdata.h"
#include "engine/product/tavutables.h"
#include "engine/product/tavuthdata.h"

namespace {

// The first candidates tried, and the most operations sent back.
constexpr uint32_t firsttried = 10;
constexpr uint32_t mostsent = 3;
// Station times are floats: a combination must improve the pair cost by
// more than their rounding.
constexpr double improvement = 1e-6;

// One station as the pair cost and the PERT move rule read it.
struct side {
  stationcostinput cost;
  movestation move;
};

double paircost(const side& a, const side& b, double w)
{
  return (1.0 - w) * (stationtimecost(a.cost) + stationtimecost(b.cost)) +
         w * (stationpeakcost(a.cost) + stationpeakcost(b.cost));
}

bool holds(std::span<const uint16_t> list, uint16_t op) { return std::find(list.begin(), list.end(), op) != list.end(); }

// A set of at most three operations.
struct opset {
  uint16_t ops[mostsent] = {tavunone, tavunone, tavunone};
  uint32_t count = 0;

  bool has(uint16_t op) const { return holds(view(), op); }
  std::span<const uint16_t> view() const { return {ops, count}; }
  // Adds the members of `other`; false when more than three would result.
  bool join(const opset& other)
  {
    for (uint32_t i = 0; i < other.count; ++i) {
      if (has(other.ops[i]))
        continue;
      if (count == mostsent)
        return false;
      ops[count++] = other.ops[i];
    }
    return true;
  }
};

} // namespace

const uint16_t* tavuindi::findreplacement(const exchangerequest& q)
{
  auto* a = dynamic_cast<tavuinfo*>(q.current);
  auto* b = dynamic_cast<tavuinfo*>(q.source);
  repladdarrays* scratch = stationdata.repladd;
  if (a == nullptr || b == nullptr || scratch == nullptr || groups == nullptr || abortraised())
    return nullptr;
  const uint16_t sa = a->station();
  const uint16_t sb = b->station();
  if (sa == tavunone || sb == tavunone || sa == sb)
    return nullptr;

  // R and X may leave S and join A; A's first operation is no Fix one.
  uint16_t incoming[2];
  uint32_t nin = 0;
  for (uint16_t m : {q.incoming, q.companion}) {
    if (m == tavunone)
      continue;
    if (m >= n || stationof(m) != sb || fixedstation[m] != tavunone || opfixed[m] != 0 || !a->kindcompatible(m))
      return nullptr;
    incoming[nin++] = m;
  }
  const std::span<const uint16_t> in(incoming, nin);
  uint16_t acount = 0;
  const uint16_t* aops = a->operations(acount);
  if (nin == 0 || acount == 0 || opfixed[aops[0]] != 0)
    return nullptr;

  // Outside PERT mode, when the variant sums of both stations are sums of
  // whole numbers, the sums of a station after an exchange are its own
  // with the terms of the operations leaving taken out and of those
  // joining put in: exact, so the sums over the new list as summed afresh.
  uint16_t bcount = 0;
  const uint16_t* bops = b->operations(bcount);
  const bool byterms = pertengaged == 0 && a->sumsbyterms(aops, acount) && b->sumsbyterms(bops, bcount);
  thread_local constinit threadscratch<std::vector<double>> asumsscratch, bsumsscratch, sumsscratch;
  std::vector<double>& asums = asumsscratch.get();
  std::vector<double>& bsums = bsumsscratch.get();
  std::vector<double>& sums = sumsscratch.get();
  if (byterms) {
    a->timedsums(aops, acount, asums);
    b->timedsums(bops, bcount, bsums);
  }

  // Station `info` with `add` joining and `remove` leaving, as the cost
  // and the PERT rule read it; false when a stop cut the timing short.
  std::vector<uint16_t>& setbuffer = scratch->lists[2];
  const auto timed = [&](tavuinfo& info, std::span<const uint16_t> add, std::span<const uint16_t> remove,
                         side& out) {
    uint16_t own = 0;
    const uint16_t* ops = info.operations(own);
    const bool changes = !add.empty() || !remove.empty();
    const uint16_t s = info.station();
    out.cost = stationcostinput{0.0, idealtimes[s], cycletimes[s], 0.0, peaklimits[s], 0.0};
    out.move = movestation{0.0, out.cost.ideal, out.cost.cycle, 0.0, 0.0};
    // The optional work in the order of the new list: the station's own
    // operations without those leaving, then those joining.
    for (uint16_t i = 0; i < own; ++i)
      if (optionalwork[ops[i]] == 1 && !holds(remove, ops[i]))
        out.cost.base += opoperators[ops[i]] * durations[ops[i]];
    for (uint16_t o : add)
      if (optionalwork[o] == 1)
        out.cost.base += opoperators[o] * durations[o];
    if (!changes) {
      out.cost.time = info.stationtime();
      out.cost.peak = peaksbyvariant() ? info.maxvarianttime : out.cost.time;
      out.move.peakexcess = info.peakexcess;
      out.move.operatorload = info.operatorload;
    } else if (pertengaged != 0) {
      const stationtiming t = stationdata.stationtime(info, -1, add, remove);
      if (t.stopped)
        return false;
      // As the station will keep it.
      out.cost.time = static_cast<float>(t.time);
      out.cost.peak = static_cast<float>(t.largest);
      out.move.peakexcess = t.peakexcess;
      out.move.operatorload = t.operatorload;
    } else {
      float smallest = 0.0f;
      float largest = 0.0f;
      if (byterms) {
        const int32_t first = info.firsttimedvariant();
        sums = &info == a ? asums : bsums;
        for (uint16_t o : remove)
          info.addvariantterms(o, first, -1.0, sums);
        for (uint16_t o : add)
          info.addvariantterms(o, first, 1.0, sums);
        out.cost.time = info.timefromsums(sums, smallest, largest);
      } else {
        setbuffer.clear();
        for (uint16_t i = 0; i < own; ++i)
          if (!holds(remove, ops[i]))
            setbuffer.push_back(ops[i]);
        setbuffer.insert(setbuffer.end(), add.begin(), add.end());
        out.cost.time = info.listtime(setbuffer.data(), static_cast<uint16_t>(setbuffer.size()), smallest, largest);
      }
      out.cost.peak = peaksbyvariant() ? largest : out.cost.time;
    }
    out.move.time = out.cost.time;
    return !stopasked();
  };
  // The time an operation takes on A: its share of A's time, or in PERT
  // mode its work.
  const auto timeof = [&](std::span<const uint16_t> ops) {
    double time = 0.0;
    if (pertengaged != 0) {
      for (uint16_t o : ops)
        time += opoperators[o] * durations[o];
      return time;
    }
    float smallest = 0.0f;
    float largest = 0.0f;
    return static_cast<double>(a->listtime(ops.data(), static_cast<uint16_t>(ops.size()), smallest, largest));
  };

  // The two stations now.
  side abefore;
  side bbefore;
  if (!timed(*a, {}, {}, abefore) || !timed(*b, {}, {}, bbefore))
    return nullptr;
  const double w = peaktimeweight;
  const double ra = tavuratio(abefore.cost.time, abefore.cost.ideal);
  const double rb = tavuratio(bbefore.cost.time, bbefore.cost.ideal);
  const double moved = timeof(in);

  // Candidates. An operation going to S later on the line takes its
  // successors in A along, one going to an earlier S its predecessors.
  const bool later = sb > sa;
  const precedence* towards = later ? succlist : predlist;
  const uint32_t alongmost = later ? 1 : 2;
  uint32_t inpositions = 0;
  for (uint16_t m : in)
    inpositions |= oppositionmask[m];
  const auto between = [&](uint16_t s) { return s != tavunone && (later ? s > sa && s < sb : s < sa && s > sb); };
  std::vector<uint16_t>& candidates = scratch->lists[1];
  thread_local constinit threadscratch<std::vector<double>> timesscratch;
  std::vector<double>& times = timesscratch.get();
  candidates.clear();
  if (times.size() < n)
    times.resize(n);
  for (uint16_t i = 0; i < q.currentcount; ++i) {
    const uint16_t r = q.currentops[i];
    if (r >= n || stationof(r) != sa || driftrole[r] != 0 || fixedstation[r] != tavunone || opfixed[r] != 0 ||
        !b->kindcompatible(r))
      continue;
    bool keep = true;
    uint32_t inA = 0;
    for (uint16_t e = 0; e < towards[r].count && keep; ++e) {
      const uint16_t o = towards[r].numbers[e];
      const uint16_t s = stationof(o);
      keep = !holds(in, o) && !between(s);
      inA += s == sa ? 1 : 0;
    }
    if (!keep || inA > alongmost)
      continue;
    if (positionmode != 0 && (oppositionmask[r] & inpositions) == 0) {
      bool predinA = false;
      for (uint16_t e = 0; e < predlist[r].count && !predinA; ++e)
        predinA = stationof(predlist[r].numbers[e]) == sa;
      if (!predinA)
        continue;
    }
    const uint16_t single[1] = {r};
    times[r] = timeof(single);
    if (pertengaged == 0 && ((ra > rb && times[r] < moved) || (ra < rb && times[r] > moved)))
      continue;
    candidates.push_back(r);
  }
  if (candidates.empty())
    return nullptr;

  // Shortest first when A is the relatively heavier station.
  std::sort(candidates.begin(), candidates.end(), [&](uint16_t x, uint16_t y) {
    if (times[x] != times[y])
      return ra > rb ? times[x] < times[y] : times[x] > times[y];
    return x < y;
  });
  const auto iscandidate = [&](uint16_t o) { return holds(candidates, o); };
  // What must go to S with `r`: its neighbours towards S in A, theirs in
  // turn; false when they are more than three or not candidates.
  const auto along = [&](uint16_t r, opset& set) {
    set = opset{};
    set.ops[set.count++] = r;
    for (uint32_t i = 0; i < set.count; ++i) {
      const precedence& list = towards[set.ops[i]];
      for (uint16_t e = 0; e < list.count; ++e) {
        const uint16_t o = list.numbers[e];
        if (stationof(o) != sa || set.has(o))
          continue;
        if (set.count == mostsent || !iscandidate(o))
          return false;
        set.ops[set.count++] = o;
      }
    }
    return true;
  };

  // The station of every operation with the exchange made.
  const auto newstation = [&](uint16_t o, const opset& out) {
    return holds(in, o) ? sa : out.has(o) ? sb : stationof(o);
  };
  const auto keepsrules = [&](const opset& out) {
    // Precedences of every operation that moves.
    for (std::span<const uint16_t> movers : {in, out.view()})
      for (uint16_t o : movers) {
        const uint16_t s = newstation(o, out);
        for (uint16_t e = 0; e < predlist[o].count; ++e) {
          const uint16_t p = newstation(predlist[o].numbers[e], out);
          if (p != tavunone && p > s)
            return false;
        }
        for (uint16_t e = 0; e < succlist[o].count; ++e) {
          const uint16_t f = newstation(succlist[o].numbers[e], out);
          if (f != tavunone && f < s)
            return false;
        }
      }
    // The attribute groups of both stations with all their operations.
    uint32_t amask = wsattribmask[sa];
    for (uint16_t i = 0; i < acount; ++i)
      if (!out.has(aops[i]))
        amask &= opattribmask[aops[i]];
    for (uint16_t o : in)
      amask &= opattribmask[o];
    uint32_t bmask = wsattribmask[sb];
    for (uint16_t i = 0; i < bcount; ++i)
      if (!holds(in, bops[i]))
        bmask &= opattribmask[bops[i]];
    for (uint16_t o : out.view())
      bmask &= opattribmask[o];
    return attributesmeet(amask) && attributesmeet(bmask);
  };

  // Every combination, re-timed.
  double bestcost = paircost(abefore, bbefore, w);
  opset best;
  bool stopped = false;
  // A PERT timing costs more than the rules, a plain one less: the
  // cheaper test goes first.
  const bool rulesfirst = pertengaged != 0;
  const auto consider = [&](const opset& out) {
    if (stopped || (rulesfirst && !keepsrules(out)))
      return;
    side aafter;
    side bafter;
    if (!timed(*a, in, out.view(), aafter) || !timed(*b, out.view(), in, bafter)) {
      stopped = true;
      return;
    }
    const double cost = paircost(aafter, bafter, w);
    if (!(cost < bestcost - improvement * bestcost) || (!rulesfirst && !keepsrules(out)))
      return;
    if (pertengaged != 0 && !pertmoveaccepted(abefore.move, bbefore.move, aafter.move, bafter.move, w))
      return;
    bestcost = cost;
    best = out;
  };
  // Each of the first candidates with what it takes along, joined by
  // later ones while the exchange sends at most three operations.
  const uint32_t first = std::min<uint32_t>(firsttried, static_cast<uint32_t>(candidates.size()));
  const auto combine = [&](auto& self, const opset& set, uint32_t from) -> void {
    for (uint32_t j = from; j < first && !stopped; ++j) {
      opset more;
      opset next = set;
      if (set.has(candidates[j]) || !along(candidates[j], more) || !next.join(more))
        continue;
      consider(next);
      if (next.count < mostsent)
        self(self, next, j + 1);
    }
  };
  combine(combine, opset{}, 0);
  if (stopped || best.count == 0)
    return nullptr;

  // The answer: the operations the best exchange sends to S, ended by `none`.
  std::vector<uint16_t>& answer = scratch->lists[0];
  if (answer.size() < mostsent + 1)
    answer.resize(mostsent + 1);
  std::fill_n(answer.begin(), mostsent + 1, tavunone);
  std::copy_n(best.ops, best.count, answer.begin());
  return answer.data();
}
