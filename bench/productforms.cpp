// Product lines for the benchmarks and the tests: a reader of the
// sectioned form of its own, the checks of a balanced line against it, and
// a generator of lines that have a solution.
#include "bench/productforms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <random>
#include <sstream>

#include "engine/linefile/mplbdata.h"
#include "engine/product/tavufitness.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavuinfo.h"

namespace {

// The rows of one section, each cut at its tabs; comment and empty lines
// left out. False when the section is not there.
bool section(const std::string& text, const std::string& name, std::vector<std::vector<std::string>>& rows)
{
  // The rows are emptied before the search, so callers may reuse one table: a section that is
  // absent leaves it empty rather than holding the rows of the section read before.
  rows.clear();
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  size_t start = text.find(open);
  if (start == std::string::npos)
    return false;
  start += open.size();
  // A section without its closing tag runs to the end of the text.
  const size_t end = text.find(close, start);
  std::istringstream lines(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
  for (std::string line; std::getline(lines, line);) {
    // Tabs are not trimmed, because a trailing tab stands for an empty last cell.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    if (line.empty() || line.rfind("//", 0) == 0)
      continue;
    std::vector<std::string> cells;
    // A line with k tabs gives k + 1 cells, and empty ones are kept so that later columns hold
    // their numbers: "3\t\tx" becomes "3", "" and "x", with "x" in column 2.
    for (size_t at = 0;;) {
      const size_t tab = line.find('\t', at);
      cells.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos)
        break;
      at = tab + 1;
    }
    rows.push_back(std::move(cells));
  }
  return true;
}

// Reads a cell as a whole number. An absent or empty cell counts as `otherwise` and succeeds;
// anything else must be a numeral from end to end and fit T, so "12x" and " 5" fail. T is deduced
// from `value` and `otherwise` alike, which is why callers write `int64_t{0}` for the 64-bit
// fields.
template <typename T> bool number(const std::vector<std::string>& cells, size_t column, T& value, T otherwise)
{
  if (column >= cells.size() || cells[column].empty()) {
    value = otherwise;
    return true;
  }
  const std::string& cell = cells[column];
  auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  return error == std::errc() && end == cell.data() + cell.size();
}

std::string cell(const std::vector<std::string>& cells, size_t column, const std::string& otherwise)
{
  return column < cells.size() && !cells[column].empty() ? cells[column] : otherwise;
}

// One bit per kind of work, so that `allows` can match an operation and a station with a single
// `&`: "MR" gives 1 | 2 = 3, which meets "R" (2) but not "A" (4). Other letters add nothing.
int kindbits(const std::string& type)
{
  int bits = 0;
  for (char c : type)
    bits |= c == 'M' || c == 'm' ? 1 : c == 'R' || c == 'r' ? 2 : c == 'A' || c == 'a' ? 4 : 0;
  return bits;
}

// Whether a zone's station list ("{}", "(a)", "(a:b)" ...) holds station s;
// a range written backwards holds its first station.
bool zoneholds(const std::string& text, int s)
{
  if (text.empty() || text == "{}")
    return true;
  for (size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
    const int a = std::atoi(text.c_str() + at + 1);
    int b = a;
    // The colon belongs to this bracket only if it comes before the next one. In "(3)(5:6)" the
    // first bracket therefore holds just 3, and the second 5 to 6.
    const size_t colon = text.find(':', at), next = text.find('(', at + 1);
    if (colon != std::string::npos && (next == std::string::npos || colon < next))
      b = std::max(a, std::atoi(text.c_str() + colon + 1));
    if (s >= a && s <= b)
      return true;
  }
  return false;
}

// "*" is the wildcard of an attribute group; `allows` and `clash` compare only values that are
// named on both sides.
bool named(const std::string& value) { return value != "*"; }

} // namespace

// Whether row r alone may stand on station s, by kind of work, zone and attributes. What depends
// on other operations, such as clashes, precedences and drift, is left to `checkassignment`. Both
// indices must be in range.
bool productline::allows(int r, int s) const
{
  const row& op = rows[r];
  const station& ws = stations[s];
  if ((op.kinds & ws.kinds) == 0)
    return false;
  // Without a ZONE TABLE there is no zone limit. Once there is one, a zone number outside it
  // refuses every station.
  if (!zones.empty() && (op.zone < 0 || op.zone >= static_cast<int>(zones.size()) || !zoneholds(zones[op.zone], s)))
    return false;
  for (int g = 0; g < 3; ++g) {
    // A station value no operation names allows the whole group.
    const std::string& value = ws.attributes[g];
    const bool known = std::any_of(rows.begin(), rows.end(), [&](const row& o) { return o.attributes[g] == value; });
    if (named(value) && known && named(op.attributes[g]) && op.attributes[g] != value)
      return false;
  }
  return true;
}

// Attributes clash pair by pair: two operations conflict when some group names different values
// for both. An operation with "*" goes with either side, but does not reconcile a "red" one with a
// "blue" one on the same station.
bool productline::clash(int a, int b) const
{
  for (int g = 0; g < 3; ++g)
    if (named(rows[a].attributes[g]) && named(rows[b].attributes[g]) && rows[a].attributes[g] != rows[b].attributes[g])
      return true;
  return false;
}

// Whether `productcost` applies to the line: it has no term for several operators, for models or
// for a Fix operation with linked rows. `checkproduct` skips the cost comparison when this is
// false.
bool productline::costable() const
{
  if (models)
    return false;
  for (const row& r : rows)
    if (r.operators != 1 || (r.fix && !r.link.empty()))
      return false;
  for (int s = 0; s < W; ++s)
    if (stations[s].operators != 1)
      return false;
  return true;
}

// The first row of r's link, which stands for all its rows; a row without a link is its own head.
// The search needs no bound, since it stops at r at the latest, so the head is never after r.
int productline::linkhead(int r) const
{
  if (rows[r].link.empty())
    return r;
  int first = 0;
  while (rows[first].link != rows[r].link)
    ++first;
  return first;
}

// Fills `line` from the text. On false, `error` says why and `line` is only partly filled. The
// operations are read before the tables that refer to them, because their number n bounds the
// indices there. Only the operation and workstation tables are required.
bool readproductline(const std::string& text, productline& line, std::string& error)
{
  line = productline();
  std::vector<std::vector<std::string>> table;
  auto fail = [&error](const std::string& what) {
    error = what;
    return false;
  };
  if (section(text, "FILE INFO", table))
    for (const auto& cells : table) {
      if (cells.size() < 2)
        continue;
      if (cells[0] == "PreferredCT" && !number(cells, 1, line.preferredcycle, int64_t{1000}))
        return fail("PreferredCT is no number");
      // A percentage in the file, a fraction in `weight`: 20 becomes 0.2, the share of the peak
      // term in `productcost`.
      if (cells[0] == "AverageOptimization")
        line.weight = std::atof(cells[1].c_str()) * 0.01;
      if (cells[0] == "VariantModel" && cells[1] != "0")
        line.models = true;
    }
  line.models = line.models || text.find("<MODEL LIST>") != std::string::npos;
  if (!section(text, "OPERATION TABLE", table))
    return fail("no OPERATION TABLE");
  for (const auto& cells : table) {
    productline::row r;
    r.name = cell(cells, 1, "");
    r.kinds = kindbits(cell(cells, 3, "M"));
    int fix = 0;
    if (!number(cells, 4, r.time, int64_t{0}) || !number(cells, 6, fix, 0) || !number(cells, 7, r.operators, 1) ||
        !number(cells, 12, r.zone, 0))
      return fail("operation " + std::to_string(line.rows.size()) + ": a number is not one");
    r.fix = fix != 0;
    r.operators = std::max(r.operators, 1);
    r.link = cell(cells, 5, "");
    for (int g = 0; g < 3; ++g)
      r.attributes[g] = cell(cells, 8 + g, "*");
    line.rows.push_back(std::move(r));
  }
  // A link name counts when the LINK TABLE lists it.
  std::vector<std::string> links;
  if (section(text, "LINK TABLE", table))
    for (const auto& cells : table)
      links.push_back(cell(cells, 1, ""));
  // With its link cleared, a row becomes its own head in `linkhead` and is placed by itself.
  for (productline::row& r : line.rows)
    if (std::find(links.begin(), links.end(), r.link) == links.end())
      r.link.clear();
  if (!section(text, "WORKSTATION TABLE", table) || table.empty())
    return fail("no WORKSTATION TABLE");
  for (const auto& cells : table) {
    productline::station s;
    s.kinds = kindbits(cell(cells, 2, "M"));
    if (!number(cells, 4, s.cycle, int64_t{0}) || !number(cells, 5, s.peak, int64_t{0}) ||
        !number(cells, 6, s.operators, 1))
      return fail("workstation " + std::to_string(line.stations.size()) + ": a number is not one");
    s.operators = std::max(s.operators, 1);
    for (int g = 0; g < 3; ++g)
      s.attributes[g] = cell(cells, 7 + g, "*");
    line.stations.push_back(std::move(s));
  }
  const int n = static_cast<int>(line.rows.size());
  // No more than n stations can be occupied, so W stops there: 10 stations and 4 operations give W
  // = 4. The later rows stay in `stations`, but `checkassignment` refuses an assignment to them.
  line.W = std::min(static_cast<int>(line.stations.size()), n);
  if (section(text, "PRECEDENCE CONSTRAINTS", table))
    for (const auto& cells : table) {
      int op = 0, predecessor = 0;
      // The default -1 turns a missing cell into a refused index. Pairs are stored as operation,
      // then predecessor, the order in which `checkassignment` unpacks them.
      if (!number(cells, 0, op, -1) || !number(cells, 1, predecessor, -1) || op < 0 || op >= n || predecessor < 0 ||
          predecessor >= n)
        return fail("a precedence names no operation");
      line.precedences.push_back({op, predecessor});
    }
  if (section(text, "ZONE TABLE", table))
    for (const auto& cells : table) {
      int zone = 0;
      // The bound by n also limits how far the table below can grow.
      if (!number(cells, 0, zone, -1) || zone < 0 || zone > n)
        return fail("a zone number is not one");
      // Rows may come in any order, so the table only grows. A number that is skipped stays an
      // empty string, which `zoneholds` takes as every station.
      line.zones.resize(std::max<size_t>(line.zones.size(), zone + 1u));
      line.zones[zone] = cell(cells, 2, "{}");
    }
  if (section(text, "OPERATION STATION TABLE", table))
    for (const auto& cells : table) {
      int op = 0, station = 0, movable = 0;
      if (!number(cells, 0, op, -1) || !number(cells, 1, station, -1) || !number(cells, 2, movable, 1) || op >= n)
        return fail("an OPERATION STATION TABLE row is not one");
      // Only a row marked 0, not movable, binds its operation to the station; a missing mark
      // counts as movable. Rows with a negative operation or station are passed over.
      if (op >= 0 && station >= 0 && movable == 0)
        line.placed.push_back({op, station});
    }
  if (section(text, "VARIANTS TABLE", table) && !table.empty()) {
    for (const auto& cells : table)
      line.percents.push_back(std::atof(cell(cells, 2, "0").c_str()));
    std::vector<std::vector<std::string>> membership;
    // The result is not needed: if the section is absent, `membership` is empty and every
    // operation stays in no variant.
    section(text, "OPERATION VARIANTS TABLE", membership);
    for (productline::row& r : line.rows)
      r.variants.assign(line.percents.size(), 0);
    for (const auto& cells : membership) {
      int op = 0;
      if (!number(cells, 0, op, -1) || op < 0 || op >= n)
        return fail("an OPERATION VARIANTS TABLE row names no operation");
      // Column 0 is the operation, so variant v is in column v + 1. A missing cell counts as "0",
      // and any other text than "0" as membership.
      for (size_t v = 0; v < line.percents.size(); ++v)
        line.rows[op].variants[v] = cell(cells, v + 1, "0") != "0" ? 1 : 0;
    }
  } else {
    line.percents = {100.0};
    for (productline::row& r : line.rows)
      r.variants = {1};
  }
  // Drift chains by their names: "<base>_DRIFT#<i>of<n>".
  std::map<std::string, int> byname;
  for (int r = 0; r < n; ++r)
    byname[line.rows[r].name] = r;
  for (int r = 0; r < n; ++r) {
    const std::string& name = line.rows[r].name;
    const size_t at = name.find("_DRIFT#");
    const size_t of = at == std::string::npos ? at : name.find("of", at);
    if (of == std::string::npos)
      continue;
    // For "Op3_DRIFT#1of2" the number after the 7 characters of "_DRIFT#" is 1, as `atoi` stops at
    // "of", and the name looked up is "Op3_DRIFT#2of2". The last member looks for "#3of2", finds
    // nothing and adds no pair; a chain of three gives two pairs.
    const int i = std::atoi(name.c_str() + at + 7);
    auto next = byname.find(name.substr(0, at + 7) + std::to_string(i + 1) + name.substr(of));
    if (next != byname.end())
      line.drifts.push_back({r, next->second});
  }
  return true;
}

// Returns the first broken rule in words, or an empty string when the assignment keeps them all.
// The range check has to come first, since `allows` indexes `stations` with the value.
std::string checkassignment(const productline& line, const std::vector<int>& station)
{
  const int n = static_cast<int>(line.rows.size());
  if (static_cast<int>(station.size()) != n)
    return "an assignment of " + std::to_string(station.size()) + " for " + std::to_string(n) + " operations";
  for (int r = 0; r < n; ++r) {
    if (station[r] < 0 || station[r] >= line.W)
      return "operation " + std::to_string(r) + " on no station";
    if (!line.allows(r, station[r]))
      return "operation " + std::to_string(r) + " may not take station " + std::to_string(station[r]);
  }
  // A predecessor may share the station of its successor; only a later station breaks the rule.
  for (auto [r, p] : line.precedences)
    if (station[p] > station[r])
      return "operation " + std::to_string(p) + " (station " + std::to_string(station[p]) + ") comes after " +
             std::to_string(r) + " (station " + std::to_string(station[r]) + ")";
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      if (station[a] == station[b] && line.clash(a, b))
        return "operations " + std::to_string(a) + " and " + std::to_string(b) +
               " of clashing attributes share station " + std::to_string(station[a]);
  for (auto [r, s] : line.placed)
    if (station[r] != s)
      return "operation " + std::to_string(r) + " is not on its station " + std::to_string(s);
  for (auto [a, b] : line.drifts)
    if (station[b] != station[a] + 1)
      return "drift member " + std::to_string(b) + " is not on the station after " + std::to_string(a) + "'s";
  return {};
}

// Whether a Fix operation has company on its station. It is kept apart from `checkassignment`
// because `checkproduct` accepts such a placement as long as the engine reports it infeasible.
// Rows are counted, so linked rows count one by one.
bool fixshared(const productline& line, const std::vector<int>& station)
{
  std::vector<int> count(line.W + 1, 0);
  // Rows without a valid station go to the extra slot W, so they are not company for anyone.
  for (int s : station)
    ++count[s >= 0 && s < line.W ? s : line.W];
  for (size_t r = 0; r < line.rows.size(); ++r)
    if (line.rows[r].fix && station[r] >= 0 && station[r] < line.W && count[station[r]] > 1)
      return true;
  return false;
}

// The line's own cost, computed without the engine: squared relative deviations from each
// station's ideal time, squared relative excess over the peak limits, and a charge for empty
// stations, mixed by `weight`. Times are held times 100, to match `work`, where a time is
// multiplied by percents that normally add up to 100.
double productcost(const productline& line, const std::vector<int>& station)
{
  const size_t V = line.percents.size();
  std::vector<std::vector<double>> sums(line.W, std::vector<double>(V, 0.0));
  std::vector<int> used(line.W, 0);
  double shares = 0.0, work = 0.0, cycles = 0.0;
  for (double p : line.percents)
    shares += p;
  for (size_t r = 0; r < line.rows.size(); ++r) {
    const productline::row& op = line.rows[r];
    double share = 0.0;
    for (size_t v = 0; v < V; ++v)
      share += op.variants[v] != 0 ? line.percents[v] : 0.0;
    // Added before the station is looked at, so unplaced operations count too and the ideal times
    // do not depend on the placement. A Fix operation enters here with its own time, unlike in
    // `sums`.
    work += static_cast<double>(op.time) * share;
    if (station[r] < 0 || station[r] >= line.W)
      continue;
    ++used[station[r]];
    // A Fix operation counts as the line's cycle time in every variant.
    for (size_t v = 0; v < V; ++v)
      if (op.fix || op.variants[v] != 0)
        sums[station[r]][v] += 100.0 * static_cast<double>(op.fix ? line.preferredcycle : op.time);
  }
  for (int s = 0; s < line.W; ++s)
    cycles += 100.0 * static_cast<double>(line.stations[s].cycle);
  // Scales the cycle times so that the ideals add up to the work, unless the two already agree
  // within 0.1 %. Two stations of cycle 10 give 2000; with a work of 1500 the scale is 0.75 and
  // each ideal 750.
  const double scale = std::fabs(cycles - work) > 0.001 * work ? work / cycles : 1.0;
  double T = 0.0, P = 0.0;
  int over = 0, empty = 0;
  for (int s = 0; s < line.W; ++s) {
    if (used[s] == 0) {
      ++empty;
      continue;
    }
    double time = 0.0, peak = 0.0;
    for (size_t v = 0; v < V; ++v) {
      // The time is the average over the variants by their shares, while the peak is the worst
      // single variant. Sums of 1000 and 500 at 60 and 40 percent give a time of 800 and a peak of
      // 1000.
      time += sums[s][v] * (shares > 0.0 ? line.percents[v] / shares : 1.0 / V);
      peak = std::max(peak, sums[s][v]);
    }
    const double ideal = 100.0 * static_cast<double>(line.stations[s].cycle) * scale;
    const double limit = 100.0 * static_cast<double>(line.stations[s].peak);
    T += std::pow((time - ideal) / ideal, 2);
    // A peak exactly at the limit costs nothing. With a limit of 1600, a peak of 1800 adds (200 /
    // 1600)^2 = 0.015625.
    if (peak > limit) {
      P += std::pow((peak - limit) / limit, 2);
      ++over;
    }
  }
  T += 1000.0 * empty;
  const double w = line.weight;
  // With w = 0.2, T = 1, P = 0.5 and one of 10 stations over its limit, the cost is 0.8 + 0.1 +
  // 0.02 = 0.92.
  return (1.0 - w) * T + w * P + (w > 0.0 ? w * T * over / line.W : 0.0);
}

// The station of each row, -1 where there is none. The engine holds one operation per link, so
// with a `line` the rows of a link take over their head's station; without one, only the rows that
// operations refer to are filled.
std::vector<int> rowstations(const tavuindi& solution, const productline* line)
{
  std::vector<int> station(line != nullptr ? line->rows.size() : mplbdata.solverindex.size(), -1);
  for (uint16_t op = 0; op < solution.n && op < mplbdata.operations.size(); ++op) {
    const size_t r = mplbdata.operations[op].row;
    if (r < station.size() && solution.groupof[op] != solution.G)
      station[r] = static_cast<const tavuinfo*>(solution.groups[solution.groupof[op]].info())->stationnumber;
  }
  // Can be done in place: a head comes before its other rows and maps to itself, so its entry is
  // still the engine's when it is copied.
  if (line != nullptr)
    for (size_t r = 0; r < station.size(); ++r)
      station[r] = station[static_cast<size_t>(line->linkhead(static_cast<int>(r)))];
  return station;
}

// Compares the engine's solution with the line: number of operations, duplicates, the rules, the
// feasibility it reports and, where `costable`, its cost. Returns the first difference, or an
// empty string. `mplbdata` must hold the same line.
std::string checkproduct(const productline& line, tavuindi& solution)
{
  // One solver operation for every row without a link and every link.
  size_t heads = 0;
  for (size_t r = 0; r < line.rows.size(); ++r)
    heads += line.linkhead(static_cast<int>(r)) == static_cast<int>(r) ? 1 : 0;
  if (mplbdata.operations.size() != heads)
    return "the engine holds " + std::to_string(mplbdata.operations.size()) + " operations, the line " +
           std::to_string(heads);
  // Every operation once: group by group.
  std::vector<int> seen(mplbdata.operations.size(), 0);
  // Finds only operations listed twice or out of range. One that is on no station shows up in
  // `checkassignment`.
  for (uint16_t p = 0; p < solution.k; ++p) {
    const group& g = solution.groupat(p);
    for (uint16_t j = 0; j < g.count; ++j) {
      const uint16_t op = solution.objects[g.first + j];
      if (op >= seen.size() || ++seen[op] > 1)
        return "operation " + std::to_string(op < seen.size() ? mplbdata.operations[op].row : op) +
               " is on two stations";
    }
  }
  const std::vector<int> station = rowstations(solution, &line);
  std::string wrong = checkassignment(line, station);
  const tavufitness& score = *static_cast<tavufitness*>(solution.peekfitness());
  const bool feasible = wrong.empty() && !fixshared(line, station);
  if (!wrong.empty())
    return wrong;
  if ((score.infeasible == 0) != feasible)
    return score.infeasible == 0 ? "reported feasible, yet a Fix operation shares its station"
                                 : "reported infeasible, yet the assignment is feasible";
  if (line.costable()) {
    const double expected = productcost(line, station);
    // The tolerance is relative for costs above 1 and absolute below. The negated `<=` makes a NaN
    // count as a difference.
    if (!(std::fabs(score.value - expected) <= 1e-6 * std::max(1.0, std::fabs(expected))))
      return "cost " + std::to_string(score.value) + ", the line's own " + std::to_string(expected);
  }
  return {};
}

// Fixes a hidden assignment first, station by station, then draws only constraints which that
// assignment satisfies. The text depends on the order of the random draws: adding, moving or
// skipping a call of `below` changes the lines that a seed gives.
std::string productlinetext(uint32_t seed, int operations, int stations, const productlineshape& shape)
{
  std::mt19937 rng(seed);
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  const int W = std::max(1, std::min(stations, 256));
  const int mid = W / 2;
  std::vector<std::string> type(W), colour(W);
  std::vector<int> cycle(W), count(W, 1);
  std::vector<uint8_t> fix(W, 0), head(W, 0), tail(W, 0);
  for (int s = 0; s < W; ++s) {
    // The draw comes before the test of the shape, so switching kinds off does not shift the draws
    // that follow.
    type[s] = below(4) == 0 && shape.kinds ? "R" : "M";
    const int c = below(8);
    colour[s] = c == 0 ? "red" : c == 1 ? "blue" : "*";
    cycle[s] = 6 + below(10);
    fix[s] = below(10) == 0 ? 1 : 0;
  }
  // A drift head keeps its station's one operator to itself; the pair
  // stays within one kind of work.
  for (int s = 0; s + 1 < W; ++s)
    if (fix[s] == 0 && fix[s + 1] == 0 && tail[s] == 0 && type[s] == type[s + 1] && below(W) == 0) {
      // A tail cannot become a head as well, so every chain has exactly two members.
      head[s] = 1;
      tail[s + 1] = 1;
    }
  std::vector<int> open;
  for (int s = 0; s < W; ++s)
    if (fix[s] == 0 && head[s] == 0)
      open.push_back(s);
  // Each station already has one operation, so a line has at least W of them even if fewer are
  // asked for. The rest go to stations without Fix or drift head; if there is none, they are
  // dropped.
  for (int extra = operations - W; extra > 0 && !open.empty(); --extra)
    ++count[open[below(static_cast<int>(open.size()))]];

  std::string ops;
  std::vector<int> station;
  std::vector<uint8_t> drifting;
  std::string headname;
  for (int s = 0; s < W; ++s)
    for (int i = 0; i < count[s]; ++i) {
      const int r = static_cast<int>(station.size());
      std::string name = "Op" + std::to_string(r);
      const bool member = head[s] != 0 || (tail[s] != 0 && i == 0);
      if (head[s] != 0) {
        headname = name;
        name += "_DRIFT#1of2";
      } else if (member) {
        // `headname` is still that of the station just before, since a head station has a single
        // operation.
        name = headname + "_DRIFT#2of2";
      }
      const int z = below(8);
      // A zone is given only to operations whose hidden station lies inside it: zone 1 covers 0 to
      // mid, zone 2 mid to W - 1, as the ZONE TABLE below writes them.
      const int zone = !shape.zones ? 0 : z == 0 && s <= mid ? 1 : z == 1 && s >= mid ? 2 : 0;
      // The workstations are written with "*", so colours work only through `clash`. Operations of
      // one hidden station share its colour or have none, and cannot clash there.
      const std::string attribute = colour[s] != "*" && (member || below(2) == 0) ? colour[s] : "*";
      ops += std::to_string(r) + "\t" + name + "\tC" + std::to_string(r) + "\t" + type[s] + "\t" +
             std::to_string(1 + below(9)) + "\t\t" + std::to_string(fix[s]) + "\t1\t" + attribute + "\t*\t*\t*\t" +
             std::to_string(zone) + "\n";
      station.push_back(s);
      drifting.push_back(member ? 1 : 0);
    }
  const int n = static_cast<int>(station.size());
  std::string precedences;
  // Operations are numbered in station order and a predecessor has the lower number in both
  // branches, so there are no cycles and the hidden assignment fits. Here every pair is tried,
  // which grows with n squared.
  if (shape.reach == 0) {
    for (int o = 0; o < n; ++o)
      for (int p = 0; p < n; ++p)
        if (p != o && drifting[o] == 0 && (station[p] < station[o] || (station[p] == station[o] && p < o)) &&
            below(n) < 2)
          precedences += std::to_string(o) + "\t" + std::to_string(p) + "\n";
  } else {
    // About two predecessors each, among the operations of its own station
    // and of the `reach` stations before it.
    int first = 0;
    for (int o = 0; o < n; ++o) {
      // Stations do not decrease along o, so `first` only moves forward. With a reach of 3, an
      // operation on station 7 draws from the first operation of station 4 up to its own
      // predecessor in number.
      while (station[first] < station[o] - shape.reach)
        ++first;
      const int window = o - first;
      // An empty window has to be skipped, as `below(0)` would divide by zero.
      if (drifting[o] != 0 || window == 0)
        continue;
      for (int p = first; p < o; ++p)
        if (below(window) < 2)
          precedences += std::to_string(o) + "\t" + std::to_string(p) + "\n";
    }
  }
  std::string text = "<FILE INFO>\nFileVersion\t6\nSeed\t" + std::to_string(seed % 100000) +
                     "\nPreferredCT\t10\nPreferredMP\t16\nAverageOptimization\t20\n</FILE INFO>\n";
  text += "<OPERATION TABLE>\n//OPERATION ID[INT]\tNAME\tCODE\tTYPE\tTIME[INT]\tLINK NAME\tFIXED[I1]\tOPERATORS[I1]\t"
          "ATTRIBUTE 1\tATTRIBUTE 2\tATTRIBUTE 3\tOPERATOR POSITIONS\tZONE ID[INT]\n" +
          ops + "</OPERATION TABLE>\n<PRECEDENCE CONSTRAINTS>\n" + precedences + "</PRECEDENCE CONSTRAINTS>\n";
  text += "<WORKSTATION TABLE>\n";
  for (int s = 0; s < W; ++s)
    text += std::to_string(s) + "\tWs" + std::to_string(s) + "\t" + type[s] + "\t0\t" + std::to_string(cycle[s]) +
            "\t16\t1\t*\t*\t*\t*\n";
  text += "</WORKSTATION TABLE>\n<ZONE TABLE>\n0\tAll\t{}\n1\tFront\t(0:" + std::to_string(mid) + ")\n2\tBack\t(" +
          std::to_string(mid) + ":" + std::to_string(W - 1) + ")\n</ZONE TABLE>\n";
  if (shape.variants > 1) {
    // Variants that share about half of the operations; every operation is
    // in at least one of them.
    static const int shares[2][3] = {{60, 40, 0}, {50, 30, 20}};
    // Has to be 2 or 3 here, as it picks the row `v - 2` of `shares`.
    const int v = std::min(shape.variants, 3);
    text += "<VARIANTS TABLE>\n//VARIANT ID[INT]\tNAME\tPERCENT[FLOAT]\tRED\tGREEN\tBLUE\n";
    for (int k = 0; k < v; ++k)
      text += std::to_string(k) + "\tV" + std::to_string(k) + "\t" + std::to_string(shares[v - 2][k]) + "\t0\t0\t0\n";
    text += "</VARIANTS TABLE>\n<OPERATION VARIANTS TABLE>\n//OPERATION ID[INT]";
    for (int k = 0; k < v; ++k)
      text += "\tIN V" + std::to_string(k);
    text += "\n";
    for (int o = 0; o < n; ++o) {
      // A common operation is in every variant, and drift members are always common. The others
      // are sure of variant `only` and get each further one with a chance of one in three.
      const bool common = drifting[o] != 0 || below(2) == 0;
      const int only = below(v);
      text += std::to_string(o);
      for (int k = 0; k < v; ++k)
        text += common || k == only || below(3) == 0 ? "\t1" : "\t0";
      text += "\n";
    }
    text += "</OPERATION VARIANTS TABLE>\n";
  }
  return text;
}

// Odd seeds give three variants with kinds and zones, even seeds two variants without them. The
// reach of 3 selects the windowed precedences, which spares large lines the pass over all pairs.
productlineshape scaledlineshape(uint32_t seed)
{
  productlineshape shape;
  shape.variants = seed % 2 == 0 ? 2 : 3;
  shape.kinds = seed % 2 == 1;
  shape.zones = seed % 2 == 1;
  shape.reach = 3;
  return shape;
}
