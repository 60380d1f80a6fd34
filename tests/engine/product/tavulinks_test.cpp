// Linked operations: one solver operation for the rows of a link, timed
// by the rows' own kinds of work and placed only where every row may go,
// or a line refused by the link it cannot place. Solutions are checked
// row by row against the line as written.
#include <string>
#include <vector>

#include "engine/layers/multiproduct/mplbtables.h"
#include "tests/engine/product/tavutesting.h"

namespace {

// Six operations on four stations, the last one robotized; rows 1 and 4
// form the link "Pair", row 5 is robot work that follows it.
testline pairline()
{
  testline line;
  line.info = "Seed\t11\nPreferredCT\t6\nAverageOptimization\t0\n";
  line.links = {"Pair"};
  for (int o = 0; o < 6; ++o)
    line.addop("Op" + std::to_string(o), 2 + o % 3);
  line.ops[1].link = line.ops[4].link = "Pair";
  line.ops[5].type = "R";
  line.before(0, 1).before(4, 5);
  for (int s = 0; s < 4; ++s)
    line.addstation(6, 8);
  line.stations[3].type = "R";
  return line;
}

// The solver operation whose first row is `row`.
uint16_t operationofrow(uint32_t row)
{
  for (uint16_t op = 0; op < mplbdata.operations.size(); ++op)
    if (mplbdata.operations[op].row == row)
      return op;
  return 0xFFFF;
}

} // namespace

TEST(TavuLinks, ALinkIsTimedAndPlacedByItsRowsOrRefusedByName)
{
  struct {
    const char* name;
    void (*change)(testline&);
    const char* refusal;       // the message of a refused line, else null
    uint8_t kind;              // the linked operation's kind of work
    std::vector<uint8_t> zone; // the stations its zonings allow
    int barred;                // a station its attribute values rule out, or -1
  } cases[] = {
      {"a robotized link over manual rows", [](testline& l) { l.linktypes = {"R"}; }, nullptr, 0, {1, 1, 1, 1}, 3},
      {"a manual link over a robotized and a manual row", [](testline& l) { l.ops[1].type = "R"; },
       "Link 0 ('Pair') joins operations of kinds of work that no workstation takes together.", 0, {}, -1},
      {"zoning on the second row",
       [](testline& l) {
         l.zones = {"{}", "(2:3)"};
         l.ops[4].zone = 1;
       },
       nullptr, 0, {0, 0, 1, 1}, 3},
      {"attribute values on the second row",
       [](testline& l) {
         l.ops[0].attributes[0] = "blue";
         l.ops[4].attributes[0] = "red";
         l.stations[2].attributes[0] = "blue";
       },
       nullptr, 0, {1, 1, 1, 1}, 2},
      {"zonings that share no station",
       [](testline& l) {
         l.zones = {"{}", "(0:0)", "(3:3)"};
         l.ops[1].zone = 1;
         l.ops[4].zone = 2;
       },
       "The zonings of the operations of link 0 ('Pair') share no workstation.", 0, {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testline line = pairline();
    c.change(line);
    tavufixture f(1, 8);
    const int32_t loaded = f.load(line);
    if (c.refusal != nullptr) {
      EXPECT_EQ(loaded, 0);
      EXPECT_NE(everything(f.host).find(c.refusal), std::string::npos) << everything(f.host);
      continue;
    }
    ASSERT_EQ(loaded, -1) << everything(f.host);
    EXPECT_EQ(f.host.logtext().find("Warning, no time"), std::string::npos) << f.host.logtext();
    // The rows' own times, in hundredths, in the kind they do.
    const uint16_t op = operationofrow(1);
    ASSERT_LT(op, mplbdata.operations.size());
    EXPECT_EQ(mplbdata.operations[op].kind, c.kind);
    EXPECT_EQ(mplbdata.operations[op].times[c.kind], 100 * (line.ops[1].time + line.ops[4].time));
    EXPECT_EQ(zonewsok4op[op], c.zone);
    if (c.barred >= 0) {
      EXPECT_FALSE(attributesmeet(wsattribmask[c.barred] & opattribmask[op]));
    }
    // Every member keeps every row's rules and costs what its rows do.
    const int32_t built = f.build();
    ASSERT_TRUE(built == 3 || built == reasonstopcondition) << everything(f.host);
    const linerules rules(line);
    ASSERT_TRUE(rules.line.costable());
    for (uint32_t i = 0; i < f.pop->P; ++i)
      EXPECT_EQ(checkproduct(rules.line, f.member(i)), "") << "member " << i;
  }
}
