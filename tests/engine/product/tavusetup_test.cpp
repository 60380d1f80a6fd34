// The product's run set-up: the tables it makes of a line, its checks,
// and the messages it gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/linetables.h"
#include "engine/product/progresscharts.h"
#include "tests/engine/layers/multiproduct/mplbtesting.h"
#include "tests/engine/product/producttesting.h"

namespace {

bool hasmessage(const recordinghost& host, const std::string& text)
{
  for (const std::string& m : host.messages())
    if (m.find(text) != std::string::npos)
      return true;
  return false;
}

// Four stations and a few operations of plain manual work.
testline plainline(int ops = 4, int stations = 4)
{
  testline line;
  for (int i = 0; i < ops; ++i)
    line.addop("Op" + std::to_string(i), 2 + i);
  for (int w = 0; w < stations; ++w)
    line.addstation(10, 12);
  return line;
}

TEST(TavuSetup, StationTimesDurationsAndTotals)
{
  productfixture f;
  testline line = plainline(3, 2);
  line.stations[1].cycle = 30;
  line.stations[1].peak = 40;
  ASSERT_EQ(f.load(line), -1) << f.host.logtext();
  EXPECT_EQ(nbrws, 2);
  EXPECT_EQ(pertengaged, 0);
  // Durations in hundredths: 2, 3 and 4 of the single variant.
  EXPECT_DOUBLE_EQ(opsortweight[0], 200.0);
  EXPECT_DOUBLE_EQ(opsortweight[2], 400.0);
  EXPECT_DOUBLE_EQ(totalduration, 900.0);
  EXPECT_DOUBLE_EQ(opoperduration[1], 300.0);
  EXPECT_DOUBLE_EQ(wscycletime[1], 3000.0);
  EXPECT_DOUBLE_EQ(wspeaklimit[1], 4000.0);
  // The ideal times share the total duration out as the cycle times do.
  EXPECT_DOUBLE_EQ(wsidealtime[0], 1000.0 * 900.0 / 4000.0);
  EXPECT_DOUBLE_EQ(wsidealtime[1], 3000.0 * 900.0 / 4000.0);
  EXPECT_TRUE(haslog(f.host, "  Op durations: 900\n"));
  EXPECT_TRUE(haslog(f.host, "  Cycle times : 4000\n"));
  EXPECT_TRUE(haslog(f.host, "  Max peaks   : 5200\n"));
  EXPECT_EQ(f.inst().groupestimate(), 2u);
  EXPECT_EQ(statusstep, 100u);
  // The operations' times in their kinds' column make the whole duration.
  EXPECT_TRUE(haslog(f.host, "Max theorical spread 900.00\n"));
  EXPECT_DOUBLE_EQ(f.inst().spreadratio, 1.0);
}

TEST(TavuSetup, ClearInstanceFreesTheSetUpsTables)
{
  productfixture f;
  testline line = plainline(3, 2);
  line.ops[0].attributes[0] = "blue";
  ASSERT_EQ(f.load(line), -1);
  ASSERT_EQ(forwarddistance.size(), 3u);
  f.inst().clearinstance();
  EXPECT_EQ(f.inst().nbrattributes, 0);
  EXPECT_EQ(f.inst().attributes[0].text, "");
  EXPECT_EQ(forwarddistance.size(), 0u);
  EXPECT_EQ(sharedvariant.size(), 0u);
  EXPECT_TRUE(lineopduration.empty());
  EXPECT_TRUE(opvariantdurations.empty());
  EXPECT_TRUE(zonewsok4op[0].empty());
  EXPECT_EQ(badtails.size(), 0u);
}

TEST(TavuSetup, MoreStationsThanOperationsAreLowered)
{
  productfixture f;
  ASSERT_EQ(f.load(plainline(10, 12)), -1);
  EXPECT_EQ(nbrws, 10);
  EXPECT_EQ(orgfile->workstations->count, 10);
  EXPECT_EQ(f.inst().groupestimate(), 10u);
  EXPECT_TRUE(haslog(f.host, "Number of workstations 12 exceeds the number of operations 10.\n"));
  EXPECT_TRUE(haslog(f.host, "Number of workstations set to 10.\n"));
  EXPECT_EQ(badtails.size(), 0u);
}

// Zoning restrictions: what each allows on a line of six stations lowered
// to four (its four operations), so a zone may name stations the line no
// longer has.
TEST(TavuSetup, ZoningTable)
{
  struct {
    const char* name;
    std::string zone;
    std::vector<uint8_t> allowed;
    const char* log;
  } cases[] = {
      {"braces", "{}", {1, 1, 1, 1}, nullptr},
      {"empty", "", {1, 1, 1, 1}, nullptr},
      {"single", "(2)", {0, 0, 1, 0}, nullptr},
      {"range", "(1:2)", {0, 1, 1, 0}, nullptr},
      {"two ranges", "(0)(2:3)", {1, 0, 1, 1}, nullptr},
      {"reversed", "(3:1)", {0, 0, 0, 1}, "Zoning (3:1)->(3) on op 0.\n"},
      {"beyond the line", "(2:5)", {0, 0, 1, 1}, nullptr},
      {"only beyond the line", "(5)", {1, 1, 1, 1}, "Invalid zoning for op 0, reset to none.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    productfixture f;
    testline line = plainline(4, 6);
    line.zones = {"{}", c.zone};
    line.ops[0].zone = 1;
    ASSERT_EQ(f.load(line), -1) << f.host.logtext();
    EXPECT_EQ(zonewsok4op[0], c.allowed);
    EXPECT_EQ(zonewsok4op[1], (std::vector<uint8_t>{1, 1, 1, 1}));
    if (c.log != nullptr) {
      EXPECT_TRUE(haslog(f.host, c.log)) << f.host.logtext();
    }
  }
}

// Attribute values named by the operations, in two groups, and what the
// stations allow of them.
TEST(TavuSetup, AttributesAndGroupMasks)
{
  productfixture f;
  testline line = plainline(4, 4);
  line.ops[0].attributes[0] = "blue";
  line.ops[1].attributes[0] = "red";
  line.ops[1].attributes[1] = "big";
  line.ops[2].attributes[1] = "small";
  line.stations[0].attributes[0] = "blue";
  line.stations[1].attributes[0] = "red";
  line.stations[1].attributes[1] = "big";
  line.stations[2].attributes[0] = "green";
  line.stations[2].attributes[1] = "small";
  ASSERT_EQ(f.load(line), -1) << f.host.logtext();
  const tavuinstance& inst = f.inst();
  ASSERT_EQ(inst.nbrattributes, 4);
  // Group, then text order; bits from 8 on.
  const char* texts[] = {"blue", "red", "big", "small"};
  const uint8_t groups[] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(inst.attributes[i].text, texts[i]);
    EXPECT_EQ(inst.attributes[i].group, groups[i]);
    EXPECT_EQ(inst.attributes[i].bit, 8u << i);
  }
  EXPECT_EQ(groupmask[0], 7u);
  EXPECT_EQ(groupmask[1], 8u | 16u);
  EXPECT_EQ(groupmask[2], 32u | 64u);
  EXPECT_EQ(groupmask[3], 0xFFFFFFFFu);
  EXPECT_TRUE(haslog(f.host, "Number of att groups specified: 2.\n"));

  // Manual work (bit 0), every other bit set but the other values of each
  // group named.
  const uint32_t all = ~7u | 1u;
  EXPECT_EQ(opattribmask[0], all & ~16u);
  EXPECT_EQ(opattribmask[1], all & ~8u & ~64u);
  EXPECT_EQ(opattribmask[2], all & ~32u);
  EXPECT_EQ(opattribmask[3], all);
  // A station allows what it names; "*" and an unknown value a whole group.
  EXPECT_EQ(wsattribmask[0], 1u | 8u | 32u | 64u);
  EXPECT_EQ(wsattribmask[1], 1u | 16u | 32u);
  EXPECT_EQ(wsattribmask[2], 1u | 8u | 16u | 64u);
  EXPECT_EQ(wsattribmask[3], 1u | 8u | 16u | 32u | 64u);
  EXPECT_TRUE(haslog(f.host, "Unknown user attribute green.\n"));
  EXPECT_FALSE(haslog(f.host, "doesn't fit"));
}

TEST(TavuSetup, KindsAndAnOperationThatFitsNowhere)
{
  productfixture f;
  testline line = plainline(3, 2);
  line.stations[1].type = "R";
  line.ops[1].type = "R";
  line.ops[0].attributes[0] = "cold";
  line.ops[2].attributes[0] = "hot";
  line.stations[0].attributes[0] = "cold";
  line.stations[1].attributes[0] = "cold";
  ASSERT_EQ(f.load(line), -1) << f.host.logtext();
  EXPECT_EQ(wsattribmask[0] & 7u, 1u);
  EXPECT_EQ(wsattribmask[1] & 7u, 2u);
  EXPECT_EQ(opattribmask[1] & 7u, 2u);
  EXPECT_FALSE(attributesmeet(wsattribmask[0] & opattribmask[1]));
  EXPECT_TRUE(attributesmeet(wsattribmask[1] & opattribmask[1]));
  // No station allows "hot".
  EXPECT_TRUE(haslog(f.host, "Operation 2 doesn't fit on any ws.\n"));
  EXPECT_FALSE(haslog(f.host, "Operation 1 doesn't fit"));
}

TEST(TavuSetup, ThirtyAttributeValuesAreTooMany)
{
  productfixture f;
  testline line = plainline(30, 2);
  for (int i = 0; i < 30; ++i)
    line.ops[static_cast<size_t>(i)].attributes[0] = "v" + std::to_string(i);
  EXPECT_EQ(f.load(line), 0);
  EXPECT_TRUE(hasmessage(f.host, "Too many different positions."));
}

// Lines the set-up refuses: each gives its message and a failed set-up.
TEST(TavuSetup, DegenerateInputsFailCleanly)
{
  struct {
    const char* name;
    void (*change)(testline&);
    const char* message;
  } cases[] = {
      {"cycle time 0", [](testline& l) { l.stations[1].cycle = 0; },
       "Workstation 1 has cycle time 0 and maximum peak time 12; both must be above 0."},
      {"peak time 0", [](testline& l) { l.stations[0].peak = 0; },
       "Workstation 0 has cycle time 10 and maximum peak time 0; both must be above 0."},
      {"no work",
       [](testline& l) {
         for (auto& o : l.ops)
           o.time = 0;
       },
       "The operations of the line take no time: there is nothing to balance."},
      {"weight above 1", [](testline& l) { l.info = "Seed\t11\nAverageOptimization\t150\n"; },
       "The peak-time weight 1.5 is outside 0 to 1: the line cannot be balanced."},
      {"weight below 0", [](testline& l) { l.info = "Seed\t11\nAverageOptimization\t-5\n"; },
       "The peak-time weight -0.05 is outside 0 to 1: the line cannot be balanced."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    productfixture f;
    testline line = plainline(3, 2);
    c.change(line);
    EXPECT_EQ(f.load(line), 0);
    EXPECT_TRUE(hasmessage(f.host, c.message)) << everything(f.host);
    EXPECT_EQ(f.inst().setupfailed, 1);
  }
}

TEST(TavuSetup, NoStationOrTooManyStationsFail)
{
  for (int32_t count : {0, 257}) {
    SCOPED_TRACE(count);
    productfixture f;
    ASSERT_TRUE(f.loadonly(plainline(3, 2).text()));
    orgfile->workstations->count = count;
    EXPECT_FALSE(f.setup());
    EXPECT_TRUE(
        hasmessage(f.host, "The line has " + std::to_string(count) + " workstations; 1 to 256 can be balanced."));
  }
}

TEST(TavuSetup, OperationCountsThatDisagreeFail)
{
  productfixture f;
  ASSERT_TRUE(f.loadonly(plainline(3, 2).text()));
  f.inst().NBROBJ = 2;
  EXPECT_FALSE(f.setup());
  EXPECT_TRUE(hasmessage(f.host, "Warning: NBROBJ 2, yet realnboper 3."));
  f.inst().NBROBJ = 3;
}

TEST(TavuSetup, AnOperatorCountOf0CountsAs1)
{
  productfixture f;
  testline line = plainline(2, 2);
  line.ops[1].operators = 0;
  line.stations[1].operators = 0;
  ASSERT_EQ(f.load(line), -1);
  EXPECT_EQ(opoperators[1], 1);
  EXPECT_EQ(lineopoperators[1], 1);
  EXPECT_EQ(wsoperators[1], 1);
  EXPECT_DOUBLE_EQ(opoperduration[1], opsortweight[1]);
  EXPECT_TRUE(std::isfinite(lineopduration[1]));
}

TEST(TavuSetup, OperatorsPerOperationAndPertMode)
{
  productfixture f;
  testline line = plainline(2, 2);
  line.ops[0].operators = 2;
  line.stations[0].operators = 3;
  ASSERT_EQ(f.load(line), -1);
  EXPECT_EQ(pertengaged, 1);
  EXPECT_TRUE(haslog(f.host, "Multiple operators per station, PERT calculus engaged.\n"));
  EXPECT_EQ(wsoperators[0], 3);
  EXPECT_DOUBLE_EQ(opoperduration[0], opsortweight[0] / 2.0);
  EXPECT_DOUBLE_EQ(lineopduration[0], opsortweight[0] / 2.0);
}

// Every operation marked base or optional work brings up the host menu;
// its choice sets the work mode.
TEST(TavuSetup, BaseAndOptionalWorkMenu)
{
  struct {
    int32_t choice;
    uint8_t costed;
    int8_t mode;
    const char* log;
  } cases[] = {
      {0, 1, 0, "BaseWork and Total Balance costed.\n"},
      {1, 0, 1, "Handle Base work only.\n"},
      {2, 0, -1, "Handle Optional work only.\n"},
      {3, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    productfixture f;
    testline line = plainline(3, 2);
    line.ops[0].code = "X_BASEWORK";
    line.ops[1].code = "OPTIONWORK";
    line.ops[2].code = "BASEWORK2";
    f.host.answermenu({c.choice});
    ASSERT_EQ(f.load(line), -1);
    ASSERT_EQ(f.host.menus().size(), 1u);
    EXPECT_EQ(f.host.menus()[0],
              (std::vector<std::string>{"Base/Optional work handling", "", "Compute aggregate cost", "Base work only",
                                        "Optional work only", "Ignore base/option distinction"}));
    EXPECT_EQ(basetotalcosted, c.costed);
    EXPECT_EQ(workmode, c.mode);
    if (c.log != nullptr) {
      EXPECT_TRUE(haslog(f.host, c.log));
    }
    EXPECT_EQ(optionalwork[0], 1);
    EXPECT_EQ(optionalwork[1], -1);
    EXPECT_DOUBLE_EQ(baseworkshare, (opsortweight[0] + opsortweight[2]) / totalduration);
  }
  productfixture f;
  testline line = plainline(3, 2);
  line.ops[0].code = "BASEWORK";
  line.ops[1].code = "OPTIONWORK";
  ASSERT_EQ(f.load(line), -1);
  EXPECT_TRUE(f.host.menus().empty());
  EXPECT_EQ(optionalwork[2], 0);
}

TEST(TavuSetup, FixedStations)
{
  productfixture f;
  testline line = plainline(4, 6);
  line.placed = {{1, 2}, {3, 5}};
  ASSERT_EQ(f.load(line), -1) << f.host.logtext();
  EXPECT_EQ(opfixedws[0], tavunone);
  EXPECT_EQ(opfixedws[1], 2);
  EXPECT_EQ(wsholdsfixed[2], 1);
  // Station 5 went with the lowering to four stations.
  EXPECT_EQ(opfixedws[3], tavunone);
  EXPECT_TRUE(haslog(f.host, "Op 3 is fixed to workstation 5, beyond the 4 workstations; it stays free.\n"));
}

TEST(TavuSetup, TheUsersPeakTimeWeightIsTakenAtTheSetUp)
{
  productfixture f;
  testline line = plainline(3, 2);
  line.info = "Seed\t11\nAverageOptimization\t40\n";
  userpeaktimeweight = 0.25;
  peakweightbyuser = 1;
  ASSERT_EQ(f.load(line), -1);
  EXPECT_DOUBLE_EQ(peaktimeweight, 0.25);
  EXPECT_FLOAT_EQ(orgfile->AverageOptimization, 25.0f);
  EXPECT_TRUE(haslog(f.host, "Spread Weight                : 0.250000\n"));
  EXPECT_EQ(progresschartspecs[chartbalance].title, "Balance 75.0 % / Spread 25.0 %");
}

TEST(TavuSetup, ProgressChartLayout)
{
  layoutprogresscharts(1, 0.0);
  EXPECT_EQ(costfunctiontitle, "Cost Function ( version 8.4 )");
  const progresschartspec& cost = progresschartspecs[chartcost];
  EXPECT_EQ(cost.title, costfunctiontitle);
  EXPECT_EQ(std::vector<int32_t>({cost.width, cost.height, cost.left, cost.top}),
            std::vector<int32_t>({400, 100, 0, 0}));
  EXPECT_EQ(progresschartspecs[chartbalance].title, "Balance 100.0 % / Spread 0.0 %");
  EXPECT_EQ(progresschartspecs[chartbalance].left, 1000);
  EXPECT_EQ(progresschartspecs[chartlead].title, "Max Lead vs. Cycle / Avg Cycle Overflow / Min Lead vs. Cycle");
  layoutprogresscharts(3, 0.5);
  const progresschartspec& balance = progresschartspecs[chartbalance];
  EXPECT_EQ(balance.title, "Balance 50.0 % / Spread 50.0 %");
  EXPECT_EQ(std::vector<int32_t>({balance.width, balance.height, balance.left, balance.top}),
            std::vector<int32_t>({200, 150, 0, 150}));
  EXPECT_EQ(balance.percurvescales, 1);
  EXPECT_EQ(balance.unit, " %");
  EXPECT_EQ(balance.curvecolours, (std::vector<uint32_t>{0xE0E0, 0xE08080}));
  EXPECT_EQ(progresschartspecs[chartlead].title, "Max Lead v Cycle / Avg Over / Min Lead v Cycle");
  EXPECT_EQ(progresschartspecs[chartlead].labelcurve, 0);
  EXPECT_EQ(progresschartspecs[chartspread].fixedbottom, 1);
}

// A line whose variants come from two models and the bill of material:
// the models cover `covered` of the operation "Body" (node Base, 100 %)
// and of "Roof" (node Opt, 30 %) as their option lists say.
std::string modelline(const std::string& models, const std::string& optionlists)
{
  return "<FILE INFO>\nSeed\t99\nVariantModel\t1\n</FILE INFO>\n"
         "<OPERATION TABLE>\n0\tBody\tB0\tM\t10\n1\tRoof\tB1\tM\t5\n</OPERATION TABLE>\n"
         "<WORKSTATION TABLE>\n0\tA\tM\t0\t20\t25\n1\tB\tM\t0\t20\t25\n</WORKSTATION TABLE>\n"
         "<IMPLICIT VARIANTS TABLE>\n0\tBase\t100\t100\tRoot\n1\tOpt\t30\t30\tOption\n</IMPLICIT VARIANTS TABLE>\n"
         "<VARIANT PRECEDENCE TABLE>\n0\t1\n</VARIANT PRECEDENCE TABLE>\n"
         "<IMPLICIT VARIANT OPERATION TABLE>\n0\t0\n1\t1\n</IMPLICIT VARIANT OPERATION TABLE>\n"
         "<MODEL LIST>\n" +
         models + "</MODEL LIST>\n" + optionlists;
}

std::string optionlist(const std::string& model, const std::string& options)
{
  return "<MODEL OPTION LIST " + model + ">\n" + options + "</MODEL OPTION LIST " + model + ">\n";
}

TEST(TavuSetup, ModelProportions)
{
  struct {
    const char* name;
    std::string line;
    const char* message; // null: the set-up succeeds
  } cases[] = {
      // Body: 40 + 20 of 100 covered, the custom models take 30: 40 left out.
      {"too little",
       modelline("A\t40\nB\t20\nC\t10\n",
                 optionlist("A", "Base\n") + optionlist("B", "Base\n") + optionlist("C", "Opt\nBase\n")),
       nullptr},
      {"too little",
       modelline("A\t40\nB\t20\nC\t10\n",
                 optionlist("A", "Base\n") + optionlist("B", "Base\n") + optionlist("C", "Opt\n")),
       "Inconsistent proportions of models and options.\nModels contain too little of operation\n\"Body\" (code "
       "\"B0\"),\nleaving out 40.00% > 30.00% of total production."},
      // Roof: 40 + 20 covered of its node's 30.
      {"too much", modelline("A\t40\nB\t20\n", optionlist("A", "Base\nOpt\n") + optionlist("B", "Base\nOpt\n")),
       "Inconsistent proportions of models and options.\nModels contain too much of operation\nRoof (code "
       "B1),\nmaking up 60.00% > 30.00% of total production."},
      // No custom models: every share must be met exactly.
      {"no custom models", modelline("A\t70\nB\t30\n", optionlist("A", "Base\n") + optionlist("B", "Base\nOpt\n")),
       nullptr},
      {"no custom models", modelline("A\t60\nB\t40\n", optionlist("A", "Base\n") + optionlist("B", "Opt\n")),
       "Inconsistent proportions of models and options."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.message == nullptr ? ", within" : ""));
    productfixture f;
    const int32_t loaded = f.load(c.line);
    if (c.message == nullptr) {
      EXPECT_EQ(loaded, -1) << everything(f.host);
    } else {
      EXPECT_EQ(loaded, 0);
      ASSERT_FALSE(f.host.messages().empty());
      EXPECT_EQ(f.host.messages().back(), c.message);
    }
  }
}

// The bill-of-material fixture: what the custom models take of each
// operation is what the models leave of its share.
TEST(TavuSetup, CustomModelsTakeTheRemainder)
{
  productfixture f;
  ASSERT_EQ(f.load(linetext("bom.tsv")), -1) << everything(f.host);
  ASSERT_EQ(orgfile->custommodels, 1);
  ASSERT_EQ(lineopvariantdurations.size(), 3u); // Custom models 40, Comfort 40, Sport 20
  const auto& custom = lineopvariantdurations[0];
  const auto& comfort = lineopvariantdurations[1];
  const auto& sport = lineopvariantdurations[2];
  // Body (Base, 100 %): in both models, 40 % left.
  EXPECT_DOUBLE_EQ(comfort[0], 1000.0);
  EXPECT_DOUBLE_EQ(sport[0], 1000.0);
  EXPECT_DOUBLE_EQ(custom[0], 1000.0 * 40.0 / 40.0);
  // Sunroof frame (Sunroof, 40 %): all of it in Comfort.
  EXPECT_DOUBLE_EQ(comfort[1], 500.0);
  EXPECT_DOUBLE_EQ(custom[1], 0.0);
  // Towbar (25 %): 20 in Sport, 5 left.
  EXPECT_DOUBLE_EQ(sport[2], 800.0);
  EXPECT_DOUBLE_EQ(custom[2], 800.0 * 5.0 / 40.0);
  // Wheels and Badge (a bad node counts as none): every model, 40 left.
  EXPECT_DOUBLE_EQ(custom[3], 400.0 * 40.0 / 40.0);
  EXPECT_DOUBLE_EQ(custom[4], 200.0 * 40.0 / 40.0);
  // No links: the solver operations' tables are the rows'.
  EXPECT_EQ(opvariantdurations, lineopvariantdurations);
}

// Linked rows form one solver operation, whose durations are its rows'.
TEST(TavuSetup, LinkedOperationsAndTheirRows)
{
  productfixture f;
  ASSERT_EQ(f.load(linetext("full.tsv")), -1) << everything(f.host);
  // Rows 1 and 3 are the link "Bolts", row 5 the link "Glue".
  ASSERT_EQ(mplbdata.nops, 5u);
  EXPECT_EQ(linkrows[0], (std::vector<uint16_t>{1, 3}));
  for (size_t v = 0; v < 2; ++v) {
    SCOPED_TRACE(v);
    EXPECT_DOUBLE_EQ(opvariantdurations[v][1], lineopvariantdurations[v][1] + lineopvariantdurations[v][3]);
    EXPECT_DOUBLE_EQ(opvariantdurations[v][3], lineopvariantdurations[v][4]);
  }
  // Row 3 belongs to the wagon only; row 1 needs two operators.
  EXPECT_DOUBLE_EQ(lineopvariantdurations[0][3], 0.0);
  EXPECT_DOUBLE_EQ(lineopvariantdurations[1][3], 600.0);
  EXPECT_DOUBLE_EQ(lineopvariantdurations[0][1], 1200.0 / 2.0);
  // A robot operation: fixed rows are the line's own matter.
  EXPECT_EQ(wsoperators[1], 1);
}

TEST(TavuSetup, DriftChains)
{
  productfixture f;
  testline line = plainline(5, 3);
  line.ops[0].name = "Door_DRIFT#1of3";
  line.ops[1].name = "Door_DRIFT#2of3";
  line.ops[2].name = "Door_DRIFT#3of3";
  line.ops[4].name = "Extra";
  line.links = {"L"};
  line.ops[1].link = "L";
  line.ops[4].link = "L";
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  // Solver operations 0, 1 (rows 1 and 4), 2, 3.
  ASSERT_EQ(mplbdata.nops, 4u);
  EXPECT_EQ(driftheads, (std::vector<uint16_t>{0}));
  EXPECT_EQ(std::vector<uint8_t>(driftrole, driftrole + 4), (std::vector<uint8_t>{3, 2, 1, 0}));
  EXPECT_EQ(std::vector<uint16_t>(opdriftnext, opdriftnext + 4), (std::vector<uint16_t>{1, 2, tavunone, tavunone}));
  EXPECT_EQ(std::vector<uint16_t>(opdriftprev, opdriftprev + 4), (std::vector<uint16_t>{tavunone, 0, 1, tavunone}));
  EXPECT_EQ(std::vector<uint16_t>(opdrifthead, opdrifthead + 4), (std::vector<uint16_t>{0, 0, 0, tavunone}));
  EXPECT_TRUE(haslog(f.host, "'Door_DRIFT#1of3'(0) -> ['Door_DRIFT#2of3'(1)+'Extra'(4)] -> 'Door_DRIFT#3of3'(2)\n"))
      << f.host.logtext();
}

// Links that point at their own operation, close a loop or disagree are
// dropped, each with a message, and the set-up goes on.
TEST(TavuSetup, DriftLoopsAndBrokenLinksAreDropped)
{
  productfixture f;
  ASSERT_TRUE(f.loadonly(plainline(5, 3).text()));
  auto link = [](uint16_t row, uint16_t previous, uint16_t next) {
    orgfile->ops[row].driftprevious = previous;
    orgfile->ops[row].driftnext = next;
  };
  link(0, 1, 1); // 0 and 1 follow each other: a loop
  link(1, 0, 0);
  link(2, 0, nodrift); // 2 follows 0, which does not lead to it
  link(3, nodrift, 3); // itself
  ASSERT_TRUE(f.setup());
  EXPECT_TRUE(driftheads.empty());
  for (uint16_t s = 0; s < 5; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(driftrole[s], 0);
    EXPECT_EQ(opdriftnext[s], tavunone);
    EXPECT_EQ(opdriftprev[s], tavunone);
  }
  EXPECT_TRUE(haslog(f.host, "Drift link of op 3 to itself dropped.\n"));
  for (const char* op : {"0", "1", "2"})
    EXPECT_TRUE(haslog(f.host, std::string("Drift links of op ") + op + " form no chain; dropped.\n")) << op;
}

// Distances on a chain 0 -> 1 -> 2 -> 3 where 2 may not share a station
// with 1 (other attribute values), and 0 -> 4 whose drift next is 4.
TEST(TavuSetup, PrecedenceDistances)
{
  productfixture f;
  testline line = plainline(5, 4);
  line.before(0, 1).before(1, 2).before(2, 3).before(0, 4);
  line.ops[1].attributes[0] = "a";
  line.ops[2].attributes[0] = "b";
  line.ops[0].name = "P_DRIFT#1of2";
  line.ops[4].name = "P_DRIFT#2of2";
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  const uint8_t forward[5][5] = {
      {0, 1, 2, 2, 2}, {0, 0, 2, 2, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
  };
  for (uint32_t a = 0; a < 5; ++a)
    for (uint32_t b = 0; b < 5; ++b) {
      SCOPED_TRACE(std::to_string(a) + " to " + std::to_string(b));
      EXPECT_EQ(forwarddistance.at(a, b), forward[a][b]);
      EXPECT_EQ(backwarddistance.at(b, a), forward[a][b]);
    }
  // The row lists hold the non-zero columns of the table above, ascending.
  for (uint32_t a = 0; a < 5; ++a) {
    SCOPED_TRACE(a);
    std::vector<uint16_t> after;
    std::vector<uint16_t> before;
    for (uint16_t b = 0; b < 5; ++b) {
      if (forward[a][b] != 0)
        after.push_back(b);
      if (forward[b][a] != 0)
        before.push_back(b);
    }
    const std::span<const uint16_t> forwardlist = forwarddistance.nonzero(a);
    const std::span<const uint16_t> backwardlist = backwarddistance.nonzero(a);
    EXPECT_EQ(std::vector<uint16_t>(forwardlist.begin(), forwardlist.end()), after);
    EXPECT_EQ(std::vector<uint16_t>(backwardlist.begin(), backwardlist.end()), before);
  }
  // The bounds walk the direct successors and what they do not imply:
  // 0 -> 2 and 0 -> 3 follow from 0 -> 1 (1 + 2 - 1 >= 2), 1 -> 3 from
  // 1 -> 2.
  const std::vector<std::vector<uint16_t>> kept = {{1, 4}, {2}, {3}, {}, {}};
  ASSERT_TRUE(forwarddistance.haskept());
  for (uint32_t a = 0; a < 5; ++a) {
    const std::span<const uint16_t> list = forwarddistance.kept(a);
    EXPECT_EQ(std::vector<uint16_t>(list.begin(), list.end()), kept[a]) << a;
  }
  // One variant, every operation in it.
  EXPECT_EQ(sharedvariant.at(1, 3), 1);
}

} // namespace
