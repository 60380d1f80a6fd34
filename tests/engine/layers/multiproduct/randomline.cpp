// Seeded random multi-product lines and their own feasibility check.
#include "tests/engine/layers/multiproduct/randomline.h"

#include <algorithm>
#include <numeric>

#include "engine/framework/randomstate.h"
#include "engine/layers/multiproduct/mplbindi.h"

namespace {

// The state is passed on by reference, so that successive draws continue one sequence; a copy
// would give the same draw again and again.
uint32_t below(uint32_t& state, uint32_t n) { return randbelow(state, n); }

} // namespace

// A seed gives the same line only while the draws keep their order and number: one more draw
// shifts those after it. Times run from 1 to 20, so with the default cycle and peak any operation
// fits a station of its own: at most 20 * 100 = 2000 of 4000, and 20 of 50.
randomline randomline::make(uint32_t n, uint32_t seed)
{
  randomline line;
  line.n = n;
  uint32_t state = seed;
  const uint32_t nv = 1 + below(state, 3);
  const int32_t splits[3][3] = {{100, 0, 0}, {60, 40, 0}, {50, 30, 20}};
  // Row nv - 1 holds the split for nv variants and only its first nv numbers are copied: two
  // variants give 60 and 40, without the padding 0.
  line.percents.assign(splits[nv - 1], splits[nv - 1] + nv);
  line.times.resize(n);
  line.kinds.resize(n);
  line.fixed.resize(n);
  line.preds.resize(n);
  line.in.assign(n, std::vector<uint8_t>(nv, 0));
  for (uint32_t o = 0; o < n; ++o) {
    line.times[o] = 1 + static_cast<int32_t>(below(state, 20));
    line.kinds[o] = below(state, 5) == 0 ? 1 : 0;
    line.fixed[o] = below(state, 40) == 0 ? 1 : 0;
    for (uint32_t v = 0; v < nv; ++v)
      line.in[o][v] = below(state, 4) != 0 ? 1 : 0;
    // The draws above can leave an operation out of every variant, which would give it a share of
    // 0 in weighted(); this one puts it into at least one.
    line.in[o][below(state, nv)] = 1;
    // A few predecessors among the ten operations before.
    for (uint32_t p = o > 10 ? o - 10 : 0; p < o; ++p)
      if (below(state, 6) == 0)
        line.preds[o].push_back(p);
  }
  return line;
}

std::string randomline::text() const
{
  std::string t = "<FILE INFO>\nSeed\t77\nPreferredCT\t" + std::to_string(cycle) + "\nPreferredMP\t" +
                  std::to_string(peak) + "\n</FILE INFO>\n<OPERATION TABLE>\n";
  for (uint32_t o = 0; o < n; ++o)
    t += std::to_string(o) + "\tOp" + std::to_string(o) + "\tC" + std::to_string(o) + "\t" +
         (kinds[o] == 0 ? "M" : "R") + "\t" + std::to_string(times[o]) + "\t\t" + std::to_string(fixed[o]) + "\t1\n";
  t += "</OPERATION TABLE>\n<PRECEDENCE CONSTRAINTS>\n";
  // One row per edge, the operation first and its predecessor second, the direction in which
  // grouping() and check() read `preds`.
  for (uint32_t o = 0; o < n; ++o)
    for (uint32_t p : preds[o])
      t += std::to_string(o) + "\t" + std::to_string(p) + "\n";
  t += "</PRECEDENCE CONSTRAINTS>\n<WORKSTATION TABLE>\n0\tW\tM\t0\t" + std::to_string(cycle) + "\t" +
       std::to_string(peak) + "\n</WORKSTATION TABLE>\n<VARIANTS TABLE>\n";
  for (size_t v = 0; v < percents.size(); ++v)
    t += std::to_string(v) + "\tV" + std::to_string(v) + "\t" + std::to_string(percents[v]) + "\n";
  t += "</VARIANTS TABLE>\n<OPERATION VARIANTS TABLE>\n";
  for (uint32_t o = 0; o < n; ++o) {
    t += std::to_string(o);
    for (uint8_t member : in[o])
      t += member != 0 ? "\t1" : "\t0";
    t += "\n";
  }
  return t + "</OPERATION VARIANTS TABLE>\n";
}

int64_t randomline::weighted(uint32_t o) const
{
  if (fixed[o] != 0)
    return static_cast<int64_t>(cycle) * 100;
  // An operation of time 10 that belongs to the 60 % variant alone weighs 10 * 60 = 600, to be
  // held against a cycle of 40 * 100 = 4000.
  int64_t share = 0;
  for (size_t v = 0; v < percents.size(); ++v)
    if (in[o][v] != 0)
      share += percents[v];
  return times[o] * share;
}

std::vector<std::vector<uint16_t>> randomline::grouping(uint32_t seed) const
{
  // Takes a random operation among those whose predecessors are placed and appends it to the last
  // station or to a new one. Earlier stations are never reopened, so precedence runs forward along
  // the list. `preds` must hold no cycle: operations on one would never become ready and would be
  // missing from the result.
  uint32_t state = seed;
  // A random topological order.
  std::vector<uint32_t> waiting(n, 0);
  std::vector<std::vector<uint32_t>> succs(n);
  for (uint32_t o = 0; o < n; ++o)
    for (uint32_t p : preds[o]) {
      ++waiting[o];
      succs[p].push_back(o);
    }
  std::vector<uint32_t> ready;
  for (uint32_t o = 0; o < n; ++o)
    if (waiting[o] == 0)
      ready.push_back(o);
  std::vector<std::vector<uint16_t>> stations;
  int64_t weight = 0;
  std::vector<int64_t> peaks(percents.size(), 0);
  auto open = [&] {
    stations.emplace_back();
    weight = 0;
    std::fill(peaks.begin(), peaks.end(), 0);
  };
  while (!ready.empty()) {
    uint32_t at = below(state, static_cast<uint32_t>(ready.size()));
    uint32_t o = ready[at];
    ready.erase(ready.begin() + at);
    // The draw stands last, so it is made only when there is a station to continue; one time in
    // five it closes that station although there may be room. The first operation finds no station
    // and opens one.
    bool fits = !stations.empty() && !stations.back().empty() && below(state, 5) != 0;
    if (fits) {
      // The first operation speaks for the whole station: whatever joined it had its kind, and a
      // fixed one is never joined.
      uint16_t first = stations.back().front();
      fits = fixed[first] == 0 && fixed[o] == 0 && kinds[first] == kinds[o] && weight + weighted(o) <= cycle * 100;
      // Only the variants the operation belongs to gain its time: with a peak of 50, a variant at
      // 35 still takes 15 but not 16.
      for (size_t v = 0; v < percents.size() && fits; ++v)
        fits = in[o][v] == 0 || peaks[v] + times[o] <= peak;
    }
    if (!fits)
      open();
    stations.back().push_back(static_cast<uint16_t>(o));
    weight += weighted(o);
    for (size_t v = 0; v < percents.size(); ++v)
      if (in[o][v] != 0)
        peaks[v] += times[o];
    // Successors are released only after the operation is placed, so they land in the same station
    // or a later one.
    for (uint32_t s : succs[o])
      if (--waiting[s] == 0)
        ready.push_back(s);
  }
  return stations;
}

// Returns the first violation found. The order matters: the size is compared before `station` is
// indexed by operation, and each operation must have a station before `station[q]` serves as an
// index into `position`.
std::string randomline::check(const mplbindi& x, bool lineorder) const
{
  if (x.n != n)
    return "the individual has " + std::to_string(x.n) + " operations, the line " + std::to_string(n);
  // Every operation in exactly one station in use.
  std::vector<int32_t> station(n, -1);
  for (uint16_t p = 0; p < x.k; ++p) {
    const group& g = x.groupat(p);
    if (g.count == 0)
      return "station " + std::to_string(p) + " is empty";
    for (uint16_t j = 0; j < g.count; ++j) {
      uint16_t o = x.objects[g.first + j];
      // The range is tested first, so `station` is read only within its n entries; a number beyond
      // the line gets the same message as a double placement.
      if (o >= n || station[o] != -1)
        return "operation " + std::to_string(o) + " is placed twice";
      station[o] = g.number;
    }
  }
  for (uint32_t o = 0; o < n; ++o)
    if (station[o] == -1)
      return "operation " + std::to_string(o) + " is not placed";
  // Kinds, cycle, peaks, fixed operations.
  for (uint16_t p = 0; p < x.k; ++p) {
    const group& g = x.groupat(p);
    const uint16_t* ops = x.objects + g.first;
    int64_t weight = 0;
    std::vector<int64_t> peaks(percents.size(), 0);
    for (uint16_t j = 0; j < g.count; ++j) {
      uint16_t o = ops[j];
      if (kinds[o] != kinds[ops[0]])
        return "station " + std::to_string(g.number) + " mixes manual and robotized work";
      if (fixed[o] != 0 && g.count > 1)
        return "fixed operation " + std::to_string(o) + " shares its station";
      weight += weighted(o);
      for (size_t v = 0; v < percents.size(); ++v)
        if (in[o][v] != 0)
          peaks[v] += times[o];
    }
    if (weight > cycle * 100)
      return "station " + std::to_string(g.number) + " needs " + std::to_string(weight) + " of a cycle of " +
             std::to_string(cycle * 100);
    // The peak binds only stations of two or more operations; one alone may exceed it.
    for (size_t v = 0; v < percents.size(); ++v)
      if (g.count > 1 && peaks[v] > peak)
        return "station " + std::to_string(g.number) + " peaks at " + std::to_string(peaks[v]) + " in variant " +
               std::to_string(v);
  }
  // Precedence between stations.
  std::vector<int32_t> position(x.G + 1u, -1);
  if (lineorder) {
    for (uint16_t i = 0; i < x.k; ++i) {
      uint16_t g = x.grouporder[i];
      // The range test comes before the lookups that need it. As repeats and empty groups are
      // refused too, the k entries that pass name k different stations in use.
      if (g >= x.G || x.groups[g].count == 0 || position[g] != -1)
        return "the line order lists group " + std::to_string(g) + " wrongly";
      position[g] = i;
    }
  } else {
    // Stations peeled in an order: those whose predecessors are placed.
    int32_t next = 0;
    bool progress = true;
    // Each pass places the stations whose outside predecessors have a position, and a pass that
    // places none ends the loop. With operations 0 and 3 in one station, 1 in another, and 0
    // before 1 before 3, neither is ever free: `next` stays 0 and differs from k = 2.
    while (progress) {
      progress = false;
      for (uint16_t p = 0; p < x.k; ++p) {
        uint16_t g = x.groupat(p).number;
        if (position[g] != -1)
          continue;
        bool free = true;
        for (uint32_t o = 0; o < n && free; ++o)
          if (station[o] == g)
            for (uint32_t q : preds[o])
              free = free && (station[q] == g || position[station[q]] != -1);
        if (free) {
          position[g] = next++;
          progress = true;
        }
      }
    }
    if (next != x.k)
      return "the stations admit no line order";
  }
  // Equal positions pass, since operations of one station may depend on each other. After the
  // peeling this holds already; it is the individual's own line order that is tested here.
  for (uint32_t o = 0; o < n; ++o)
    for (uint32_t q : preds[o])
      if (position[station[q]] > position[station[o]])
        return "operation " + std::to_string(o) + " comes before its predecessor " + std::to_string(q);
  return "";
}
