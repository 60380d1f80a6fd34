// Local improvement of a multi-product solution by sliding operations
// between neighbouring workstations along the line.
//
//     Localimprovement:
//       d = a random direction
//       up to two attempts:
//         number the stations along the line (break cycles and refill
//         when they cannot be numbered); the line order follows
//         passes 0..3 (the last unrestricted): slidetofront(d), then
//         slidetofront(not d); a pass that moves nothing ends them, after
//         one unrestricted pass when the restricted flag was still up
//         a second attempt unless passes 0 to 2 moved and pass 3 did not
//
//     slidetofront(d): for every station of the line in direction d
//       merge the neighbour into it while both fit one cycle
//       pull operations of the stations behind it whose C list is passed
//       (the first `addlimit` candidates per round), round after round
//       try one exchange: an operation R (and a companion X) of a station
//       S behind comes in, one to three operations go to S
//       (`findreplacement`)
//
// C is the relation whose members must be passed before an operation may
// move into the current station (predecessors along the line,
// successors against it), U its inverse. An operation is passed when its
// station becomes the current one or when it moves into it; its counter
// counts the members of its C list not passed yet.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/framework/frontshuffle.h"
#include "engine/framework/randomstate.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbinfo.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/layers/multiproduct/mplbthdata.h"
#include "engine/linefile/linetables.h"
#include "engine/linefile/mplbdata.h"

namespace {

// A station time rounded to a whole number, within the range of int32.
int32_t roundedtime(double time)
{
  const double rounded = std::trunc(time + 0.5);
  if (!(rounded > std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  if (!(rounded < std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

bool listed(const precedence& list, uint16_t object)
{
  return std::find(list.numbers, list.numbers + list.count, object) != list.numbers + list.count;
}

// A random permutation from the front.
template <typename T, typename D>
void shuffle(T* list, uint32_t count, D&& drawbelow)
{
  for (uint32_t i = 0; i + 1 < count; ++i) {
    uint32_t j = i + drawbelow(count - i);
    std::swap(list[i], list[j]);
  }
}

} // namespace

uint16_t mplbindi::reorderstations(uint16_t current, uint16_t source, uint8_t direction, uint16_t* order,
                                   uint16_t* positions)
{
  slidetofrontarrays& a = *slidearrays;
  const uint16_t cp = positions[current];
  const uint16_t sp = positions[source];
  const precedence* relation = direction == 1 ? predlist : succlist;
  uint16_t* block = a.reorder.data();
  uint16_t* moved = a.worklist.data();
  uint16_t blockcount = 1;
  uint16_t movedcount = 0;
  block[0] = source;
  // Whether a station has an operation tied (by a predecessor, or a
  // successor) to an operation of the block.
  auto tied = [&](uint16_t station) {
    const group& g = groups[station];
    for (uint16_t j = 0; j < g.count; ++j) {
      const precedence& neighbours = relation[objects[g.first + j]];
      for (uint16_t e = 0; e < neighbours.count; ++e) {
        uint16_t other = groupof[neighbours.numbers[e]];
        if (other != station && std::find(block, block + blockcount, other) != block + blockcount)
          return true;
      }
    }
    return false;
  };
  if (direction == 1) {
    // S before the current station: the block moves up to it, the
    // stations it does not hold back go before it.
    for (uint16_t p = static_cast<uint16_t>(sp + 1); p < cp; ++p) {
      uint16_t station = order[p];
      if (tied(station))
        block[blockcount++] = station;
      else
        moved[movedcount++] = station;
    }
    uint16_t at = sp;
    for (uint16_t i = 0; i < movedcount; ++i)
      order[at++] = moved[i];
    for (uint16_t i = 0; i < blockcount; ++i)
      order[at++] = block[i];
  } else {
    // S after the current station, mirrored: the stations visited from S
    // towards the current one, the free ones going behind the block.
    for (uint16_t p = static_cast<uint16_t>(sp - 1); p > cp; --p) {
      uint16_t station = order[p];
      if (tied(station))
        block[blockcount++] = station;
      else
        moved[movedcount++] = station;
    }
    uint16_t at = static_cast<uint16_t>(cp + 1);
    for (uint16_t i = blockcount; i-- > 0;)
      order[at++] = block[i];
    for (uint16_t i = movedcount; i-- > 0;)
      order[at++] = moved[i];
  }
  for (uint16_t p = std::min(cp, sp); p <= std::max(cp, sp); ++p)
    positions[order[p]] = p;
  return movedcount;
}

const uint16_t* mplbindi::findreplacement(const exchangerequest& q)
{
  slidetofrontarrays& a = *slidearrays;
  mplbinfo* current = q.current;
  mplbinfo* source = q.source;
  const uint16_t R = q.incoming;
  const uint16_t X = q.companion;
  // R, and X when there is one, must be able to work at the current station.
  if (!current->kindcompatible(R) || (X != noop && !current->kindcompatible(X)))
    return nullptr;
  const int32_t o = current->weightedoptime(R) + (X != noop ? current->weightedoptime(X) : 0);
  const uint16_t currentgroup = current->entry->number;
  const uint16_t cp = q.positions[currentgroup];
  const uint16_t sp = q.sourceposition;
  const precedence* U = q.direction == 0 ? succlist : predlist;
  // Where a station lies: strictly between S and the current station, at
  // S or beyond it, at the current station or beyond it (away from S).
  auto between = [&](uint16_t p) { return sp > cp ? p > cp && p < sp : p < cp && p > sp; };
  auto sourceside = [&](uint16_t p) { return sp > cp ? p >= sp : p <= sp; };
  auto currentside = [&](uint16_t p) { return sp > cp ? p <= cp : p >= cp; };
  // The weights of the current station's operations, once.
  int32_t* weights = a.weights.data();
  for (uint16_t i = 0; i < q.currentcount; ++i)
    weights[q.currentops[i]] = current->weightedoptime(q.currentops[i]);
  auto weight = [weights](uint16_t r) { return weights[r]; };
  // An operation of the current station may go to S: it can work there,
  // it is free to move, and its zoning allows S.
  auto mayleave = [&](uint16_t r) {
    return source->kindcompatible(r) && opfixed[r] == 0 && zoningallows(r, source->stationnumber);
  };

  // Candidates to go to S: none of their U members may be left behind.
  uint16_t* candidates = a.worklist.data();
  uint32_t count = 0;
  for (uint16_t i = 0; i < q.currentcount; ++i) {
    const uint16_t r = q.currentops[i];
    if (weight(r) >= o || !mayleave(r))
      continue;
    bool refused = false;
    uint32_t nearby = 0;
    const precedence& members = U[r];
    for (uint16_t e = 0; e < members.count && !refused; ++e) {
      const uint16_t u = members.numbers[e];
      if (groupof[u] == G)
        continue;
      const uint16_t at = q.positions[groupof[u]];
      if (between(at) || (sourceside(at) && (u == R || u == X)))
        refused = true;
      else if (currentside(at))
        ++nearby;
    }
    if (!refused && nearby <= 1)
      candidates[count++] = r;
  }
  shuffle(candidates, count, [this](uint32_t m) { return randbelow(*randstate, m); });

  // Whether S may give more than it takes: unless pulling is allowed and
  // S lies at or beyond the lightest station, S must end lighter than the
  // current station.
  const bool light = q.pullallowed != 0 && q.lightest >= 0 &&
                     (q.direction == 1 ? sp >= q.lightest : sp <= q.lightest);
  auto balanced = [&](int32_t sent) {
    return light || static_cast<int64_t>(q.sourcetime) < static_cast<int64_t>(q.currenttime) + o - sent;
  };
  // U members of `t` in the current station all among `r4` and `r3`, the
  // others at S or beyond and neither R nor X.
  auto followsalong = [&](uint16_t t, uint16_t r4, uint16_t r3) {
    const precedence& members = U[t];
    for (uint16_t e = 0; e < members.count; ++e) {
      const uint16_t u = members.numbers[e];
      if (groupof[u] == currentgroup) {
        if (u != r4 && u != r3)
          return false;
      } else if (groupof[u] == G || !sourceside(q.positions[groupof[u]]) || u == R || u == X) {
        return false;
      }
    }
    return true;
  };
  // A third operation that fills the gap: with `reach`, one that brings
  // the current station back within the cycle.
  auto third = [&](uint16_t r4, uint16_t r3, int32_t W, bool reach) {
    for (uint16_t i = 0; i < q.currentcount; ++i) {
      const uint16_t t = q.currentops[i];
      if (t == r4 || t == r3 || !mayleave(t))
        continue;
      const int32_t wt = weight(t);
      if (W + wt >= o || (reach && static_cast<int64_t>(q.slack) + W + wt < o))
        continue;
      if (followsalong(t, r4, r3))
        return t;
    }
    return noop;
  };
  auto answer = [&a](uint16_t r1, uint16_t r2, uint16_t r3) {
    a.replacement[0] = r1;
    a.replacement[1] = r2;
    a.replacement[2] = r2 != noop ? r3 : noop;
    a.replacement[3] = noop;
    return static_cast<const uint16_t*>(a.replacement);
  };

  int32_t bound = o;
  uint16_t best = noop;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t r4 = candidates[i];
    const int32_t w4 = weight(r4);
    uint16_t H = noop;
    const precedence& members = U[r4];
    for (uint16_t e = 0; e < members.count && H == noop; ++e)
      if (groupof[members.numbers[e]] == currentgroup)
        H = members.numbers[e];

    // Pairs, with a third operation where it is needed.
    for (uint32_t j = i + 1; j < count; ++j) {
      const uint16_t r3 = candidates[j];
      if (H != noop && r3 != H)
        continue;
      int32_t W = w4 + weight(r3);
      if (W >= bound || !followsalong(r3, r4, r4))
        continue;
      uint16_t t = noop;
      if (static_cast<int64_t>(q.slack) + W < o) {
        t = third(r4, r3, W, true);
        if (t == noop)
          continue;
      } else if ((draw() & 1u) != 0) {
        t = third(r4, r3, W, false);
      }
      if (t != noop)
        W += weight(t);
      if (!balanced(W) || W >= bound)
        continue;
      if (current->checkexchange(R, X, noop, r4, r3, t, nullptr, 0) &&
          source->checkexchange(r4, r3, t, R, X, noop, nullptr, 0))
        return answer(r4, r3, t);
    }

    // r4 alone.
    if ((X != noop && q.pullallowed == 0) || H != noop || static_cast<int64_t>(q.slack) < o - w4 || w4 >= bound ||
        !balanced(w4))
      continue;
    if (!current->checkexchange(R, X, noop, r4, noop, noop, nullptr, 0) ||
        !source->checkexchange(r4, noop, noop, R, X, noop, nullptr, 0))
      continue;
    if (o - w4 == q.slack)
      return answer(r4, noop, noop);
    best = r4;
    bound = w4;
  }
  // Otherwise the single operation of least weight found, if any.
  return best != noop ? answer(best, noop, noop) : nullptr;
}

bool mplbindi::slidetofront(uint16_t, uint8_t direction)
{
  slidetofrontarrays& a = *slidearrays;
  const precedence* C = direction == 0 ? predlist : succlist;
  const precedence* U = direction == 0 ? succlist : predlist;
  const int64_t cycle = mplbdata.cycletime;
  int16_t* counters = a.counters.data();
  uint16_t* positions = a.positions.data();
  uint16_t* order = grouporder;
  uint16_t* candidates = objectbuffer;
  const int32_t step = direction == 0 ? 1 : -1;
  auto drawfn = [this](uint32_t m) { return randbelow(*randstate, m); };

  // Counters and positions; the station times, per group, kept up to
  // date after every move (only the stations of a move change).
  for (uint16_t o = 0; o < n; ++o)
    counters[o] = static_cast<int16_t>(C[o].count);
  float* times = a.times.data();
  for (uint16_t p = 0; p < k; ++p) {
    positions[order[p]] = p;
    times[order[p]] = infoof(order[p])->stationtime();
  }
  // Unassigned operations lie at no station behind the current one.
  positions[G] = direction == 0 ? 0 : 0xFFFF;
  auto retime = [&](uint16_t number) { times[number] = infoof(number)->stationtime(); };
  const uint16_t* sorted = a.sorted.data();
  auto pass = [&](uint16_t o) {
    for (uint16_t e = 0; e < U[o].count; ++e)
      --counters[U[o].numbers[e]];
  };
  auto takeback = [&](uint16_t o) {
    for (uint16_t e = 0; e < U[o].count; ++e)
      ++counters[U[o].numbers[e]];
  };
  // The operations on the stations behind the current one, as bits in
  // `sorted` order: an operation leaves the set when it joins the current
  // station or its station becomes the current one, and comes back when
  // an exchange sends it to a station behind.
  uint64_t* behind = a.behind.data();
  const uint16_t* rank = a.rank.data();
  const auto setbehind = [behind, rank](uint16_t o, bool on) {
    const uint16_t i = rank[o];
    const uint64_t bit = uint64_t{1} << (i % 64u);
    behind[i / 64u] = on ? behind[i / 64u] | bit : behind[i / 64u] & ~bit;
  };
  auto passstation = [&](uint16_t number) {
    const group& g = groups[number];
    for (uint16_t j = 0; j < g.count; ++j) {
      pass(objects[g.first + j]);
      setbehind(objects[g.first + j], false);
    }
  };
  // Whether position p lies beyond position q in the pass direction.
  auto beyond = [direction](int32_t p, int32_t q) { return direction == 0 ? p > q : p < q; };
  auto idealof = [this](const mplbinfo* info) {
    return info->stationnumber < MAXNBWS ? idealtimes[info->stationnumber] : 0.0;
  };
  auto loadof = [&](mplbinfo* info) {
    double ideal = idealof(info);
    return ideal < 1e-29 ? 1e30 : info->stationtime() / ideal;
  };
  // Stations other than `except` whose time exceeds `load` times their own
  // ideal time.
  auto heavier = [&](double load, uint16_t except) {
    uint32_t count = 0;
    for (uint16_t p = 0; p < k; ++p) {
      mplbinfo* other = infoof(order[p]);
      double ideal = idealof(other);
      if (order[p] != except && ideal > 1e-29 && other->stationtime() > load * ideal)
        ++count;
    }
    return count;
  };

  int32_t cur = direction == 0 ? 0 : k - 1;
  const uint32_t words = (n + 63u) / 64u;
  std::fill_n(behind, words, 0);
  for (uint16_t i = 0; i < n; ++i) {
    const uint16_t p = positions[groupof[sorted[i]]];
    if (direction == 0 ? p > cur : p < cur)
      behind[i / 64u] |= uint64_t{1} << (i % 64u);
  }
  passstation(order[cur]);
  bool anymoved = false;
  while (cur + step >= 0 && cur + step < k) {
    const uint16_t g = order[cur];
    currentstation = g;
    mplbinfo* info = infoof(g);
    int32_t currenttime = 0;
    int32_t lightest = -1;
    bool pullallowed = true;
    // The current time, the lightest station and whether
    // pulling is allowed; again after every move.
    auto survey = [&] {
      currenttime = roundedtime(info->stationtime());
      if (slideflag == 0) {
        pullallowed = true;
        return;
      }
      lightest = -1;
      float lightesttime = 0.0f;
      for (uint16_t p = 0; p < k; ++p) {
        float t = times[order[p]];
        if (t < cycle && (lightest < 0 || t < lightesttime)) {
          lightest = p;
          lightesttime = t;
        }
      }
      pullallowed = lightest >= 0 && precedesinslide(direction == 0, cur, lightest);
      for (int32_t p = cur + 3 * step; !pullallowed && p >= 0 && p < k; p += step) {
        double K = times[order[p]];
        pullallowed = K > currenttime && K + currenttime < cycle;
      }
    };
    survey();

    // Merges of the neighbour while both fit one cycle.
    bool mergedall = false;
    while (maymergestations()) {
      const int32_t nb = cur + step;
      if (nb < 0 || nb >= k)
        break;
      const uint16_t neighbour = order[nb];
      mplbinfo* other = infoof(neighbour);
      const group& from = groups[neighbour];
      if (other->stationtime() + currenttime > cycle || other->kind != info->kind || opfixed[objects[groups[g].first]] != 0)
        break;
      bool movable = true;
      for (uint16_t j = 0; j < from.count && movable; ++j) {
        uint16_t o = objects[from.first + j];
        movable = opfixed[o] == 0 && zoningallows(o, info->stationnumber);
      }
      if (!movable || !info->checkexchange(noop, noop, noop, noop, noop, noop, objects + from.first, from.count))
        break;
      uint16_t* moving = a.worklist.data();
      const uint16_t count = from.count;
      std::copy_n(objects + from.first, count, moving);
      for (uint16_t j = 0; j < count; ++j) {
        groups[g].insertobject(moving[j]);
        pass(moving[j]);
        setbehind(moving[j], false);
      }
      retime(g);
      anymoved = true;
      // The neighbour closed: it leaves the line order.
      const int32_t gone = nb;
      for (int32_t p = gone; p + 1 < k + 1; ++p)
        order[p] = order[p + 1];
      if (gone < cur)
        --cur;
      for (int32_t p = std::min(gone, cur); p < k; ++p)
        positions[order[p]] = static_cast<uint16_t>(p);
      survey();
      if (cur + step < 0 || cur + step >= k)
        mergedall = true;
    }
    if (mergedall)
      break;

    // Candidates: the operations of the stations behind, by sort weight,
    // then disturbed.
    uint32_t count = 0;
    for (uint32_t w = 0; w < words; ++w)
      for (uint64_t left = behind[w]; left != 0; left &= left - 1)
        candidates[count++] = sorted[w * 64u + static_cast<uint32_t>(std::countr_zero(left))];
    if (count / 2 > 1) {
      const randrange drawcandidate(count);
      for (uint32_t swaps = count / 2 - 1; swaps > 0; --swaps) {
        uint32_t x = drawcandidate(*randstate);
        uint32_t y = drawcandidate(*randstate);
        std::swap(candidates[x], candidates[y]);
      }
    }

    // Pull rounds.
    int64_t slack = cycle - currenttime;
    const uint16_t firstop = objects[groups[g].first];
    bool met = false;
    bool movedround = true;
    while (movedround && !stopasked()) {
      movedround = false;
      met = false;
      const uint32_t limit = std::min<uint32_t>(addlimit, count);
      uint32_t examined = 0;
      for (uint32_t i = 0; i < count && examined < limit;) {
        ++examined;
        const uint16_t c = candidates[i];
        const uint16_t from = groupof[c];
        if (counters[c] != 0 || groups[from].count < 2 || from == g) {
          ++i;
          continue;
        }
        met = true;
        if (!pullallowed || (slideflag != 0 && lightest >= 0 && beyond(positions[from], lightest)) ||
            !info->kindcompatible(c) || !zoningallows(c, info->stationnumber) || opfixed[c] != 0 ||
            opfixed[firstop] != 0) {
          ++i;
          continue;
        }
        int32_t sourcetime = 0;
        int32_t receivingtime = 0;
        if (!info->timefits(c, static_cast<int32_t>(std::min<int64_t>(slack, std::numeric_limits<int32_t>::max())),
                            &sourcetime, &receivingtime, infoof(from)) ||
            !info->checkexchange(c, noop, noop, noop, noop, noop, nullptr, 0)) {
          ++i;
          continue;
        }
        const int32_t w = info->weightedoptime(c);
        groups[g].insertobject(c);
        retime(g);
        retime(from);
        if (pertengaged != 0) {
          currenttime = receivingtime;
          slack = std::max<int64_t>(0, cycle - currenttime);
        } else {
          slack -= w;
          currenttime += w;
        }
        pass(c);
        setbehind(c, false);
        std::copy(candidates + i + 1, candidates + count, candidates + i);
        --count;
        movedround = true;
        anymoved = true;
        if (slideflag != 0) {
          const int32_t kept = currenttime;
          survey();
          currenttime = kept;
        }
      }
    }
    if (stopasked())
      met = false;

    // The remaining candidates are shuffled, as far as the exchange reads
    // them; the draws of the whole shuffle are made either way.
    const bool exchange = met && mayreplace(currenttime);
    frontshuffle<uint16_t> remaining(candidates, count, *randstate);

    // One exchange.
    if (exchange) {
      // Careful exchanges when many stations are relatively heavier.
      const bool careful = pertengaged != 0 && heavier(loadof(info), g) > 2;
      info->updateattributes();
      const group& here = groups[g];
      uint16_t* currentops = a.currentops.data();
      const uint16_t currentcount = here.count;
      std::copy_n(objects + here.first, currentcount, currentops);
      shuffle(currentops, currentcount, drawfn);
      if (careful)
        std::fill(a.tried.begin(), a.tried.end(), 0);
      uint32_t tried = 0;
      bool exchanged = false;
      for (uint32_t i = 0; i < count && tried < 10 && !exchanged; ++i) {
        const uint16_t R = remaining[i];
        const uint16_t S = groupof[R];
        mplbinfo* sinfo = infoof(S);
        if (driftrole[R] != 0 || (careful && a.tried[S] != 0) || !zoningallows(R, info->stationnumber) ||
            !info->attributesallow(R) || sinfo->kind != info->kind || opfixed[R] != 0 || opfixed[firstop] != 0)
          continue;
        ++tried;
        if (careful && heavier(loadof(sinfo), S) > 2) {
          a.tried[S] = 1;
          continue;
        }
        // R's companions: operations of S numbered above R that may come
        // along.
        uint16_t* companions = a.companions.data();
        uint32_t ncompanions = 0;
        const int16_t counter = counters[R];
        if (counter > 1)
          continue;
        if (counter == 0)
          companions[ncompanions++] = noop;
        const group& sg = groups[S];
        for (uint16_t j = 0; j < sg.count; ++j) {
          const uint16_t c = objects[sg.first + j];
          if (c <= R || driftrole[c] != 0 || !info->attributesallow(c) || opfixed[c] != 0 ||
              !zoningallows(c, info->stationnumber))
            continue;
          if (counter == 0 ? counters[c] == 0 || (counters[c] == 1 && listed(C[c], R))
                           : counters[c] == 0 && listed(U[c], R))
            companions[ncompanions++] = c;
        }
        shuffle(companions, ncompanions, drawfn);
        for (uint32_t e = ncompanions > 10 ? ncompanions - 10 : 0; e < ncompanions && !exchanged; ++e) {
          const uint16_t X = companions[e];
          // A C member of R or X outside S not yet passed would end on the
          // wrong side of the current station: the stations between are
          // reordered first.
          bool reorder = false;
          for (uint16_t m : {R, X}) {
            if (m == noop)
              continue;
            for (uint16_t c = 0; c < C[m].count && !reorder; ++c) {
              const uint16_t before = groupof[C[m].numbers[c]];
              reorder = before != S && before != G && beyond(positions[before], cur);
            }
          }
          uint16_t* useorder = order;
          uint16_t* usepositions = positions;
          if (reorder) {
            std::copy_n(order, k, a.neworder.data());
            std::copy_n(positions, a.positions.size(), a.newpositions.data());
            useorder = a.neworder.data();
            usepositions = a.newpositions.data();
            reorderstations(g, S, direction, useorder, usepositions);
          }
          exchangerequest request;
          request.incoming = R;
          request.companion = X;
          request.direction = direction;
          request.pullallowed = pullallowed ? 1 : 0;
          request.sourcetime = roundedtime(sinfo->stationtime());
          request.currenttime = currenttime;
          request.slack = static_cast<int32_t>(std::clamp<int64_t>(slack, std::numeric_limits<int32_t>::min(),
                                                                   std::numeric_limits<int32_t>::max()));
          request.sourceposition = usepositions[S];
          request.lightest = lightest;
          request.positions = usepositions;
          request.currentops = currentops;
          request.currentcount = currentcount;
          request.current = info;
          request.source = sinfo;
          const uint16_t* answer = findreplacement(request);
          if (answer == nullptr)
            continue;
          uint16_t sent[3] = {answer[0], noop, noop};
          for (int r = 1; r < 3 && answer[r] != noop; ++r)
            sent[r] = answer[r];
          if (groups[S].count > 1) {
            groups[g].insertobject(R);
            groups[S].insertobject(sent[0]);
          } else {
            groups[S].insertobject(sent[0]);
            groups[g].insertobject(R);
          }
          if (X != noop)
            groups[g].insertobject(X);
          for (int r = 1; r < 3 && sent[r] != noop; ++r)
            groups[S].insertobject(sent[r]);
          retime(g);
          retime(S);
          pass(R);
          setbehind(R, false);
          if (X != noop) {
            pass(X);
            setbehind(X, false);
          }
          for (uint16_t r : sent)
            if (r != noop) {
              takeback(r);
              setbehind(r, true);
            }
          if (reorder) {
            std::copy_n(a.neworder.data(), k, order);
            std::copy_n(a.newpositions.data(), a.positions.size(), positions);
          }
          anymoved = true;
          exchanged = true;
        }
      }
    }

    // The neighbour becomes the current station.
    cur += step;
    passstation(order[cur]);
  }
  // Every station is marked changed when anything moved.
  if (anymoved)
    markchanged(255);
  return anymoved;
}

void mplbindi::Localimprovement(int32_t)
{
  // An individual that holds no thread's arrays has nothing to work in.
  if (groups == nullptr || slidearrays == nullptr || objectbuffer == nullptr || grouporder == nullptr)
    return;
  slidetofrontarrays& a = *slidearrays;
  int32_t* numbers = a.numbers.data();
  // The operations by descending sort weight (ties by number): every
  // station's candidates in their order.
  uint16_t* sorted = a.sorted.data();
  for (uint16_t o = 0; o < n; ++o)
    sorted[o] = o;
  std::sort(sorted, sorted + n, [](uint16_t x, uint16_t y) {
    if (opsortweight[x] != opsortweight[y])
      return opsortweight[x] > opsortweight[y];
    return x < y;
  });
  for (uint16_t i = 0; i < n; ++i)
    a.rank[sorted[i]] = i;
  // A random direction, kept for both attempts.
  const uint8_t direction = static_cast<uint8_t>(draw() & 1u);
  // Up to two attempts of numbering the line and sliding along it.
  for (uint32_t attempt = 0; attempt < 2; ++attempt) {
    // Station numbers along the line.
    if (!wsassign(numbers)) {
      worktext("Wsassign1 %u failed", attempt);
      emptycyclestations(true);
      reinsert();
      wsassign(numbers);
    }
    // The line order; stations left unnumbered follow in group order.
    uint16_t placed = 0;
    std::vector<uint8_t>& marks = a.tried;
    std::fill(marks.begin(), marks.end(), 0);
    for (uint16_t number = 0; number < k; ++number)
      for (uint16_t p = 0; p < k; ++p)
        if (numbers[p] == number) {
          grouporder[placed++] = grouplist[p].number;
          marks[grouplist[p].number] = 1;
          break;
        }
    for (uint16_t p = 0; p < k; ++p)
      if (marks[grouplist[p].number] == 0)
        grouporder[placed++] = grouplist[p].number;
    for (uint16_t p = 0; p < k; ++p)
      infoof(grouplist[p].number)->changed = 1;

    // The passes.
    restrictedpass = 1;
    bool extra = false;
    bool allmoved = true;
    for (uint32_t p = 0; p < 4; ++p) {
      for (uint16_t q = 0; q < k; ++q) {
        mplbinfo* info = infoof(grouplist[q].number);
        info->previouschanged = info->changed;
        info->changed = 0;
      }
      if (p == 3)
        restrictedpass = 0;
      if (k < 2)
        break;
      bool moved = slidetofront(k, direction);
      if (k > 1)
        moved = slidetofront(k, static_cast<uint8_t>(direction ^ 1u)) || moved;
      allmoved = allmoved && moved;
      if (extra)
        break;
      if (!moved) {
        if (restrictedpass == 0)
          break;
        restrictedpass = 0;
        extra = true;
      }
    }
    // Another round while two stations or more remain and the passes either
    // all moved something or needed the extra unrestricted one.
    if (k < 2 || (!extra && !allmoved))
      break;
  }
  // The restricted flag comes down and every station is marked changed.
  restrictedpass = 0;
  markchanged(255);
}
