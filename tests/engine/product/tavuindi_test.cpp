// The product solution's life cycle: its preparation, its start, the copy
// of a random member and the last-operator bookkeeping.
#include "tests/engine/product/tavutesting.h"

namespace {

// Six operations of 30 in all on three stations of cycle time 10.
testline sixops(const std::string& extra = "")
{
  testline line;
  line.info = "Seed\t11\nPreferredCT\t10\nAverageOptimization\t0\n" + extra;
  for (int o = 0; o < 6; ++o)
    line.addop("Op" + std::to_string(o), 3 + o % 4);
  line.before(0, 3).before(1, 4);
  for (int s = 0; s < 3; ++s)
    line.addstation(10, 14);
  return line;
}

void expectbuilt(tavufixture& f)
{
  const int32_t built = f.build();
  ASSERT_TRUE(built == 3 || built == reasonstopcondition) << everything(f.host);
}

} // namespace

TEST(TavuIndi, SetLastOpRefillsAnEmptySolutionButNeverAParent)
{
  struct {
    int32_t code;
    bool refilled;
  } cases[] = {{opparent, false}, {opbound, false}, {opmutated, true}, {opchild, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    tavufixture f(1, 4);
    ASSERT_EQ(f.load(sixops()), -1);
    expectbuilt(f);
    tavuindi& x = f.member(0);
    x.setlastop(opinitialised);
    x.clearindi();
    x.setlastop(c.code);
    EXPECT_EQ(x.lastop, c.code);
    EXPECT_EQ(x.previousop, opinitialised);
    EXPECT_EQ(x.k, c.refilled ? nbrws : 0);
    if (c.refilled) {
      EXPECT_EQ(linerules(sixops()).check(stationsof(x)), "");
    }
  }
}

TEST(TavuIndi, CopyRandomMemberTakesOnlyAFinishedMemberOnAllStations)
{
  tavufixture f(1, 4);
  ASSERT_EQ(f.load(sixops()), -1);
  expectbuilt(f);
  tavuindi& x = f.member(0);
  const std::vector<uint32_t> ranking(f.pop->ranking, f.pop->ranking + f.pop->P);
  // Members 1 and 2 have no stations; member 3 has the line's three.
  f.member(1).clearindi();
  f.member(2).clearindi();
  tavuindi& source = f.member(3);
  ASSERT_EQ(source.k, nbrws);
  for (int draw = 0; draw < 10; ++draw) {
    x.clearindi();
    ASSERT_TRUE(x.copyrandommember());
    EXPECT_EQ(stationsof(x), stationsof(source));
  }
  // The master's ranking is left as it was.
  EXPECT_EQ(std::vector<uint32_t>(f.pop->ranking, f.pop->ranking + f.pop->P), ranking);
  // A member still being built, or at work, is not taken; nor is the
  // individual itself.
  source.initialised = 0;
  EXPECT_FALSE(x.copyrandommember());
  source.initialised = 1;
  source.busy = 1;
  EXPECT_FALSE(x.copyrandommember());
  source.busy = 0;
  source.clearindi();
  x.reinsert();
  ASSERT_EQ(x.k, nbrws);
  EXPECT_FALSE(x.copyrandommember());
}

TEST(TavuIndi, InitializeRefusesANestedCallAndClearsItsFlag)
{
  tavufixture f(1, 4);
  ASSERT_EQ(f.load(sixops()), -1);
  tavuindi& x = f.member(1);
  x.initbusy = 1;
  EXPECT_FALSE(x.initialize(-1));
  EXPECT_EQ(x.k, 0);
  x.initbusy = 0;
  EXPECT_TRUE(x.initialize(-1));
  EXPECT_EQ(x.initbusy, 0);
  EXPECT_EQ(x.k, nbrws);
}

TEST(TavuIndi, MemberZeroTakesAReceivedSolution)
{
  // The OPERATION STATION TABLE gives every operation a movable station;
  // IncludeSolution keeps it.
  const std::string received = "<OPERATION STATION TABLE>\n0\t0\t1\n1\t0\t1\n2\t1\t1\n3\t1\t1\n4\t2\t1\n5\t2\t1\n"
                               "</OPERATION STATION TABLE>\n";
  for (uint32_t popsize : {1u, 2u}) {
    SCOPED_TRACE("population of " + std::to_string(popsize));
    testline line = sixops("IncludeSolution\t1\n");
    line.extra = received;
    tavufixture f(1, popsize);
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    if (popsize == 1)
      f.host.answer({false});
    expectbuilt(f);
    EXPECT_EQ(stationsof(f.member(0)), (std::vector<int>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(f.host.questions(),
              popsize == 1 ? std::vector<std::string>{"Improve the received solution?"} : std::vector<std::string>{});
    EXPECT_NE(f.host.logtext().find("[rec].\n"), std::string::npos);
  }
}

TEST(TavuIndi, BaseWorkOnlyScalesTheStationsToTheKeptWork)
{
  // Base work of 3 + 5 + 3 = 11 and optional work of 4 + 6 + 4 = 14.
  testline line = sixops();
  for (int o = 0; o < 6; ++o)
    line.ops[o].code = o % 2 == 0 ? "BASEWORK" : "OPTIONWORK";
  tavufixture f(1, 4);
  f.host.answermenu({1});
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  ASSERT_EQ(workmode, 1);
  const double share = 1100.0 / 2500.0;
  for (uint32_t i = 0; i < f.pop->P; ++i) {
    const tavuindi& x = f.member(i);
    for (uint16_t o = 0; o < 6; ++o)
      EXPECT_DOUBLE_EQ(x.durations[o], o % 2 == 0 ? opoperduration[o] : 0.0) << "operation " << o;
    for (uint16_t s = 0; s < 3; ++s) {
      EXPECT_DOUBLE_EQ(x.idealtimes[s], wsidealtime[s] * share);
      EXPECT_DOUBLE_EQ(x.cycletimes[s], wscycletime[s] * share);
      EXPECT_DOUBLE_EQ(x.peaklimits[s], wspeaklimit[s] * share);
    }
  }
  // The template alone reports it.
  const std::string log = f.host.logtext();
  EXPECT_NE(log.find("Handling base work only.\nTot op durations 1100.00\nWs cycle / maxcycle / maxpeak:\n"),
            std::string::npos);
  EXPECT_EQ(log.find("Handling base work only."), log.rfind("Handling base work only."));
}
