// The product cost, its stop test, its summary line, the samples of the
// progress charts and the user menu.
#include <cmath>

#include "engine/api/channels.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "tests/engine/product/tavutesting.h"

namespace {

constexpr uint16_t unplaced = 0xFFFF;

// Three stations of cycle time 10 and peak limit 12 and five operations of
// 30 in all, so every ideal time is the cycle time (1000 in hundredths):
// F (10, Fix, as long as the line's cycle), a 4, b 6, c 5, d 5.
testline threestations(const std::string& info)
{
  testline line;
  line.info = "Seed\t11\nPreferredCT\t10\n" + info;
  line.addop("F", 10).fixed = 1;
  line.addop("a", 4);
  line.addop("b", 6);
  line.addop("c", 5);
  line.addop("d", 5);
  for (int s = 0; s < 3; ++s)
    line.addstation(10, 12);
  return line;
}

// Puts the operations on the given stations (`unplaced`: none) through the
// decoder's commit of a given assignment.
void assign(tavuindi& x, const std::vector<uint16_t>& stations)
{
  std::vector<uint16_t> order(stations.size());
  for (size_t o = 0; o < order.size(); ++o)
    order[o] = static_cast<uint16_t>(o);
  x.placeoperations(order.data(), stations.data(), false, nullptr);
}

} // namespace

// By hand, with I = C = 1000 and K = 1200 on every station:
//   balanced   1000 1000 1000                  T 0     P 0
//   peak over  1000 1500  500                  T 0.5   P (300/1200)^2, one over
//   missing    1000 2000   -                   T 1 + 1000, P (800/1200)^2, one over
//   Fix shares 1400  600 1000 (F with a)       T 0.32  P (200/1200)^2, one over
//   unplaced   1000 1000  500 (d on none)      T 0.25  P 0
// cost = (1 - w) T + w P + w T (stations over) / 3.
TEST(TavuCost, HandComputedTableOnThreeStations)
{
  struct row {
    const char* name;
    std::vector<uint16_t> stations;
    double balance, peak;
    double cost[3]; // w = 0, 0.3, 1
    int8_t infeasible;
  };
  const row rows[] = {
      {"balanced", {0, 1, 1, 2, 2}, 0.0, 0.0, {0.0, 0.0, 0.0}, 0},
      {"peak over", {0, 1, 1, 1, 2}, 0.5, 0.0625, {0.5, 0.41875, 0.0625 + 0.5 / 3}, 0},
      {"station missing",
       {0, 1, 1, 1, 1},
       1001.0,
       4.0 / 9,
       {1001.0, 0.7 * 1001 + 0.3 * 4 / 9 + 0.1 * 1001, 4.0 / 9 + 1001.0 / 3},
       0},
      {"Fix shares",
       {0, 0, 1, 2, 2},
       0.32,
       1.0 / 36,
       {0.32, 0.7 * 0.32 + 0.3 / 36 + 0.1 * 0.32, 1.0 / 36 + 0.32 / 3},
       1},
      {"unplaced", {0, 1, 1, 2, unplaced}, 0.25, 0.0, {0.25, 0.175, 0.0}, 1},
  };
  const char* weights[3] = {"0", "30", "100"};
  for (int w = 0; w < 3; ++w) {
    tavufixture f;
    ASSERT_EQ(f.load(threestations(std::string("AverageOptimization\t") + weights[w] + "\n")), -1)
        << everything(f.host);
    tavuindi& x = f.member(0);
    for (const row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + ", weight " + weights[w] + " %");
      assign(x, r.stations);
      const tavufitness& score = *static_cast<tavufitness*>(x.getfitness());
      EXPECT_NEAR(score.value, r.cost[w], 1e-9);
      EXPECT_NEAR(score.balancecost, r.balance, 1e-9);
      EXPECT_NEAR(score.peakcost, r.peak, 1e-9);
      EXPECT_EQ(score.infeasible, r.infeasible);
    }
  }
}

TEST(TavuCost, OvershootsAndTheSummaryLine)
{
  for (bool weighted : {false, true}) {
    SCOPED_TRACE(weighted ? "weight 0.3" : "weight 0");
    tavufixture f;
    ASSERT_EQ(f.load(threestations(weighted ? "AverageOptimization\t30\n" : "AverageOptimization\t0\n")), -1);
    tavuindi& x = f.member(0);
    assign(x, {0, 1, 1, 1, 2});
    x.getfitness();
    EXPECT_NEAR(x.cost().idealovershoot, 50.0, 1e-9);
    EXPECT_NEAR(x.cost().limitovershoot, 50.0, 1e-9);
    f.host.clear();
    x.printsummary(1);
    assign(x, {0, 1, 1, 2, 2});
    x.getfitness();
    x.printsummary(0);
    const std::vector<recordinghost::logline> log = f.host.log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].style, stylebold);
    EXPECT_EQ(log[0].text, weighted ? "0.418750 (0.500000,0.062500)" : "0.500000");
    EXPECT_EQ(log[1].style, stylered);
    EXPECT_EQ(log[1].text, " (u:+50.0 i:50.0)");
    EXPECT_EQ(log[2].style, 0u);
    EXPECT_EQ(log[3].style, 0u);
    EXPECT_EQ(log[3].text, " (u:+0.0, i:0.0)");
  }
}

// Two stations of two operators each (PERT mode) and cycle time 10:
// A = {3, 3} runs in parallel, 2 x 300 = 600; B = {6, 2} waits for the 6,
// 2 x 600 = 1200, though its work is 800. The ideal times share the work
// of 1400 (700 each). A below its ideal time costs nothing; B above its
// cycle time (1000) counts twice: 2 (500 / 700)^2.
TEST(TavuCost, PertModeCountsOnlyStationsAboveTheirIdealTimesTwiceAboveTheCycle)
{
  testline line;
  line.info = "Seed\t11\nPreferredCT\t10\nAverageOptimization\t0\n";
  line.addop("x", 3);
  line.addop("y", 3);
  line.addop("v", 6);
  line.addop("z", 2);
  line.addstation(10, 20, 2);
  line.addstation(10, 20, 2);
  tavufixture f;
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  ASSERT_EQ(pertengaged, 1);
  tavuindi& x = f.member(0);
  assign(x, {0, 0, 1, 1});
  x.getfitness();
  EXPECT_NEAR(x.cost().value, 2.0 * (500.0 / 700) * (500.0 / 700), 1e-9);
  EXPECT_NEAR(x.meanratio, 1800.0 / 1400.0, 1e-9);
}

TEST(TavuStop, StopConditionTable)
{
  // Four operations (10, 4, 7, 9) on three stations of ideal time 1000;
  // the cycle time is 1100 where said, else 1000.
  struct row {
    const char* name;
    const char* fit;
    bool onfeasible;
    int cycle;
    bool fix;
    std::vector<uint16_t> stations;
    bool stops;
  };
  const row rows[] = {
      {"all at their ideal times", "0", false, 10, false, {0, 1, 1, 2}, false},
      {"110 % within 10 %", "10", false, 10, false, {0, 1, 1, 2}, true},
      {"110 % beyond 9.9 %", "9.9", false, 10, false, {0, 1, 1, 2}, false},
      {"within the cycle, stop on feasible", "0", true, 11, false, {0, 1, 1, 2}, true},
      {"within the cycle, no stop on feasible", "0", false, 11, false, {0, 1, 1, 2}, false},
      {"an operation unplaced", "100", true, 11, false, {0, 1, 1, unplaced}, false},
      {"fewer stations than the line's", "1000", true, 30, false, {0, 0, 0, 0}, false},
      {"a Fix operation shares its station", "100", true, 20, true, {0, 0, 1, 2}, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    testline line;
    line.info = std::string("Seed\t11\nPreferredCT\t10\nAverageOptimization\t0\nMaxFitPercentage\t") + r.fit +
                "\nStopWhenAllFits\t" + (r.onfeasible ? "1" : "0") + "\n";
    line.addop("t10", 10).fixed = r.fix ? 1 : 0;
    line.addop("t4", 4);
    line.addop("t7", 7);
    line.addop("t9", 9);
    for (int s = 0; s < 3; ++s)
      line.addstation(r.cycle, 40);
    tavufixture f;
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    tavuindi& x = f.member(0);
    assign(x, r.stations);
    EXPECT_EQ(x.stopcondition(), r.stops);
  }
  // The balanced assignment stops at once when it meets its ideal times.
  testline line = threestations("AverageOptimization\t0\n");
  tavufixture f;
  ASSERT_EQ(f.load(line), -1);
  assign(f.member(0), {0, 1, 1, 2, 2});
  EXPECT_TRUE(f.member(0).stopcondition());
}

TEST(TavuStatus, ProgressSamplesOfCostPopulationAndLead)
{
  tavufixture f;
  ASSERT_EQ(f.load(threestations("AverageOptimization\t0\n")), -1);
  const int32_t built = f.build();
  ASSERT_TRUE(built == 3 || built == reasonstopcondition) << everything(f.host);
  tavuindi& x = f.member(0);
  // Station times 1000, 1500, 500 against cycle times of 1000.
  assign(x, {0, 1, 1, 1, 2});
  x.getfitness();
  double best = 1e300, worst = -1e300, sum = 0.0;
  for (uint32_t i = 0; i < f.pop->P; ++i) {
    const double c = f.member(i).cost().value;
    best = std::min(best, c);
    worst = std::max(worst, c);
    sum += c;
  }
  f.host.clear();
  x.showstatus(0);
  EXPECT_EQ(f.host.graphrequests(), 1);
  EXPECT_EQ(f.host.statuses().size(), 1u);
  const auto& s = x.statussamples;
  EXPECT_EQ(x.statussampled[chartcost], 1);
  EXPECT_FLOAT_EQ(s[chartcost][0], 0.5f);
  EXPECT_EQ(x.statussampled[chartpopulation], 1);
  EXPECT_FLOAT_EQ(s[chartpopulation][0], static_cast<float>(best));
  EXPECT_FLOAT_EQ(s[chartpopulation][1], static_cast<float>(sum / f.pop->P));
  EXPECT_FLOAT_EQ(s[chartpopulation][2], static_cast<float>(worst));
  // One variant: no balance and spread charts.
  EXPECT_EQ(x.statussampled[chartbalance], 0);
  EXPECT_EQ(x.statussampled[chartspread], 0);
  EXPECT_FLOAT_EQ(s[chartlead][0], 150.0f);
  EXPECT_FLOAT_EQ(s[chartlead][1], static_cast<float>(100.0 * (1.0 + 1.5 + 1.0) / 3));
  EXPECT_FLOAT_EQ(s[chartlead][2], 50.0f);
}

// Without a station to compare, the lead chart gets no sample: its
// extremes would be the starting -1e30 and 1e30, widening its scales for
// the rest of the run.
TEST(TavuStatus, NoLeadSampleWithoutAStationToCount)
{
  tavufixture f;
  ASSERT_EQ(f.load(threestations("AverageOptimization\t0\n")), -1);
  const int32_t built = f.build();
  ASSERT_TRUE(built == 3 || built == reasonstopcondition) << everything(f.host);
  tavuindi& x = f.member(0);
  x.clearindi();
  x.progresssamples();
  EXPECT_EQ(x.statussampled[chartcost], 1);
  EXPECT_EQ(x.statussampled[chartlead], 0);
}

TEST(TavuUserMenu, AWeightTypedInWaitsForTheNextSetUp)
{
  tavufixture f;
  const testline line = threestations("AverageOptimization\t20\n");
  ASSERT_EQ(f.load(line), -1);
  ASSERT_DOUBLE_EQ(peaktimeweight, 0.2);
  // Manual assign, an empty answer, the weight to keep, then Quit.
  f.host.answermenu({0, 1, 1, 2});
  f.host.answertext({"", "0.4"});
  f.host.clear();
  EXPECT_EQ(f.member(0).calluserfunc(), 0);
  const auto menus = f.host.menus();
  ASSERT_EQ(menus.size(), 4u);
  EXPECT_EQ(menus[0], (std::vector<std::string>{"Kestrava", "User Menu", "Manual assign", "Peak-time Weight", "Quit"}));
  EXPECT_EQ(f.host.prompts(), (std::vector<std::string>(2, "Peak-time weight [0..1]:")));
  const std::vector<recordinghost::logline> log = f.host.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, "Peak-time weight set to 0.400000.\n");
  EXPECT_EQ(log[0].style, 0x7F007Fu);
  // The run goes on with its own weight; the next set-up takes the user's.
  EXPECT_DOUBLE_EQ(peaktimeweight, 0.2);
  EXPECT_EQ(peakweightbyuser.load(), 1);
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  EXPECT_DOUBLE_EQ(peaktimeweight, 0.4);
}

// A weight that is not wholly a number from 0 to 1 is refused where it is
// typed, named as typed, and the weight set before (the user's, or none)
// stays: the next set-up still balances the line instead of failing on the
// typed value, or taking a part of it, or 0 for a number out of range.
TEST(TavuUserMenu, AWeightOutsideZeroToOneIsRefusedAsTyped)
{
  const char* const cases[] = {"1.5",  "-0.05", "1e9", "inf", "nan", "1e400", "-1e400", "1e309", "1000e99999",
                               "1,5",  "0,5",   "abc", "0.5x", "1.0000001", " ", "+-0.5", "0..5"};
  for (bool userset : {false, true}) {
    for (const char* typed : cases) {
      const std::string message =
          "The peak-time weight " + std::string(typed) + " is not a number from 0 to 1: the weight stays as it was.";
      SCOPED_TRACE(std::string(typed) + (userset ? " after 0.3" : " without a weight"));
      tavufixture f;
      const testline line = threestations("AverageOptimization\t20\n");
      ASSERT_EQ(f.load(line), -1);
      if (userset) {
        f.host.answermenu({1, 1, 2});
        f.host.answertext({"0.3", typed});
      } else {
        f.host.answermenu({1, 2});
        f.host.answertext({typed});
      }
      f.host.clear();
      EXPECT_EQ(f.member(0).calluserfunc(), 0);
      EXPECT_EQ(f.host.messages(), (std::vector<std::string>{message}));
      EXPECT_EQ(f.host.log().size(), userset ? 1u : 0u);
      EXPECT_EQ(peakweightbyuser.load(), userset ? 1 : 0);
      ASSERT_EQ(f.load(line), -1) << everything(f.host);
      EXPECT_DOUBLE_EQ(peaktimeweight, userset ? 0.3 : 0.2);
    }
  }
}

// Blanks around the number, a plus sign and the ends of the range are
// taken; so is a number too small for a double, as 0, and a negative zero
// is 0, shown without its sign.
TEST(TavuUserMenu, AWholeNumberFromZeroToOneIsTaken)
{
  const struct {
    const char* typed;
    double weight;
    const char* logged;
  } cases[] = {{" 0.45 ", 0.45, "0.450000"}, {"+0.25", 0.25, "0.250000"}, {"0", 0.0, "0.000000"},
               {"1", 1.0, "1.000000"},       {"5e-1", 0.5, "0.500000"},   {"\t.75", 0.75, "0.750000"},
               {"1e-400", 0.0, "0.000000"},  {"-1e-400", 0.0, "0.000000"}, {"0.00001e-99999", 0.0, "0.000000"},
               {"-0", 0.0, "0.000000"},      {"-0.0e5", 0.0, "0.000000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    tavufixture f;
    const testline line = threestations("AverageOptimization\t20\n");
    ASSERT_EQ(f.load(line), -1);
    f.host.answermenu({1, 2});
    f.host.answertext({c.typed});
    f.host.clear();
    EXPECT_EQ(f.member(0).calluserfunc(), 0);
    EXPECT_TRUE(f.host.messages().empty());
    const std::vector<recordinghost::logline> log = f.host.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Peak-time weight set to " + std::string(c.logged) + ".\n");
    EXPECT_EQ(peakweightbyuser.load(), 1);
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    EXPECT_DOUBLE_EQ(peaktimeweight, c.weight);
    EXPECT_FALSE(std::signbit(peaktimeweight));
  }
}

namespace {

// The line of the base/optional menu: four base operations of 10 (0 to 3)
// and four optional ones of 30 (4 to 7) on four stations of cycle time 40
// and peak limit 60, each with `operators` operators.
testline basework(uint8_t operators, const std::string& weight)
{
  testline line;
  line.info = "Seed\t11\nPreferredCT\t40\nAverageOptimization\t" + weight + "\n";
  for (int o = 0; o < 8; ++o)
    line.addop("Op" + std::to_string(o), o < 4 ? 10 : 30).code = o < 4 ? "BASEWORK" : "OPTIONWORK";
  for (int s = 0; s < 4; ++s)
    line.addstation(40, 60, operators);
  return line;
}

// The cost of an assignment of the line above (one operator a station)
// worked out from the line alone: the stations keep the share of the work
// of the mode, every station holds its kept work only.
double keptworkcost(const testline& line, int8_t mode, const std::vector<uint16_t>& stations, double w)
{
  const auto kept = [&](const testline::op& o) { return (o.code == "BASEWORK") == (mode > 0); };
  double all = 0.0, keptwork = 0.0;
  for (const testline::op& o : line.ops) {
    all += o.time;
    keptwork += kept(o) ? o.time : 0.0;
  }
  const double share = keptwork / all;
  std::vector<double> times(line.stations.size(), 0.0);
  for (size_t o = 0; o < stations.size(); ++o)
    if (kept(line.ops[o]))
      times[stations[o]] += 100.0 * line.ops[o].time;
  double T = 0.0, P = 0.0;
  int over = 0;
  for (size_t s = 0; s < times.size(); ++s) {
    const double ideal = 100.0 * line.stations[s].cycle * share;
    const double peak = 100.0 * line.stations[s].peak * share;
    T += (times[s] - ideal) / ideal * ((times[s] - ideal) / ideal);
    if (times[s] > peak) {
      P += (times[s] - peak) / peak * ((times[s] - peak) / peak);
      ++over;
    }
  }
  return T * (1 - w) + P * w + (w > 0 ? w * T * over / static_cast<double>(times.size()) : 0.0);
}

} // namespace

// "Base work only" and "Optional work only" cost the kept work alone: the
// other work's operations take no time on their stations.
TEST(TavuWorkMode, TheStationsTimeTheKeptWorkOnly)
{
  struct row {
    const char* name;
    int32_t item; // of the base/optional menu
    int8_t mode;
    std::vector<uint16_t> stations;
  };
  const row rows[] = {
      {"base work, one base operation a station", 1, 1, {0, 1, 2, 3, 0, 1, 2, 3}},
      {"base work, two on the first station", 1, 1, {0, 0, 2, 3, 1, 1, 2, 3}},
      {"optional work, one optional operation a station", 2, -1, {0, 0, 0, 0, 0, 1, 2, 3}},
      {"optional work, two on the last station", 2, -1, {0, 1, 2, 3, 0, 1, 3, 3}},
  };
  for (const char* weight : {"0", "30"}) {
    for (const row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + ", weight " + weight + " %");
      const testline line = basework(1, weight);
      tavufixture f;
      f.host.answermenu({r.item});
      ASSERT_EQ(f.load(line), -1) << everything(f.host);
      ASSERT_EQ(workmode, r.mode);
      tavuindi& x = f.member(0);
      assign(x, r.stations);
      const tavufitness& score = *static_cast<tavufitness*>(x.getfitness());
      EXPECT_NEAR(score.value, keptworkcost(line, r.mode, r.stations, std::atof(weight) * 0.01), 1e-9);
    }
  }
}

// With base work only, each station holds one base operation at cost 0,
// and the run is done as soon as it has such a solution.
TEST(TavuWorkMode, BaseWorkOnlyIsDoneWithOneBaseOperationAStation)
{
  const testline line = basework(1, "0");
  tavufixture f(1, 4);
  f.host.answermenu({1});
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  EXPECT_EQ(f.build(), reasonstopcondition) << everything(f.host);
  const std::vector<int> stations = stationsof(f.best());
  std::vector<int> base(4, 0);
  for (int o = 0; o < 4; ++o)
    ++base[static_cast<size_t>(stations[o])];
  EXPECT_EQ(base, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_NEAR(f.best().cost().value, 0.0, 1e-12);
}

// In PERT mode the other work takes no time either: a station of two
// operators holding only optional work is timed at 0; one holding base
// operations of 10 works them side by side, 2 x 1000.
TEST(TavuWorkMode, PertStationsTimeTheKeptWorkOnly)
{
  const testline line = basework(2, "0");
  tavufixture f;
  f.host.answermenu({1});
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  ASSERT_EQ(pertengaged, 1);
  tavuindi& x = f.member(0);
  //            base 0  1  2  3  optional 4  5  6  7
  assign(x, {0, 2, 2, 3, 0, 1, 1, 3});
  const double expected[4] = {2000.0, 0.0, 2000.0, 2000.0};
  for (uint16_t p = 0; p < x.k; ++p) {
    tavuinfo& info = *x.stationinfo(x.grouplist[p].number);
    ASSERT_LT(info.stationnumber, 4);
    EXPECT_NEAR(info.stationtime(), expected[info.stationnumber], 1e-3) << "station " << info.stationnumber;
  }
}
