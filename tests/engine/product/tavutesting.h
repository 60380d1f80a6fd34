#ifndef KV_TESTS_ENGINE_PRODUCT_TAVUTESTING_H
#define KV_TESTS_ENGINE_PRODUCT_TAVUTESTING_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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

/// The kind bits of a type word: M 1, R 2, A 4, combined for "MR" and so on.
inline int kindbitsof(const std::string& type)
{
  int bits = 0;
  for (char c : type)
    bits |= c == 'M' ? 1 : c == 'R' ? 2 : c == 'A' ? 4 : 0;
  return bits;
}

/// What is wrong with an assignment of the line's operations to stations
/// 0 to W - 1 (W: the line's stations, at most its operations), read
/// from the line as written: an operation on no station, a predecessor on
/// a later station, a kind the station does not work, a zone that does
/// not name the station, two values of one attribute group on a station
/// (or one its station does not allow), a placed operation off its
/// station, drift chains ("X_DRIFT#i of n" names) on stations that are not
/// consecutive. Empty when valid. Fix operations sharing a station make
/// the solution infeasible, not invalid: `fixshared` tells.
inline std::string checkassignment(const testline& line, const std::vector<int>& station)
{
  const int n = static_cast<int>(line.ops.size());
  const int W = std::min<int>(static_cast<int>(line.stations.size()), n);
  for (int o = 0; o < n; ++o) {
    const int s = station[o];
    if (s < 0 || s >= W)
      return "operation " + std::to_string(o) + " on no station";
    const testline::op& op = line.ops[o];
    const testline::station& ws = line.stations[s];
    if ((kindbitsof(op.type) & kindbitsof(ws.type)) == 0)
      return "operation " + std::to_string(o) + " of kind " + op.type + " on station " + std::to_string(s);
    if (!line.zones.empty() && op.zone >= 0 && op.zone < static_cast<int>(line.zones.size()) &&
        !zonetextallows(line.zones[op.zone], s))
      return "operation " + std::to_string(o) + " outside its zone on station " + std::to_string(s);
    for (int g = 0; g < 3; ++g)
      if (op.attributes[g] != "*" && ws.attributes[g] != "*" && ws.attributes[g] != op.attributes[g])
        return "operation " + std::to_string(o) + " attribute " + op.attributes[g] + " on station " +
               std::to_string(s);
  }
  for (auto [o, p] : line.precedences)
    if (station[p] > station[o])
      return "predecessor " + std::to_string(p) + " after " + std::to_string(o);
  for (auto [o, s] : line.placed)
    if (station[o] != s)
      return "placed operation " + std::to_string(o) + " not on station " + std::to_string(s);
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      for (int g = 0; g < 3; ++g)
        if (station[a] == station[b] && line.ops[a].attributes[g] != "*" && line.ops[b].attributes[g] != "*" &&
            line.ops[a].attributes[g] != line.ops[b].attributes[g])
          return "operations " + std::to_string(a) + " and " + std::to_string(b) + " disagree on attribute group " +
                 std::to_string(g);
  // Drift chains: "<base>_DRIFT#<i>of<n>", member i + 1 on the station after member i.
  for (int a = 0; a < n; ++a) {
    const std::string& name = line.ops[a].name;
    size_t at = name.find("_DRIFT#");
    if (at == std::string::npos)
      continue;
    const int i = std::atoi(name.c_str() + at + 7);
    const std::string next = name.substr(0, at + 7) + std::to_string(i + 1) + name.substr(name.find("of", at));
    for (int b = 0; b < n; ++b)
      if (line.ops[b].name == next && station[b] != station[a] + 1)
        return "drift member " + std::to_string(b) + " not on the station after " + std::to_string(a);
  }
  return "";
}

/// Whether a Fix operation shares its station.
inline bool fixshared(const testline& line, const std::vector<int>& station)
{
  const int n = static_cast<int>(line.ops.size());
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      if (a != b && station[a] == station[b] && (line.ops[a].fixed != 0 || line.ops[b].fixed != 0))
        return true;
  return false;
}

/// The cost of an assignment as the line defines it, for lines of one
/// operator per operation and station and no variants of their own:
/// station times are the sums of the operations' times (in hundredths),
/// ideal times the cycle times scaled so that they sum to the total work,
/// and with the weight w the cost is (1 - w) T + w P + w T n / W, where T
/// sums the squared relative deviations from the ideal times plus 1000
/// per empty station, P the squared relative excesses of the station
/// times over their peak limits, n counts the stations over their limits.
inline double linecost(const testline& line, const std::vector<int>& station, double w)
{
  const int n = static_cast<int>(line.ops.size());
  const int W = std::min<int>(static_cast<int>(line.stations.size()), n);
  std::vector<double> time(W, 0.0);
  std::vector<int> count(W, 0);
  double total = 0.0, cycles = 0.0;
  for (int o = 0; o < n; ++o) {
    total += 100.0 * line.ops[o].time;
    if (station[o] >= 0 && station[o] < W) {
      time[station[o]] += 100.0 * line.ops[o].time;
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

#endif
