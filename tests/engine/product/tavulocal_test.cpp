// The product's local improvement and the exchange test of its sliding
// search, checked against the line as read by the benchmarks' own reader
// and against enumerated exchanges.
#include <algorithm>
#include <cmath>

#include "engine/layers/multiproduct/mplbtables.h"
#include "tests/engine/product/tavutesting.h"

namespace {

// The rows of a line's OPERATION TABLE.
size_t readrows(const std::string& text)
{
  productline line;
  std::string error;
  return readproductline(text, line, error) ? line.rows.size() : 0;
}

// The line with two variants of 70 and 30 percent, each operation in
// one or both.
std::string variantline(std::string text, uint32_t seed)
{
  const size_t rows = readrows(text);
  text += "<VARIANTS TABLE>\n0\tV1\t70\t0\t0\t0\n1\tV2\t30\t0\t0\t0\n</VARIANTS TABLE>\n<OPERATION VARIANTS TABLE>\n";
  for (size_t r = 0; r < rows; ++r) {
    const uint32_t in = 1 + (r * 7 + seed) % 3; // 1: V1, 2: V2, 3: both
    text += std::to_string(r) + "\t" + std::to_string(in & 1u) + "\t" + std::to_string(in >> 1) + "\n";
  }
  return text + "</OPERATION VARIANTS TABLE>\n";
}

// The line with every station given two operators: PERT mode.
std::string pertline(std::string text)
{
  const std::string from = "\t16\t1\t*\t*\t*\t*\n";
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
    text.replace(at, from.size(), "\t16\t2\t*\t*\t*\t*\n");
  return text;
}

// The cost of the member: the line's own when the line can be costed by
// the reader, else the engine's.
double costof(const productline& line, tavuindi& x)
{
  if (line.costable())
    return productcost(line, rowstations(x));
  x.peekfitness();
  return x.cost().value;
}

} // namespace

// Random decodes of lines that have a solution, improved: the result is a
// solution of the line (every rule and, for lines the reader costs, the
// cost as the line defines it) that costs no more than the decode did.
TEST(TavuLocal, ImprovementNeverRaisesTheCostAndKeepsEveryRule)
{
  enum form { plain, variants, pert };
  for (form mode : {plain, variants, pert}) {
    SCOPED_TRACE(mode == pert ? "PERT mode" : mode == variants ? "two variants" : "one operator a station");
    int improved = 0, runs = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      const std::string text = mode == pert       ? pertline(solvableline(seed))
                               : mode == variants ? variantline(solvableline(seed), seed)
                                                  : solvableline(seed);
      tavufixture f(1, 4);
      ASSERT_EQ(f.load(text), -1) << everything(f.host);
      ASSERT_EQ(pertengaged != 0, mode == pert);
      productline line;
      std::string error;
      ASSERT_TRUE(readproductline(text, line, error)) << error;
      ASSERT_EQ(line.costable(), mode != pert);
      ASSERT_EQ(line.percents.size(), mode == variants ? 2u : 1u);
      threaddatascope scope(f.pop->masterrecord);
      tavuindi& x = f.member(0);
      for (int d = 0; d < 6; ++d) {
        x.reinsert();
        if (x.phantom().count != 0 || x.k != nbrws)
          continue;
        const double before = costof(line, x);
        const std::vector<int> decoded = rowstations(x);
        x.Localimprovement(1);
        ++runs;
        EXPECT_EQ(checkproduct(line, x), "") << "decode " << d << "\n" << text;
        const double after = costof(line, x);
        EXPECT_LE(after, before + tavutolerance) << "decode " << d << "\n" << text;
        improved += rowstations(x) != decoded && after < before ? 1 : 0;
      }
    }
    // The search does move operations.
    EXPECT_GT(runs, 60);
    EXPECT_GT(improved * 4, runs) << improved << " of " << runs << " improved";
  }
}

namespace {

// Two stations, station 0 the current one (A), station 1 the source S
// holding R; A's operations all come to A's side of the line first.
struct exchangecase {
  const char* name;
  std::vector<int> atimes;  ///< operations 0.. on A
  std::vector<int> stimes;  ///< then the operations of S, R the first
  std::vector<std::pair<int, int>> precedences; ///< (predecessor, operation)
  uint8_t operators = 1;    ///< per station; 2 is PERT mode
  int fix = -1;             ///< an operation marked Fix
  int placed = -1;          ///< an operation the line fixes to its station
  const char* variants = ""; ///< the line's variant tables, none: one variant
};

// Two variants of 60 and 40 %; of the six operations the fourth is built
// in the first variant only, the last in the second only.
const char* twovariants = "<VARIANTS TABLE>\n0\tV1\t60\t0\t0\t0\n1\tV2\t40\t0\t0\t0\n</VARIANTS TABLE>\n"
                          "<OPERATION VARIANTS TABLE>\n0\t1\t1\n1\t1\t1\n2\t1\t1\n3\t1\t0\n4\t1\t1\n5\t0\t1\n"
                          "</OPERATION VARIANTS TABLE>\n";

// The assignment of every operation: A's on 0, S's on 1, R moved to A and
// `sent` to S.
std::vector<int> exchanged(const exchangecase& c, int R, const std::vector<int>& sent)
{
  const int na = static_cast<int>(c.atimes.size());
  std::vector<int> station(c.atimes.size() + c.stimes.size());
  for (int o = 0; o < static_cast<int>(station.size()); ++o)
    station[o] = o < na ? 0 : 1;
  station[R] = 0;
  for (int o : sent)
    station[o] = 1;
  return station;
}

// The member's cost with `station` put in place (`assign` through the
// decoder's commit), then the original assignment back.
double enginecost(tavuindi& x, const std::vector<int>& station, const std::vector<int>& original)
{
  auto put = [&x](const std::vector<int>& s) {
    std::vector<uint16_t> order(s.size()), stations(s.size());
    for (size_t o = 0; o < s.size(); ++o) {
      order[o] = static_cast<uint16_t>(o);
      stations[mplbdata.solverindex[o]] = static_cast<uint16_t>(s[o]);
    }
    x.placeoperations(order.data(), stations.data(), false, nullptr);
  };
  put(station);
  x.peekfitness();
  const double cost = x.cost().value;
  put(original);
  return cost;
}

} // namespace

// Every exchange of one to three of A's operations for R, enumerated and
// costed (by the line's own cost, or in PERT mode by the engine's), against
// the one `findreplacement` answers: the cheapest valid exchange when one
// costs less than the current assignment, none otherwise.
TEST(TavuLocal, FindReplacementAgreesWithEnumeration)
{
  const exchangecase cases[] = {
      // A heavy: every operation of A is longer than R.
      {"A heavier", {5, 6, 7, 8}, {3, 4}, {}},
      // A light: every operation of A is shorter than R.
      {"A lighter", {1, 2, 2}, {6, 4, 5}, {}},
      // 0 -> 1 inside A: 0 goes to S only with 1; 2 -> R: 2 stays.
      {"precedences", {5, 6, 7, 8}, {3, 4}, {{0, 1}, {2, 4}}},
      // Nothing to gain: balanced stations.
      {"balanced", {4, 4}, {4, 4}, {}},
      // PERT: only time above the ideal time costs.
      {"PERT", {5, 6, 7, 9, 4}, {3, 2, 2}, {}, 2},
      // Refused, where the same stations unmarked ("A heavier") exchange:
      // A's first operation marked Fix, R fixed to S by the line.
      {"A's first is Fix", {5, 6, 7, 8}, {3, 4}, {}, 1, 0},
      {"R fixed to S", {5, 6, 7, 8}, {3, 4}, {}, 1, -1, 4},
      // Station times are the variants' weighted mean.
      {"two variants", {5, 6, 7, 8}, {3, 4}, {}, 1, -1, -1, twovariants},
      {"two variants, A lighter", {1, 2, 2}, {6, 4, 5}, {}, 1, -1, -1, twovariants},
  };
  for (const exchangecase& c : cases) {
    SCOPED_TRACE(c.name);
    testline line;
    line.info = "Seed\t11\nPreferredCT\t40\nAverageOptimization\t0\n";
    const int na = static_cast<int>(c.atimes.size());
    for (int t : c.atimes)
      line.addop("A" + std::to_string(line.ops.size()), t);
    for (int t : c.stimes)
      line.addop("S" + std::to_string(line.ops.size()), t);
    for (auto [p, o] : c.precedences)
      line.before(p, o);
    line.extra = c.variants;
    line.addstation(12, 40, c.operators);
    line.addstation(12, 40, c.operators);
    if (c.fix >= 0)
      line.ops[c.fix].fixed = 1;
    if (c.placed >= 0)
      line.placed = {{c.placed, 1}};
    tavufixture f(1, 2);
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    ASSERT_EQ(pertengaged, c.operators > 1 ? 1 : 0);
    const linerules rules(line);
    threaddatascope scope(f.pop->masterrecord);
    tavuindi& x = f.member(0);
    x.claimthreaddata();
    const int R = na;
    const std::vector<int> original = exchanged(c, na, {});
    std::vector<int> start = original;
    start[R] = 1;
    const auto cost = [&](const std::vector<int>& s) {
      return pertengaged != 0 ? enginecost(x, s, start) : productcost(rules.line, s);
    };

    // The enumeration.
    const double now = cost(start);
    double best = now;
    for (uint32_t mask = 1; mask < (1u << na); ++mask) {
      std::vector<int> sent;
      for (int o = 0; o < na; ++o)
        if ((mask >> o & 1u) != 0)
          sent.push_back(o);
      if (sent.size() > 3)
        continue;
      const std::vector<int> s = exchanged(c, R, sent);
      if (rules.check(s).empty())
        best = std::min(best, cost(s));
    }

    // The answer, on the assignment `start`.
    enginecost(x, start, start);
    ASSERT_EQ(stationsof(x), start);
    const uint16_t ga = x.groupof[mplbdata.solverindex[0]];
    const uint16_t gs = x.groupof[mplbdata.solverindex[R]];
    exchangerequest q;
    q.incoming = mplbdata.solverindex[R];
    q.currentops = x.objects + x.groups[ga].first;
    q.currentcount = x.groups[ga].count;
    q.current = x.stationinfo(ga);
    q.source = x.stationinfo(gs);
    const uint16_t* answer = x.findreplacement(q);
    if (c.fix >= 0 || c.placed >= 0) {
      EXPECT_EQ(answer, nullptr) << "an exchange answered for a Fix or fixed operation";
      continue;
    }
    if (best >= now - 1e-9) {
      EXPECT_EQ(answer, nullptr) << "an exchange answered where none helps";
      continue;
    }
    ASSERT_NE(answer, nullptr) << "the enumeration finds " << best << " below " << now;
    std::vector<int> sent;
    for (int i = 0; i < 3 && answer[i] != 0xFFFF; ++i)
      for (int o = 0; o < na; ++o)
        if (mplbdata.solverindex[o] == answer[i])
          sent.push_back(o);
    EXPECT_EQ(answer[3], 0xFFFF);
    const std::vector<int> s = exchanged(c, R, sent);
    EXPECT_EQ(rules.check(s), "");
    EXPECT_NEAR(cost(s), best, 1e-9 * std::max(1.0, best)) << "sent " << sent.size();
  }
}

// The station order follows the station numbers, and a group carrying no
// number of the line still comes last with its operations; an operation's
// time in a variant (counted from 0) is its work there, its operators x
// its time per operator: the line's time in hundredths (a takes 4 with
// its two operators, 200 each), 0 outside the variant.
TEST(TavuLocal, StationOrderAndTimesPerVariant)
{
  tavufixture f(1, 2);
  testline line;
  line.addop("a", 4).operators = 2;
  line.addop("b", 6);
  line.addop("c", 5);
  for (int s = 0; s < 3; ++s)
    line.addstation(6, 9, 2);
  line.extra = "<VARIANTS TABLE>\n0\tV1\t60\t0\t0\t0\n1\tV2\t40\t0\t0\t0\n</VARIANTS TABLE>\n"
               "<OPERATION VARIANTS TABLE>\n0\t1\t0\n1\t1\t1\n2\t0\t1\n</OPERATION VARIANTS TABLE>\n";
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  threaddatascope scope(f.pop->masterrecord);
  tavuindi& x = f.member(0);
  x.claimthreaddata();
  const uint16_t a = mplbdata.solverindex[0], b = mplbdata.solverindex[1], c = mplbdata.solverindex[2];
  struct {
    uint16_t op;
    int32_t variant;
    float work;
  } times[] = {{a, 0, 400.0f}, {a, 1, 0.0f}, {b, 0, 600.0f}, {b, 1, 600.0f},
               {c, 0, 0.0f},   {c, 1, 500.0f}, {a, -1, 0.0f}, {b, 2, 0.0f}};
  for (const auto& t : times)
    EXPECT_FLOAT_EQ(x.opvarianttime(t.op, t.variant), t.work) << "operation " << t.op << ", variant " << t.variant;

  // c on 2, a on 0, b on 1, opened in that order.
  std::vector<uint16_t> order = {c, a, b}, stations(3);
  stations[a] = 0;
  stations[b] = 1;
  stations[c] = 2;
  ASSERT_TRUE(x.placeoperations(order.data(), stations.data(), false, nullptr));
  x.orderstations();
  EXPECT_EQ(std::vector<uint16_t>(x.stationorder, x.stationorder + 3),
            (std::vector<uint16_t>{x.groupof[a], x.groupof[b], x.groupof[c]}));
  x.stationinfo(x.groupof[a])->stationnumber = 0xFFFF;
  x.orderstations();
  EXPECT_EQ(std::vector<uint16_t>(x.stationorder, x.stationorder + 3),
            (std::vector<uint16_t>{x.groupof[b], x.groupof[c], x.groupof[a]}));
}
