// The product decoder: the latest stations, the attribute search and the
// placement's rules, checked against the line as written.
#include <chrono>
#include <random>

#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/linetables.h"
#include "engine/product/fixedreach.h"
#include "tests/engine/product/tavutesting.h"

namespace {

// Each member built from the line, checked by the line's own rules.
void expectvalidmembers(tavufixture& f, const linerules& rules)
{
  for (uint32_t i = 0; i < f.pop->P; ++i) {
    tavuindi& x = f.member(i);
    const std::vector<int> station = stationsof(x);
    EXPECT_EQ(rules.check(station), "") << "member " << i;
    EXPECT_FALSE(rules.fixshared(station)) << "member " << i;
    EXPECT_EQ(x.cost().infeasible, 0) << "member " << i;
  }
}

// The latest bounds of the member from its fixed stations.
bool boundsof(tavuindi& x, std::vector<uint16_t>& bounds, const uint16_t* lower = nullptr)
{
  std::copy_n(wsattribmask, MAXNBWS, x.searchmasks);
  bounds = x.fixedstation;
  return x.latestbounds(bounds.data(), false, lower);
}

// The line's distances raised as the bounds raise them: 2 at least when
// either operation is a Fix operation.
int32_t effectivedistance(uint32_t a, uint32_t b)
{
  const int32_t d = forwarddistance.at(a, b);
  return (opfixed[a] != 0 || opfixed[b] != 0) && d < 2 ? 2 : d;
}

// What is wrong with the kept distance lists of the loaded line: each
// pair (a, b) at distance d needs a chain of kept pairs from a to b whose
// distances, less one each, add up to d - 1 at least, so that bounds held
// along the chain hold the pair. Found by the longest chains, from the
// operations without successors back (Kahn's order over the line's own
// successor lists).
std::string keptlistsbreach(uint32_t n)
{
  std::vector<uint32_t> remaining(n, 0);
  for (uint32_t a = 0; a < n; ++a)
    for (uint16_t e = 0; e < succlist[a].count; ++e)
      ++remaining[a];
  std::vector<uint32_t> order;
  for (uint32_t a = 0; a < n; ++a)
    if (remaining[a] == 0)
      order.push_back(a);
  for (size_t i = 0; i < order.size(); ++i)
    for (uint16_t e = 0; e < predlist[order[i]].count; ++e)
      if (--remaining[predlist[order[i]].numbers[e]] == 0)
        order.push_back(predlist[order[i]].numbers[e]);
  if (order.size() != n)
    return "the precedences are not ordered";
  // longest[a][b]: the longest kept chain from a to b, -1 none.
  std::vector<std::vector<int32_t>> longest(n, std::vector<int32_t>(n, -1));
  for (uint32_t a : order) {
    longest[a][a] = 0;
    for (uint16_t c : forwarddistance.kept(a)) {
      if (forwarddistance.at(a, c) == 0)
        return "kept pair " + std::to_string(a) + " -> " + std::to_string(c) + " has no distance";
      const int32_t step = effectivedistance(a, c) - 1;
      for (uint32_t b = 0; b < n; ++b)
        if (longest[c][b] >= 0)
          longest[a][b] = std::max(longest[a][b], step + longest[c][b]);
    }
  }
  for (uint32_t a = 0; a < n; ++a)
    for (uint32_t b = 0; b < n; ++b)
      if (forwarddistance.at(a, b) != 0 && longest[a][b] < effectivedistance(a, b) - 1)
        return "pair " + std::to_string(a) + " -> " + std::to_string(b) + " at " +
               std::to_string(effectivedistance(a, b)) + " is held by no kept chain";
  return "";
}

// Fixed-station tables for the line the member holds: none, then more
// and more of the operations fixed to the stations of one decode (a
// decode of its own when the member has one, else stations in the
// order of the precedences), drawn by the test's own generator.
std::vector<std::vector<uint16_t>> fixedtables(tavuindi& x, uint32_t seed)
{
  const uint32_t n = x.n, W = nbrws;
  x.reinsert();
  std::vector<uint16_t> stations(n);
  for (uint32_t at = 0; at < n; ++at)
    stations[x.toporder[at]] = static_cast<uint16_t>(at * W / n);
  if (x.phantom().count == 0) {
    const std::vector<int> decoded = stationsof(x);
    for (uint32_t op = 0; op < n; ++op)
      stations[op] = static_cast<uint16_t>(decoded[op]);
  }
  std::mt19937 draws(seed);
  std::vector<std::vector<uint16_t>> tables(1, std::vector<uint16_t>(n, 0xFFFF));
  for (uint32_t share : {10u, 40u, 90u}) {
    std::vector<uint16_t> table = tables.back();
    for (uint32_t op = 0; op < n; ++op)
      if (draws() % 100u < share)
        table[op] = stations[op];
    tables.push_back(table);
  }
  return tables;
}

// The seeded lines of the property tests: small lines that have a
// solution, and for seed `large` a line of 1000 operations with
// precedences among neighbouring stations.
std::string seededline(uint32_t seed, uint32_t large)
{
  return seed < large ? solvableline(seed) : productlinetext(seed, 1000, 200, scaledlineshape(seed));
}

// Ten small lines that have a solution, then a line of 1000 operations:
// `check` sees the first member of each with each of its fixed-station
// tables, told when a table is the line's first.
template <typename Check>
void withfixedtables(Check check)
{
  for (uint32_t seed = 1; seed <= 11; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    tavufixture f(1, 4);
    ASSERT_EQ(f.load(seededline(seed, 11)), -1) << everything(f.host);
    threaddatascope scope(f.pop->masterrecord);
    tavuindi& x = f.member(0);
    bool first = true;
    for (const std::vector<uint16_t>& table : fixedtables(x, seed)) {
      check(x, table, first);
      first = false;
    }
  }
}

} // namespace

// The stations of the fixed operations an operation must precede, against
// a walk of its successors, for tables that follow one another.
TEST(TavuPlacement, TheFixedStationsAnOperationPrecedesFollowTheTable)
{
  fixedreach reach;
  withfixedtables([&](tavuindi& x, const std::vector<uint16_t>& table, bool first) {
    const uint32_t n = x.n;
    if (first) {
      ASSERT_TRUE(reach.allocate(n));
    }
    reach.follow(table, x.toporder);
    for (uint16_t op = 0; op < n; ++op) {
      std::vector<bool> expected(nbrws, false), seen(n, false);
      std::vector<uint16_t> walk(1, op);
      while (!walk.empty()) {
        const uint16_t v = walk.back();
        walk.pop_back();
        for (uint16_t e = 0; e < succlist[v].count; ++e) {
          const uint16_t s = succlist[v].numbers[e];
          if (s >= n || seen[s])
            continue;
          seen[s] = true;
          walk.push_back(s);
          if (table[s] < nbrws)
            expected[table[s]] = true;
        }
      }
      for (uint16_t ws = 0; ws < nbrws; ++ws)
        ASSERT_EQ(reach.precedes(op, ws), expected[ws]) << "op " << op << " station " << ws;
    }
  });
}

// Whatever is fixed, latest bounds that hold meet every distance of the
// line, raised for the Fix operations, and keep the fixed stations.
TEST(TavuBounds, LatestBoundsMeetEveryDistanceWhateverIsFixed)
{
  int held = 0;
  withfixedtables([&](tavuindi& x, const std::vector<uint16_t>& table, bool) {
    const uint32_t n = x.n;
    for (int draw = 0; draw < 3; ++draw) {
      x.fixedstation = table;
      std::vector<uint16_t> bounds;
      if (!boundsof(x, bounds))
        continue;
      ++held;
      for (uint32_t a = 0; a < n; ++a) {
        if (table[a] < nbrws) {
          ASSERT_EQ(bounds[a], table[a]) << "op " << a;
        }
        for (uint32_t b = 0; b < n; ++b) {
          if (forwarddistance.at(b, a) != 0) {
            ASSERT_GE(bounds[a] + 1, effectivedistance(b, a) + bounds[b]) << b << " -> " << a;
          }
        }
      }
    }
  });
  EXPECT_GT(held, 30);
}

// The kept lists of the distances hold every distance, on the seeded
// lines of the property tests and on a line of 1000 operations with
// precedences among neighbouring stations.
TEST(TavuBounds, TheKeptDistancesHoldEveryDistance)
{
  for (uint32_t seed = 1; seed <= 31; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    tavufixture f(1, 4);
    ASSERT_EQ(f.load(seededline(seed, 31)), -1) << everything(f.host);
    ASSERT_TRUE(forwarddistance.haskept());
    EXPECT_EQ(keptlistsbreach(f.member(0).n), "");
  }
}

// Six operations on four stations: Red must precede Blue and their values
// clash (distance 2), P is fixed to station 1 and Q must precede it, Q may
// only go to station 0, and D1 -> D2 is a drift chain, D2 before Blue.
//
//   start at W - 1 = 3 (P at 1, Q lowered to 0):  3 3 1 0 3 3
//   drift chain on consecutive stations:         D1 2, D2 3
//   distance Red -> Blue of 2:                   Red 2
//   Red shares the drift head's bound on a one-operator station: it goes
//   before the chain:                            Red 1
TEST(TavuBounds, DistancesAFixedOperationAndADriftChain)
{
  tavufixture f;
  testline line;
  line.addop("Red", 3).attributes[0] = "red";
  line.addop("Blue", 3).attributes[0] = "blue";
  line.addop("P", 3);
  line.addop("Q", 3).zone = 1;
  line.addop("D_DRIFT#1of2", 3);
  line.addop("D_DRIFT#2of2", 3);
  line.before(0, 1).before(3, 2).before(5, 1);
  for (int s = 0; s < 4; ++s)
    line.addstation(5, 6);
  line.zones = {"{}", "(0:0)"};
  line.placed = {{2, 1}};
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  ASSERT_EQ(forwarddistance.at(0, 1), 2);
  ASSERT_EQ(opfixedws[2], 1);
  ASSERT_EQ(opdriftnext[4], 5);

  tavuindi& x = f.member(0);
  std::vector<uint16_t> bounds;
  ASSERT_TRUE(boundsof(x, bounds));
  EXPECT_EQ(bounds, (std::vector<uint16_t>{1, 3, 1, 0, 2, 3}));
  // An earliest station above a bound fails the bounds.
  const std::vector<uint16_t> lower = {2, 0, 0, 0, 0, 0};
  EXPECT_FALSE(boundsof(x, bounds, lower.data()));
}

TEST(TavuBounds, AFixOperationSharesNoBoundWithAnother)
{
  tavufixture f;
  testline line;
  line.addop("Fix", 3).fixed = 1;
  line.addop("Free", 3);
  line.addop("Last", 3);
  line.before(0, 2).before(1, 2);
  for (int s = 0; s < 3; ++s)
    line.addstation(3, 4);
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  // All three start at station 2. A drawn bit decides whether Fix gives
  // way (1 2 2) or the others do, Last then pushing Fix down by its
  // distance of 2 (0 1 1); either way Fix shares its bound with no one.
  tavuindi& x = f.member(0);
  std::vector<uint16_t> bounds;
  int fixgaveway = 0;
  for (int draw = 0; draw < 40; ++draw) {
    ASSERT_TRUE(boundsof(x, bounds));
    const bool gaveway = bounds == std::vector<uint16_t>{1, 2, 2};
    EXPECT_TRUE(gaveway || bounds == (std::vector<uint16_t>{0, 1, 1}));
    fixgaveway += gaveway ? 1 : 0;
  }
  EXPECT_GT(fixgaveway, 0);
  EXPECT_LT(fixgaveway, 40);
}

TEST(TavuPlacement, AsManyStationsAsOperationsTakeOneEach)
{
  for (bool chain : {false, true}) {
    SCOPED_TRACE(chain ? "a chain" : "no precedence");
    tavufixture f;
    testline line;
    for (int o = 0; o < 5; ++o) {
      line.addop("Op" + std::to_string(o), 2 + o);
      if (chain && o > 0)
        line.before(o - 1, o);
    }
    // Six stations for five operations: the set-up keeps five.
    for (int s = 0; s < 6; ++s)
      line.addstation(4, 9);
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    ASSERT_EQ(nbrws, 5);
    ASSERT_EQ(f.build(), 3) << everything(f.host);
    const linerules rules(line);
    for (uint32_t i = 0; i < f.pop->P; ++i) {
      const tavuindi& x = f.member(i);
      ASSERT_EQ(x.k, 5) << "member " << i;
      for (uint16_t p = 0; p < x.k; ++p)
        EXPECT_EQ(x.groupat(p).count, 1) << "member " << i;
      EXPECT_EQ(rules.check(stationsof(x)), "") << "member " << i;
    }
  }
}

TEST(TavuPlacement, FixedOperationsFixOperationsAndDriftChains)
{
  struct {
    const char* name;
    testline line;
  } cases[3];
  // An operation fixed to station 2 of four.
  cases[0].name = "fixed station";
  for (int o = 0; o < 7; ++o)
    cases[0].line.addop("Op" + std::to_string(o), 2 + o % 3);
  cases[0].line.before(0, 3).before(3, 6);
  cases[0].line.placed = {{3, 2}};
  // Three Fix operations, each alone on its station.
  cases[1].name = "Fix operations";
  for (int o = 0; o < 8; ++o)
    cases[1].line.addop("Op" + std::to_string(o), 2 + o % 4).fixed = o % 3 == 0 ? 1 : 0;
  cases[1].line.before(0, 1).before(1, 5);
  // A drift chain of three on consecutive stations.
  cases[2].name = "drift chain";
  for (int o = 0; o < 4; ++o)
    cases[2].line.addop("Op" + std::to_string(o), 3);
  for (int m = 1; m <= 3; ++m)
    cases[2].line.addop("Walk_DRIFT#" + std::to_string(m) + "of3", 2);
  cases[2].line.before(0, 4).before(5, 3);
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int s = 0; s < 5; ++s)
      c.line.addstation(5, 7);
    c.line.info = "Seed\t11\nPreferredCT\t5\nAverageOptimization\t0\n";
    tavufixture f;
    ASSERT_EQ(f.load(c.line), -1) << everything(f.host);
    ASSERT_EQ(f.build(), 3) << everything(f.host);
    expectvalidmembers(f, linerules(c.line));
  }
}

TEST(TavuPlacement, ALineNoDecodeCanPlaceFailsInBoundedTime)
{
  // A robot operation on a line of manual stations, or an operation fixed
  // to a station its zone leaves out: no placement exists.
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant == 0 ? "kind" : "zone");
    testline line;
    for (int o = 0; o < 6; ++o)
      line.addop("Op" + std::to_string(o), 3);
    if (variant == 0) {
      line.ops[4].type = "R";
    } else {
      line.zones = {"{}", "(0:1)"};
      line.ops[4].zone = 1;
      line.placed = {{4, 3}};
    }
    for (int s = 0; s < 4; ++s)
      line.addstation(5, 6);
    tavufixture f(1, 6);
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(f.build(), 255);
    tavuindi& x = f.member(0);
    EXPECT_FALSE(x.initialize(-1));
    EXPECT_EQ(x.k, 0);
    EXPECT_EQ(x.attributesearch(), nullptr);
    // Every member failed once and was not retried without end.
    const std::string log = f.host.logtext();
    size_t failures = 0;
    for (size_t at = log.find("failed to initialize"); at != std::string::npos;
         at = log.find("failed to initialize", at + 1))
      ++failures;
    EXPECT_EQ(failures, f.pop->P);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  }
}

TEST(TavuAttributeSearch, ALevelWithMoreMasksThanStationsLeftFails)
{
  // Six operations, each naming one value of one of three groups: six
  // distinct masks that none makes redundant, all of them candidates of
  // the last station's level. Three stations cannot take six candidates;
  // six can.
  for (int stations : {3, 6}) {
    SCOPED_TRACE(std::to_string(stations) + " stations");
    testline line;
    const char* values[3][2] = {{"red", "blue"}, {"big", "small"}, {"round", "square"}};
    for (int g = 0; g < 3; ++g)
      for (int v = 0; v < 2; ++v)
        line.addop(values[g][v], 2).attributes[g] = values[g][v];
    for (int s = 0; s < stations; ++s)
      line.addstation(4, 6);
    tavufixture f;
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    tavuindi& x = f.member(0);
    const uint16_t* bounds = x.attributesearch();
    EXPECT_EQ(bounds != nullptr, stations == 6);
    EXPECT_EQ(x.fallbackvalid, bounds != nullptr ? 1 : 0);
  }
}

// Every decode of lines that have a solution: valid by the line's own
// rules whenever it places every operation, and so is the search's tested
// fallback; most decodes are complete.
TEST(TavuPlacement, EveryCompleteDecodeOfRandomLinesIsValid)
{
  int complete = 0, decodes = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string line = solvableline(seed);
    tavufixture f(1, 4);
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    const linerules rules(line);
    tavuindi& x = f.member(0);
    for (int d = 0; d < 15; ++d, ++decodes) {
      x.reinsert();
      const std::vector<int> station = stationsof(x);
      if (x.phantom().count != 0)
        continue;
      ++complete;
      EXPECT_EQ(rules.check(station), "") << "decode " << d << "\n" << line;
      EXPECT_FALSE(rules.fixshared(station)) << "decode " << d;
      if (x.attributesearch() != nullptr) {
        std::vector<int> fallback(rules.n);
        for (int o = 0; o < rules.n; ++o)
          fallback[o] = x.orderarrays->savedstations[o];
        EXPECT_EQ(rules.check(fallback), "") << "fallback of decode " << d;
      }
    }
  }
  EXPECT_GT(complete * 2, decodes) << complete << " of " << decodes << " decodes complete";
}

// Lines of 1000 operations on 200 stations with kinds and zones: one of
// three variants whose start places from its latest bounds alone, and one
// of one variant whose start walks the stations (every pick shuffles the
// ready operations and tests them against its station). Every complete
// decode and every member the start builds is a solution of the line by
// its own rules, and the local improvement of a member keeps it one and
// costs no more.
TEST(TavuPlacement, DecodesAndImprovementsOfAThousandOperationLineAreValid)
{
  const struct {
    const char* name;
    std::string text;
    size_t variants;
  } lines[] = {
      {"three variants", productlinetext(1, 1000, 200, scaledlineshape(1)), 3},
      {"walked", productlinetext(2, 1000, 200), 1},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(c.name);
    tavufixture f(1, 4);
    ASSERT_EQ(f.load(c.text), -1) << everything(f.host);
    productline line;
    std::string error;
    ASSERT_TRUE(readproductline(c.text, line, error)) << error;
    ASSERT_EQ(line.percents.size(), c.variants);
    ASSERT_TRUE(line.costable());
    const linerules rules(c.text);
    threaddatascope scope(f.pop->masterrecord);
    tavuindi& x = f.member(0);
    for (int d = 0; d < 4; ++d) {
      SCOPED_TRACE("decode " + std::to_string(d));
      x.reinsert();
      if (x.phantom().count == 0) {
        const std::vector<int> station = stationsof(x);
        EXPECT_EQ(rules.check(station), "");
        EXPECT_FALSE(rules.fixshared(station));
      }
      ASSERT_TRUE(x.initialize(-1));
      ASSERT_EQ(x.phantom().count, 0u);
      EXPECT_EQ(checkproduct(line, x), "");
      const double before = productcost(line, rowstations(x));
      x.Localimprovement(1);
      EXPECT_EQ(checkproduct(line, x), "");
      EXPECT_LE(productcost(line, rowstations(x)), before + tavutolerance);
    }
  }
}
