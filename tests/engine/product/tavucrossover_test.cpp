// The product crossover: children built from whole stations of both
// parents, checked against the line as written.
#include <algorithm>
#include <map>
#include <set>

#include "engine/api/tavumgga.h"
#include "tests/engine/product/tavutesting.h"

namespace {

using opset = std::set<int>;

// The rows of every station of a solution, by station number.
std::map<int, opset> stationrows(const tavuindi& x)
{
  std::map<int, opset> rows;
  const std::vector<int> station = rowstations(x);
  for (size_t r = 0; r < station.size(); ++r)
    if (station[r] >= 0)
      rows[station[r]].insert(static_cast<int>(r));
  return rows;
}

// The stations a child inherited, read from its thread's child-building
// record right after it was built: the rows fixed to each station taken.
std::map<int, opset> inheritedrows(const tavuindi& child)
{
  std::map<int, opset> rows;
  const stdopersarrays& work = *child.stdopers;
  for (size_t r = 0; r < mplbdata.solverindex.size(); ++r) {
    const uint16_t op = mplbdata.solverindex[r];
    const uint16_t s = work.acceptedfixed[op];
    if (s < nbrws && work.taken[s] != 0)
      rows[s].insert(static_cast<int>(r));
  }
  for (uint16_t s = 0; s < nbrws; ++s)
    if (work.taken[s] != 0)
      rows[s];
  return rows;
}

// A station's load over its cycle time by the line's own numbers: its
// rows' variant-weighted times.
double loadratio(const productline& line, int s, const opset& rows)
{
  double shares = 0.0;
  for (double p : line.percents)
    shares += p;
  double load = 0.0;
  for (int r : rows)
    for (size_t v = 0; v < line.percents.size(); ++v)
      if (line.rows[r].variants[v] != 0)
        load += static_cast<double>(line.rows[r].time) * line.percents[v] / shares;
  return load / static_cast<double>(line.stations[s].cycle);
}

// The station numbers of a parent's most loaded station when it is the
// only one of that load; none when several share it.
std::set<int> heaviest(const productline& line, const std::map<int, opset>& stations)
{
  double top = -1.0;
  std::set<int> at;
  for (const auto& [s, rows] : stations) {
    const double ratio = loadratio(line, s, rows);
    if (ratio > top + 1e-9) {
      top = ratio;
      at = {s};
    } else if (ratio > top - 1e-9) {
      at.insert(s);
    }
  }
  return at.size() == 1 ? at : std::set<int>();
}

// What is wrong with the stations `child` inherited from `parents`: each
// inherited station must be a station of one parent with its number, all
// its rows but drift members, never that parent's only most loaded one.
std::string checkinheritance(const productline& line, const tavuindi& child, const tavuindi* const parents[2])
{
  opset drifting;
  for (auto [a, b] : line.drifts)
    drifting.insert({a, b});
  std::map<int, opset> of[2];
  std::set<int> top[2];
  for (int side = 0; side < 2; ++side) {
    of[side] = stationrows(*parents[side]);
    top[side] = heaviest(line, of[side]);
  }
  for (const auto& [s, rows] : inheritedrows(child)) {
    bool found = false;
    for (int side = 0; side < 2 && !found; ++side) {
      auto at = of[side].find(s);
      if (at == of[side].end() || top[side].count(s) != 0)
        continue;
      opset expected;
      for (int r : at->second)
        if (drifting.count(r) == 0)
          expected.insert(r);
      found = expected == rows;
    }
    if (!found)
      return "station " + std::to_string(s) + " is no station of a parent it may come from";
  }
  return {};
}

// A solvable line with some of its operations fixed where a first
// solution put them (about one in `every`), and that solution's fixes.
std::string withfixedrows(tavufixture& f, const std::string& text, int every, std::vector<std::pair<int, int>>& fixes)
{
  const std::vector<int> station = rowstations(f.member(0));
  std::string table = "<OPERATION STATION TABLE>\n";
  for (size_t r = 0; r < station.size(); ++r) {
    const bool fixed = r % every == 1;
    table += std::to_string(r) + "\t" + std::to_string(fixed ? station[r] : -1) + "\t" + (fixed ? "0" : "1") + "\n";
    if (fixed)
      fixes.push_back({static_cast<int>(r), station[r]});
  }
  return text + table + "</OPERATION STATION TABLE>\n";
}

// The work texts reach the host while the monitor is there.
class monitorscope {
public:
  monitorscope() { setmonitoravailable(1); }
  ~monitorscope() { setmonitoravailable(0); }
  monitorscope(const monitorscope&) = delete;
  monitorscope& operator=(const monitorscope&) = delete;
};

} // namespace

// Over seeded lines, with and without fixed operations: every child built
// is a solution of the line (every operation once, precedences, kinds,
// zones, attributes, fixed stations, drift chains, its cost), its
// inherited stations are exact copies of parents' stations that were not
// their most loaded one, and the parents stay as they were.
TEST(TavuCrossover, ChildrenOfSeededLinesInheritWholeStations)
{
  int built = 0, inherited = 0;
  for (uint32_t seed = 1; seed <= 14; ++seed)
    for (bool fixing : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (fixing ? ", fixed rows" : ""));
      std::string text = solvableline(seed);
      std::vector<std::pair<int, int>> fixes;
      if (fixing) {
        tavufixture first;
        ASSERT_EQ(first.load(text), -1) << everything(first.host);
        if (first.build() != 3 || first.member(0).phantom().count != 0)
          continue;
        text = withfixedrows(first, text, 4, fixes);
      }
      const linerules rules(text);
      ASSERT_EQ(rules.line.placed, fixes);
      tavufixture f(1, 8);
      ASSERT_EQ(f.load(text), -1) << everything(f.host);
      const int32_t ready = f.build();
      if (ready != 3)
        continue;
      threaddatascope scope(f.pop->masterrecord);
      tavuindi* parents[2] = {&f.member(0), &f.member(1)};
      if (parents[0]->k == 0 || parents[1]->k == 0)
        continue;
      const std::vector<uint32_t> before[2] = {solutionfootprint(*parents[0]), solutionfootprint(*parents[1])};
      for (uint32_t c = 2; c < f.pop->P; ++c) {
        tavuindi& child = f.member(c);
        const int donor = c % 2;
        parents[donor]->inject(parents[1 - donor], &child, 0, 0, 0);
        const tavuindi* const order[2] = {parents[donor], parents[1 - donor]};
        EXPECT_EQ(checkinheritance(rules.line, child, order), "") << "child " << c;
        inherited += static_cast<int>(inheritedrows(child).size());
        if (child.k == 0)
          continue;
        ++built;
        EXPECT_EQ(checkproduct(rules.line, child), "") << "child " << c;
      }
      EXPECT_EQ(solutionfootprint(*parents[0]), before[0]);
      EXPECT_EQ(solutionfootprint(*parents[1]), before[1]);
    }
  // Children are built and do inherit: the checks above were not vacuous.
  EXPECT_GT(built, 100);
  EXPECT_GT(inherited, 100);
}

// A parent with one station gives nothing (that station is its most
// loaded one), as donor or as receiver: every station the child inherits
// is one of the other parent's.
TEST(TavuCrossover, AOneStationParentGivesNothing)
{
  const std::string text = solvableline(5);
  const linerules rules(text);
  tavufixture f(1, 8);
  ASSERT_EQ(f.load(text), -1) << everything(f.host);
  ASSERT_EQ(f.build(), 3) << everything(f.host);
  threaddatascope scope(f.pop->masterrecord);
  tavuindi& single = f.member(0);
  tavuindi& full = f.member(1);
  ASSERT_GE(full.k, 3);
  // Every operation on station 1, in an order of the precedences.
  single.claimthreaddata();
  const std::vector<uint16_t> stations(single.n, 1);
  single.placeoperations(single.toporder.data(), stations.data(), false, nullptr);
  ASSERT_EQ(single.k, 1);
  const std::map<int, opset> offull = stationrows(full);
  for (bool singledonates : {true, false}) {
    SCOPED_TRACE(singledonates ? "one-station donor" : "one-station receiver");
    int inherited = 0;
    for (uint32_t c = 2; c < f.pop->P; ++c) {
      tavuindi& child = f.member(c);
      if (singledonates)
        single.inject(&full, &child, 0, 0, 0);
      else
        full.inject(&single, &child, 0, 0, 0);
      const tavuindi* const parents[2] = {&full, &full};
      EXPECT_EQ(checkinheritance(rules.line, child, parents), "") << "child " << c;
      inherited += static_cast<int>(inheritedrows(child).size());
      EXPECT_EQ(checkproduct(rules.line, child), "") << "child " << c;
    }
    EXPECT_GT(inherited, 0);
  }
}

// Crossover with a parent without stations builds no child from the
// parents: each child is a copy of a member with every station, mutated,
// and so a complete solution.
TEST(TavuCrossover, AnEmptyParentLeavesTheChildrenToRandomMembers)
{
  const std::string text = solvableline(9);
  const linerules rules(text);
  for (bool emptyfirst : {true, false}) {
    SCOPED_TRACE(emptyfirst ? "empty first parent" : "empty second parent");
    tavufixture f(1, 8);
    ASSERT_EQ(f.load(text), -1) << everything(f.host);
    ASSERT_EQ(f.build(), 3) << everything(f.host);
    threaddatascope scope(f.pop->masterrecord);
    tavuindi& empty = f.member(emptyfirst ? 0 : 1);
    tavuindi& full = f.member(emptyfirst ? 1 : 0);
    empty.clearindi();
    const std::vector<uint32_t> before = solutionfootprint(full);
    monitorscope monitor;
    f.host.clear();
    f.member(0).crossover(&f.member(1), &f.member(2), &f.member(3));
    const std::vector<std::string> work = f.host.worktexts();
    EXPECT_EQ(std::find(work.begin(), work.end(), "ChildStart"), work.end());
    for (uint32_t c : {2u, 3u}) {
      EXPECT_EQ(f.member(c).k, nbrws) << "child " << c;
      EXPECT_EQ(checkproduct(rules.line, f.member(c)), "") << "child " << c;
    }
    EXPECT_EQ(empty.k, 0);
    EXPECT_EQ(solutionfootprint(full), before);
  }
}

// An operation fixed by the line to the first station whose predecessor
// may not share that station, or to the last one with such a successor,
// has a neighbour with no station left: the child fails at once, before
// any station is tried, and stays empty. (Counted as 16-bit station
// numbers, "one before station 0" would read as "no bound".)
TEST(TavuCrossover, AnEmptyRangeFailsTheChild)
{
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "fixed to the first station" : "fixed to the last station");
    testline line;
    line.addop("Red", 3).attributes[0] = "red";
    line.addop("Blue", 3).attributes[0] = "blue";
    for (int o = 0; o < 4; ++o)
      line.addop("Op" + std::to_string(o), 2);
    for (int s = 0; s < 3; ++s)
      line.addstation(6, 8);
    if (first) {
      line.before(0, 1);
      line.placed = {{1, 0}};
    } else {
      line.before(1, 0);
      line.placed = {{1, 2}};
    }
    tavufixture f(1, 4);
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    threaddatascope scope(f.pop->masterrecord);
    // Parents of the line's own assignment, whatever it breaks.
    for (uint32_t i = 0; i < 2; ++i) {
      tavuindi& parent = f.member(i);
      parent.claimthreaddata();
      const std::vector<uint16_t> stations = {static_cast<uint16_t>(first ? 0 : 2),
                                              static_cast<uint16_t>(first ? 0 : 2), 0, 1, 1, 2};
      parent.placeoperations(parent.toporder.data(), stations.data(), false, nullptr);
      ASSERT_EQ(parent.k, 3);
    }
    monitorscope monitor;
    f.host.clear();
    tavuindi& child = f.member(2);
    f.member(0).inject(&f.member(1), &child, 0, 0, 0);
    const std::vector<std::string> work = f.host.worktexts();
    EXPECT_EQ(child.k, 0);
    EXPECT_NE(std::find(work.begin(), work.end(), "Child BAD"), work.end());
    EXPECT_EQ(std::find(work.begin(), work.end(), "ChildEnd"), work.end());
  }
}
