// The product search against a brute-force optimum: seeded random lines of
// up to 10 operations and 4 stations, every assignment enumerated and
// costed from the line as written.
#include <cmath>
#include <limits>
#include <random>

#include "tests/engine/product/tavutesting.h"

namespace {

/// A number of the line's FILE INFO, or `otherwise`.
int32_t infonumber(const testline& line, const std::string& key, int32_t otherwise)
{
  size_t at = line.info.find(key + "\t");
  return at == std::string::npos ? otherwise : std::atoi(line.info.c_str() + at + key.size() + 1);
}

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
double linecost(const testline& line, const std::vector<int>& station, double w)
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

// A random line: kinds (a robot station takes robot work only), one zone
// of the first two stations, clashing attribute values, Fix operations and
// precedences from lower to higher numbers.
testline randomline(uint32_t seed)
{
  std::mt19937 rng(seed);
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  testline line;
  const int n = 4 + below(7);
  const int W = 2 + below(3);
  line.info = "Seed\t11\nPreferredCT\t10\nAverageOptimization\t" + std::string(seed % 2 == 0 ? "0" : "30") + "\n";
  const bool robot = below(3) == 0;
  for (int s = 0; s < W; ++s) {
    const int cycle = 8 + below(7);
    testline::station& ws = line.addstation(cycle, cycle + below(5));
    if (robot && s == W - 1)
      ws.type = "R";
  }
  line.zones = {"{}", "(0:1)"};
  for (int o = 0; o < n; ++o) {
    testline::op& op = line.addop("Op" + std::to_string(o), 1 + below(9));
    if (robot && below(5) == 0)
      op.type = "R";
    if (below(10) == 0)
      op.fixed = 1;
    if (below(6) == 0)
      op.zone = 1;
    const int colour = below(10);
    op.attributes[0] = colour == 0 ? "red" : colour == 1 ? "blue" : "*";
    for (int p = 0; p < o; ++p)
      if (below(4) == 0)
        line.before(p, o);
  }
  return line;
}

struct optimum {
  bool found = false;
  double cost = std::numeric_limits<double>::infinity();
};

// Every assignment of the operations to the W stations, valid by the
// line's rules and feasible (no Fix operation shares its station), costed
// by the line's own cost.
optimum bruteforce(const testline& line, const linerules& rules, double w)
{
  optimum best;
  std::vector<int> station(rules.n, 0);
  for (;;) {
    if (rules.check(station).empty() && !rules.fixshared(station)) {
      best.found = true;
      best.cost = std::min(best.cost, linecost(line, station, w));
    }
    int o = 0;
    while (o < rules.n && ++station[o] == rules.W)
      station[o++] = 0;
    if (o == rules.n)
      return best;
  }
}

// The member's decode against the line's rules and its cost against the
// line's cost; empty when both hold.
std::string audit(const testline& line, const linerules& rules, tavuindi& x, double w)
{
  const std::vector<int> station = stationsof(x);
  std::string wrong = rules.check(station);
  if (!wrong.empty())
    return wrong;
  x.peekfitness();
  const double expected = linecost(line, station, w);
  if (std::abs(x.cost().value - expected) > 1e-6)
    return "cost " + std::to_string(x.cost().value) + ", the line's " + std::to_string(expected);
  if ((x.cost().infeasible != 0) != rules.fixshared(station))
    return "feasibility misjudged";
  return "";
}

} // namespace

// The full search (start, then generations of crossover, mutation and
// local improvement) on the first 20 seeded lines that have a solution on
// all of their stations (a line whose robot station gets no robot work has
// none: its every solution pays for an empty station): its best is always
// a solution of the line, never below the enumerated optimum, and reaches
// it on at least 19 of them.
TEST(TavuOracle, TheSearchReachesTheEnumeratedOptimumAndNeverBeatsIt)
{
  int solvable = 0, reached = 0;
  std::string missed;
  for (uint32_t seed = 1; solvable < 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ASSERT_LE(seed, 100u) << "too few lines with a solution";
    const testline line = randomline(seed);
    const linerules rules(line);
    const double w = seed % 2 == 0 ? 0.0 : 0.3;
    const optimum best = bruteforce(line, rules, w);
    if (!best.found || best.cost >= 1000.0)
      continue;
    ++solvable;
    // A small population, so that the generations do the work.
    tavufixture f(1, 4);
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    const int32_t built = f.build();
    ASSERT_TRUE(built == 3 || built == reasonstopcondition) << built << "\n" << line.text();
    for (int generation = 0; generation < 60 && f.best().cost().value > best.cost + 1e-6; ++generation) {
      threaddatascope scope(f.pop->masterrecord);
      if (f.pop->generationstep(true) < 0)
        break;
    }
    // The best is a solution of the line whose cost is the line's: never
    // below the optimum.
    EXPECT_EQ(audit(line, rules, f.best(), w), "");
    EXPECT_EQ(f.best().cost().infeasible, 0);
    EXPECT_GE(f.best().cost().value, best.cost - 1e-6);
    const bool found = f.best().cost().value <= best.cost + 1e-6;
    reached += found ? 1 : 0;
    if (!found)
      missed += " seed " + std::to_string(seed) + " (" + std::to_string(f.best().cost().value) + " against " +
                std::to_string(best.cost) + ")";
    for (uint32_t i = 0; i < f.pop->P; ++i)
      EXPECT_EQ(audit(line, rules, f.member(i), w), "") << "member " << i;
    // Every complete decode is a valid one.
    tavuindi& x = f.member(0);
    for (int d = 0; d < 20; ++d) {
      x.reinsert();
      if (x.phantom().count == 0) {
        EXPECT_EQ(rules.check(stationsof(x)), "") << "decode " << d;
      }
    }
  }
  EXPECT_GE(reached, 19) << reached << " of " << solvable << " reached the optimum; missed:" << missed;
}
