// Lines the decoder does not place: a placement by the hard rules alone
// gives them members, a received solution goes in as it is, and a line
// that no assignment balances builds no member and says which rule it
// breaks. Every solution is checked against the line as written.
#include <string>
#include <vector>

#include "tests/engine/product/tavutesting.h"

namespace {

bool built(int32_t reason) { return reason == 3 || reason == reasonstopcondition; }

bool hasmessage(const recordinghost& host, const std::string& text)
{
  for (const std::string& m : host.messages())
    if (m.find(text) != std::string::npos)
      return true;
  return false;
}

// Every member of the population, checked against the line as read.
void expectvalidmembers(tavufixture& f, const productline& line)
{
  for (uint32_t i = 0; i < f.pop->P; ++i)
    EXPECT_EQ(checkproduct(line, f.member(i)), "") << "member " << i;
}

// A generated line (operations, stations, seed) that has a solution.
struct generatedline {
  int operations;
  int stations;
  uint32_t seed;
};

std::string textof(const generatedline& g) { return productlinetext(g.seed, g.operations, g.stations); }

std::string nameof(const generatedline& g)
{
  return std::to_string(g.operations) + " operations, " + std::to_string(g.stations) + " stations, seed " +
         std::to_string(g.seed);
}

// Generated lines that the decoder places in none of its starts.
constexpr generatedline undecoded[] = {{100, 20, 1},  {100, 20, 3}, {100, 20, 9}, {100, 20, 15}, {100, 20, 16},
                                       {100, 20, 20}, {50, 10, 5},  {50, 10, 8},  {50, 10, 13}};

// The line with its rows placed on `stations` by an OPERATION STATION
// TABLE (movable) and the line's IncludeSolution set.
std::string withsolution(std::string text, const std::vector<int>& stations)
{
  const std::string info = "<FILE INFO>\n";
  text.insert(text.find(info) + info.size(), "IncludeSolution\t1\n");
  text += "<OPERATION STATION TABLE>\n";
  for (size_t r = 0; r < stations.size(); ++r)
    text += std::to_string(r) + "\t" + std::to_string(stations[r]) + "\t1\n";
  return text + "</OPERATION STATION TABLE>\n";
}

} // namespace

TEST(TavuHardRules, LinesTheDecoderDoesNotPlaceGetValidMembersAndAResult)
{
  for (const generatedline& g : undecoded) {
    SCOPED_TRACE(nameof(g));
    const std::string text = textof(g);
    tavufixture f(1, 4);
    ASSERT_EQ(f.load(text), -1) << everything(f.host);
    ASSERT_TRUE(built(f.build())) << f.host.logtext();
    const linerules rules(text);
    expectvalidmembers(f, rules.line);
    // The search goes on from them; its best is a solution of the line.
    {
      threaddatascope scope(f.pop->masterrecord);
      for (int generation = 0; generation < 3; ++generation)
        ASSERT_GE(f.pop->generationstep(true), 0);
    }
    EXPECT_EQ(checkproduct(rules.line, f.best()), "");
    EXPECT_EQ(f.best().cost().infeasible, 0);
  }
}

// Lines of the generator have a solution by construction: each one gets
// members, every member keeps the line's rules, and so does a placement
// by the hard rules alone.
TEST(TavuHardRules, EverySolvableGeneratedLineGetsValidMembers)
{
  std::vector<generatedline> lines;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    const int stations = 3 + static_cast<int>(seed % 6);
    lines.push_back({stations * 5 / 2, stations, seed});
  }
  for (uint32_t seed = 1; seed <= 40; ++seed)
    lines.push_back({30, 12, seed});
  // As many stations as operations: one operation a station.
  for (uint32_t seed = 1; seed <= 60; ++seed)
    lines.push_back({12, 12, seed});
  for (const generatedline& g : lines) {
    SCOPED_TRACE(nameof(g));
    const std::string text = textof(g);
    tavufixture f(1, 2);
    ASSERT_EQ(f.load(text), -1) << everything(f.host);
    ASSERT_TRUE(built(f.build())) << f.host.logtext();
    const linerules rules(text);
    expectvalidmembers(f, rules.line);
    // The placement by the hard rules alone places the line, too.
    threaddatascope scope(f.pop->masterrecord);
    tavuindi& x = f.member(0);
    ASSERT_TRUE(x.placebyhardrules());
    EXPECT_EQ(checkproduct(rules.line, x), "");
  }
}

TEST(TavuHardRules, AReceivedSolutionTheDecoderDoesNotPlaceIsTakenAsItIs)
{
  const generatedline g = {50, 10, 8};
  const std::string text = textof(g);
  const linerules rules(text);
  std::vector<int> given;
  {
    tavufixture f(1, 2);
    ASSERT_EQ(f.load(text), -1) << everything(f.host);
    ASSERT_TRUE(built(f.build())) << f.host.logtext();
    given = rowstations(f.member(1), &rules.line);
    ASSERT_EQ(rules.check(given), "");
  }
  // Member 0 is the received solution at once; the others start as usual.
  tavufixture f(1, 4);
  ASSERT_EQ(f.load(withsolution(text, given)), -1) << everything(f.host);
  ASSERT_TRUE(built(f.build())) << f.host.logtext();
  EXPECT_NE(f.host.logtext().find("[rec].\n"), std::string::npos);
  EXPECT_EQ(rowstations(f.member(0), &rules.line), given);
  expectvalidmembers(f, rules.line);

  // A received solution that breaks a rule is not taken: member 0 starts
  // as the others do.
  std::vector<int> broken = given;
  const auto [row, predecessor] = rules.line.precedences.front();
  broken[static_cast<size_t>(predecessor)] = given[static_cast<size_t>(row)] + 1;
  ASSERT_NE(rules.check(broken), "");
  tavufixture g2(1, 4);
  ASSERT_EQ(g2.load(withsolution(text, broken)), -1) << everything(g2.host);
  ASSERT_TRUE(built(g2.build())) << g2.host.logtext();
  EXPECT_NE(g2.host.logtext().find("The received solution is not taken"), std::string::npos) << g2.host.logtext();
  expectvalidmembers(g2, rules.line);
}

// Lines that no assignment balances: the line loads, no member is built,
// and member 0 says which rule cannot be met.
TEST(TavuHardRules, ALineNoAssignmentBalancesNamesTheRuleItBreaks)
{
  struct {
    const char* name;
    void (*change)(testline&);
    const char* message;
  } cases[] = {
      {"robot work on manual stations", [](testline& l) { l.ops[2].type = "R"; },
       "Operation 2 (Op2) is robotized work, which no workstation takes."},
      {"attribute values no station allows",
       [](testline& l) {
         l.ops[1].attributes[0] = "hot";
         l.ops[2].attributes[0] = "cold";
         for (auto& s : l.stations)
           s.attributes[0] = "cold";
       },
       "Operation 1 (Op1) names attribute values that no workstation allows."},
      {"more operators than any station has",
       [](testline& l) {
         l.stations[0].operators = 2;
         l.ops[4].operators = 3;
       },
       "Operation 4 (Op4) needs 3 operators; no workstation has that many."},
      {"fixed to a station outside its zone",
       [](testline& l) {
         l.zones = {"{}", "(0:1)"};
         l.ops[3].zone = 1;
         l.placed = {{3, 3}};
       },
       "Operation 3 (Op3) is fixed to workstation 3, which its zoning rules out."},
      {"fixed before its predecessor can come",
       [](testline& l) {
         l.zones = {"{}", "(2:3)"};
         l.ops[0].zone = 1;
         l.before(0, 1);
         l.placed = {{1, 0}};
       },
       "Operation 1 (Op1) is fixed to workstation 0, yet its predecessor 0 (Op0) cannot come before workstation 2."},
      {"a successor with no station after its predecessor",
       [](testline& l) {
         l.zones = {"{}", "(0:0)"};
         l.ops[5].zone = 1;
         l.ops[0].fixed = 1;
         l.before(0, 5);
       },
       "Operation 5 (Op5) must follow operation 0 (Op0) (on workstation 0 at the earliest); no workstation from "
       "workstation 1 on takes it."},
      {"a drift chain without room",
       [](testline& l) {
         l.ops[4].name = "D_DRIFT#1of2";
         l.ops[5].name = "D_DRIFT#2of2";
         l.zones = {"{}", "(3:3)"};
         l.ops[4].zone = 1;
       },
       "The drift chain of operation 4 (D_DRIFT#1of2) finds no 2 consecutive workstations from workstation 3 on."},
      {"more Fix operations than stations",
       [](testline& l) {
         for (int o = 0; o < 5; ++o)
           l.ops[static_cast<size_t>(o)].fixed = 1;
       },
       "The line's 5 Fix operations each take a workstation alone; with 6 operations in all, its 4 workstations are "
       "too few."},
      {"clashing values that only one station takes",
       [](testline& l) {
         l.ops[0].attributes[0] = "red";
         l.ops[1].attributes[0] = "blue";
         l.zones = {"{}", "(1:1)"};
         l.ops[0].zone = l.ops[1].zone = 1;
       },
       "Operations 0 (Op0) and 1 (Op1) can go on workstation 1 only, and their kinds of work or attribute values "
       "clash."},
      {"a Fix operation and another on one fixed station",
       [](testline& l) {
         l.ops[2].fixed = 1;
         l.placed = {{2, 2}, {3, 2}};
       },
       "Fix operation 2 (Op2) and operation 3 (Op3) can go on workstation 2 only, yet a Fix operation stays alone on "
       "its workstation."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testline line;
    for (int o = 0; o < 6; ++o)
      line.addop("Op" + std::to_string(o), 3);
    for (int s = 0; s < 4; ++s)
      line.addstation(5, 6);
    c.change(line);
    tavufixture f(1, 4);
    ASSERT_EQ(f.load(line), -1) << everything(f.host);
    EXPECT_EQ(f.build(), 255);
    EXPECT_TRUE(hasmessage(f.host, c.message)) << everything(f.host);
    for (uint32_t i = 0; i < f.pop->P; ++i)
      EXPECT_EQ(f.member(i).k, 0) << "member " << i;
  }
}
