#ifndef KV_TESTS_ENGINE_PRODUCT_TAVUTESTING_H
#define KV_TESTS_ENGINE_PRODUCT_TAVUTESTING_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/framework/population.h"
#include "engine/framework/runcontrol.h"
#include "engine/framework/threaddata.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "engine/product/productstartup.h"
#include "engine/product/tavufitness.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavutables.h"
#include "tests/engine/layers/layertesting.h"
#include "tests/engine/product/producttesting.h"

/// The engine started with the product's classes, a line loaded from its
/// text, and the line data and the user's weight put back at the end.
class tavufixture : public layerfixture {
public:
  explicit tavufixture(uint32_t config = 1, uint32_t popsize = 8) : layerfixture(productclasses(), config, popsize) {}
  ~tavufixture()
  {
    layercleanup();
    delete orgfile;
    orgfile = nullptr;
    mplbdata.clear();
    std::free(result);
    peakweightbyuser = 0;
  }

  /// Parses, converts, loads and sets up the line and prepares the
  /// population; -1 when loaded.
  int32_t load(const std::string& line)
  {
    text_ = line;
    return loadlinetext(pop, text_.data(), &result);
  }
  int32_t load(const testline& line) { return load(line.text()); }
  /// Builds the members (`finishinit`) on the master's record.
  int32_t build()
  {
    threaddatascope scope(pop->masterrecord);
    return finishinit(pop);
  }
  tavuindi& member(uint32_t i) const { return *static_cast<tavuindi*>(pop->indis[i]); }
  tavuindi& best() const { return *static_cast<tavuindi*>(pop->bestcopy); }

  char* result = nullptr;

private:
  std::string text_;
};

/// Each operation's station number in the solution; -1 when unassigned.
inline std::vector<int> stationsof(const tavuindi& x)
{
  std::vector<int> s(x.n, -1);
  for (uint16_t o = 0; o < x.n; ++o)
    if (x.groupof[o] != x.G)
      s[o] = static_cast<const tavuinfo*>(x.groups[x.groupof[o]].info())->stationnumber;
  return s;
}

/// Whether the zoning text of a zone (as written in the ZONE TABLE)
/// allows station s: "{}" and "" everywhere, else the listed (a) and
/// (a:b) ranges.
inline bool zonetextallows(const std::string& text, int s)
{
  if (text.empty() || text == "{}")
    return true;
  for (size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
    int a = std::atoi(text.c_str() + at + 1);
    int b = a;
    size_t colon = text.find(':', at);
    size_t next = text.find('(', at + 1);
    if (colon != std::string::npos && (next == std::string::npos || colon < next))
      b = std::atoi(text.c_str() + colon + 1);
    if (s >= a && s <= std::max(a, b))
      return true;
  }
  return false;
}

/// The kind bits of a type word: M 1, R 2, A 4.
inline int kindbitsof(const std::string& type)
{
  int bits = 0;
  for (char c : type)
    bits |= c == 'M' ? 1 : c == 'R' ? 2 : c == 'A' ? 4 : 0;
  return bits;
}

/// A number of the line's FILE INFO, or `otherwise`.
inline int32_t infonumber(const testline& line, const std::string& key, int32_t otherwise)
{
  size_t at = line.info.find(key + "\t");
  return at == std::string::npos ? otherwise : std::atoi(line.info.c_str() + at + key.size() + 1);
}

/// The rules of a line as written, read from the line alone: W (its
/// stations, at most its operations), which station each operation may
/// take (kind, zone, the station's attribute values), which pairs may not
/// share a station (two values of one attribute group), the precedences,
/// the placed operations and the drift chains ("X_DRIFT#i of n" names).
struct linerules {
  int n = 0;
  int W = 0;
  std::vector<std::vector<uint8_t>> allowed;    ///< [operation][station]
  std::vector<std::pair<int, int>> conflicts;   ///< pairs that may not share a station
  std::vector<std::pair<int, int>> precedences; ///< (operation, predecessor)
  std::vector<std::pair<int, int>> placed;      ///< (operation, station)
  std::vector<std::pair<int, int>> drifts;      ///< (member, next member)
  std::vector<uint8_t> fix;                     ///< Fix operations

  explicit linerules(const testline& line)
      : n(static_cast<int>(line.ops.size())), W(std::min<int>(static_cast<int>(line.stations.size()), n)),
        allowed(n, std::vector<uint8_t>(W, 0)), precedences(line.precedences), placed(line.placed), fix(n, 0)
  {
    auto named = [](const std::string& value) { return value != "*"; };
    for (int o = 0; o < n; ++o) {
      const testline::op& op = line.ops[o];
      fix[o] = op.fixed;
      for (int s = 0; s < W; ++s) {
        const testline::station& ws = line.stations[s];
        bool ok = (kindbitsof(op.type) & kindbitsof(ws.type)) != 0;
        if (!line.zones.empty() && op.zone >= 0 && op.zone < static_cast<int>(line.zones.size()))
          ok = ok && zonetextallows(line.zones[op.zone], s);
        for (int g = 0; g < 3; ++g)
          ok = ok && !(named(op.attributes[g]) && named(ws.attributes[g]) && ws.attributes[g] != op.attributes[g]);
        allowed[o][s] = ok ? 1 : 0;
      }
      for (int b = o + 1; b < n; ++b)
        for (int g = 0; g < 3; ++g)
          if (named(op.attributes[g]) && named(line.ops[b].attributes[g]) &&
              op.attributes[g] != line.ops[b].attributes[g]) {
            conflicts.push_back({o, b});
            break;
          }
      const size_t at = op.name.find("_DRIFT#");
      if (at == std::string::npos)
        continue;
      const int i = std::atoi(op.name.c_str() + at + 7);
      const std::string next =
          op.name.substr(0, at + 7) + std::to_string(i + 1) + op.name.substr(op.name.find("of", at));
      for (int b = 0; b < n; ++b)
        if (line.ops[b].name == next)
          drifts.push_back({o, b});
    }
  }

  /// What is wrong with the assignment (station of every operation, -1
  /// none); empty when valid. A Fix operation sharing its station makes a
  /// solution infeasible, not invalid (`fixshared`).
  std::string check(const std::vector<int>& station) const
  {
    for (int o = 0; o < n; ++o) {
      if (station[o] < 0 || station[o] >= W)
        return "operation " + std::to_string(o) + " on no station";
      if (allowed[o][station[o]] == 0)
        return "operation " + std::to_string(o) + " not allowed on station " + std::to_string(station[o]);
    }
    for (auto [o, p] : precedences)
      if (station[p] > station[o])
        return "predecessor " + std::to_string(p) + " after " + std::to_string(o);
    for (auto [a, b] : conflicts)
      if (station[a] == station[b])
        return "operations " + std::to_string(a) + " and " + std::to_string(b) + " disagree on an attribute";
    for (auto [o, s] : placed)
      if (station[o] != s)
        return "placed operation " + std::to_string(o) + " not on station " + std::to_string(s);
    for (auto [a, b] : drifts)
      if (station[b] != station[a] + 1)
        return "drift member " + std::to_string(b) + " not on the station after " + std::to_string(a);
    return "";
  }

  bool fixshared(const std::vector<int>& station) const
  {
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        if (a != b && station[a] == station[b] && (fix[a] != 0 || fix[b] != 0))
          return true;
    return false;
  }
};

/// The cost of an assignment as the line defines it, for lines of one
/// operator per operation and station and no variants of their own:
/// a station's time is the sum of its operations' times in hundredths (a
/// Fix operation counts as the line's cycle time, PreferredCT, as the
/// multi-product line fills a station with a fixed operation), its ideal
/// time its cycle time scaled so that the ideal times sum to the total of
/// the operations' own times; with the weight w the cost is
/// (1 - w) T + w P + w T n / W, where T sums the squared relative
/// deviations from the ideal times plus 1000 per empty station, P the
/// squared relative excesses of the station times over their peak limits,
/// and n counts the stations over their limits.
inline double linecost(const testline& line, const std::vector<int>& station, double w)
{
  const int n = static_cast<int>(line.ops.size());
  const int W = std::min<int>(static_cast<int>(line.stations.size()), n);
  const double fixtime = 100.0 * infonumber(line, "PreferredCT", 1000);
  std::vector<double> time(W, 0.0);
  std::vector<int> count(W, 0);
  double total = 0.0, cycles = 0.0;
  for (int o = 0; o < n; ++o) {
    total += 100.0 * line.ops[o].time;
    if (station[o] >= 0 && station[o] < W) {
      time[station[o]] += line.ops[o].fixed != 0 ? fixtime : 100.0 * line.ops[o].time;
      ++count[station[o]];
    }
  }
  for (int s = 0; s < W; ++s)
    cycles += 100.0 * line.stations[s].cycle;
  const double scale = std::abs(cycles - total) > 0.001 * total ? total / cycles : 1.0;
  double T = 0.0, P = 0.0;
  int over = 0, used = 0;
  for (int s = 0; s < W; ++s) {
    if (count[s] == 0)
      continue;
    ++used;
    const double ideal = 100.0 * line.stations[s].cycle * scale;
    const double limit = 100.0 * line.stations[s].peak;
    T += (time[s] - ideal) / ideal * ((time[s] - ideal) / ideal);
    if (time[s] > limit) {
      P += (time[s] - limit) / limit * ((time[s] - limit) / limit);
      ++over;
    }
  }
  T += 1000.0 * (W - used);
  double cost = (1.0 - w) * T + w * P;
  if (w > 0.0)
    cost += w * T * over / W;
  return cost;
}

// A seeded random line built around a hidden solution, so that it has
// one: operations in station order, each of its station's kind, inside a
// zone that holds its station, agreeing with its station's colour; Fix
// operations alone on their station; drift pairs on neighbouring
// stations, the head alone (it keeps its station's one operator) and no
// precedence into them; precedences only towards the same or a later
// station.
inline testline solvableline(uint32_t seed)
{
  std::mt19937 rng(seed);
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  testline line;
  const int W = 3 + below(6);
  const int mid = W / 2;
  line.info = "Seed\t11\nPreferredCT\t10\nAverageOptimization\t20\n";
  line.zones = {"{}", "(0:" + std::to_string(mid) + ")", "(" + std::to_string(mid) + ":" + std::to_string(W - 1) + ")"};
  std::vector<std::string> colour(W);
  std::vector<uint8_t> fixstation(W);
  for (int s = 0; s < W; ++s) {
    fixstation[s] = below(10) == 0 ? 1 : 0;
    testline::station& ws = line.addstation(6 + below(10), 16);
    ws.type = below(4) == 0 ? "R" : "M";
    const int c = below(4);
    colour[s] = c == 0 ? "red" : c == 1 ? "blue" : "*";
  }
  std::vector<int> hidden;
  for (int s = 0; s < W; ++s) {
    // A drift head keeps its operator to itself: alone on its station.
    const bool tailhere = !hidden.empty() && hidden.back() == s;
    const bool drift = !tailhere && fixstation[s] == 0 && s + 1 < W && fixstation[s + 1] == 0 && below(5) == 0;
    const int count = fixstation[s] != 0 || drift ? 1 : 1 + below(4);
    for (int i = 0; i < count; ++i) {
      const std::string name = "Op" + std::to_string(line.ops.size());
      testline::op& op = line.addop(drift ? name + "_DRIFT#1of2" : name, 1 + below(9));
      op.type = line.stations[s].type;
      op.fixed = fixstation[s];
      const int zone = below(8);
      op.zone = zone == 0 && s <= mid ? 1 : zone == 1 && s >= mid ? 2 : 0;
      op.attributes[0] = colour[s] != "*" && below(2) == 0 ? colour[s] : "*";
      hidden.push_back(s);
      if (drift) {
        testline::op& next = line.addop(name + "_DRIFT#2of2", 1 + below(9));
        next.type = line.stations[s + 1].type;
        next.attributes[0] = colour[s + 1];
        hidden.push_back(s + 1);
      }
    }
  }
  const int n = static_cast<int>(line.ops.size());
  for (int o = 0; o < n; ++o)
    for (int p = 0; p < n; ++p)
      if (p != o && hidden[p] <= hidden[o] && below(9) == 0 && (hidden[p] < hidden[o] || p < o) &&
          line.ops[o].name.find("_DRIFT#") == std::string::npos)
        line.before(p, o);
  return line;
}

#endif
