// The bin-packing layer: its file reader, preparation, heuristics,
// solution text and a whole run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/framework/fitness.h"
#include "engine/framework/groupinstance.h"
#include "engine/layers/binpacking/bpglobals.h"
#include "engine/layers/binpacking/bpindi.h"
#include "engine/layers/binpacking/bpinfo.h"
#include "tests/engine/layers/layertesting.h"
#include "tests/support/toyproblem.h"

namespace {

// Runs the bin-packing layer from instance text to finished solution, with a fresh `layerfixture`
// per test or case that starts the engine and puts shared globals back afterwards. `read` calls
// the file reader alone, and the tests then look at the globals it filled, such as `objsize`,
// `binsize` and `minbins`. `load` also prepares the instance and the population, which shuffles
// the objects. Tests that name objects by their place in the file therefore call `preparererun`
// before they build a grouping. The heuristics are checked on single population members, and the
// last test lets `optimizeloop` drive everything together.
bpindi& bpmember(population* pop, uint32_t i) { return *static_cast<bpindi*>(pop->indis[i]); }

TEST(BpReader, HeaderVariants)
{
  struct {
    const char* name;
    const char* text;
    uint32_t count, binsize, scale, optimum, size0;
    const char* unit;
    const char* name0;
    const char* name1;
  } cases[] = {
      {"optimum given", "1 10 3 2\n6\n5\n5\n", 3, 100, 10, 2, 60, "", "Op000", "Op001"},
      {"next fit counts 6 | 5 5", "1 10 3\n6\n5\n5\n", 3, 100, 10, 2, 60, "", "Op000", "Op001"},
      {"unit line with scale", "1 2.5 2\nkg 2\n1.25 bolt\n1\n", 2, 250, 100, 1, 125, "kg", "bolt", "Op001"},
      {"unit line without decimals", "1 10 2\nmin\n3 nut and bolt\n4\n", 2, 100, 10, 1, 30, "min", "nut and bolt",
       "Op001"},
      {"comment lines skipped", ";made by hand\n7 4 2\n;sizes\n1.5\n2.5\n", 2, 40, 10, 1, 15, "", "Op000", "Op001"},
  };
  // The fixture lives inside the loop, so its destructor resets the engine before the next case
  // starts; two live fixtures would share the same globals.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    layerfixture run(layerkind::binpacking);
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.read(c.text), 1) << everything(run.host);
    auto* inst = static_cast<groupinstance*>(curinstance);
    EXPECT_EQ(inst->NBROBJ, c.count);
    EXPECT_EQ(binsize, c.binsize);
    EXPECT_EQ(sizescale, c.scale);
    EXPECT_EQ(optimumbins, c.optimum);
    EXPECT_EQ(objsize[0], c.size0);
    EXPECT_STREQ(sizeunit, c.unit);
    EXPECT_STREQ(objname[0], c.name0);
    EXPECT_STREQ(objname[1], c.name1);
  }
}

TEST(BpReader, RefusesBadFilesWithAMessage)
{
  // The second line is 2 + 90 = 92 characters long, beyond the 80 the reader accepts.
  std::string longline = "1 10 1\n1 " + std::string(90, 'x') + "\n";
  struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"empty file", "", "contains no data. "},
      {"no capacity", "1\n", "BinSize not found. "},
      {"no count", "1 10\n", "Number of items not found. "},
      {"too many objects", "1 10 5001\n1\n", "Instance NBROBJ 5001 greater than 5000. "},
      {"capacity 0", "1 0 1\n1\n", "capacity 0 is not above 0"},
      {"negative capacity", "1 -3 1\n1\n", "capacity -3 is not above 0"},
      {"capacity no number", "1 ten 1\n1\n", "capacity 'ten' is no number"},
      {"object larger than the capacity", "1 10 2\n3\n11\n", "Object 1 of size 11.0 is larger than the capacity 10.0"},
      {"negative size", "1 10 2\n1\n-1\n", "no number of 0 or more"},
      {"fewer object lines", "1 10 3\n1\n2\n", "holds 2 object lines, fewer than the 3 declared"},
      {"more object lines", "1 10 1\n1\n2\n", "more object lines than the 1 declared"},
      {"over-long line", longline, "Line 2 is longer than 80 characters"},
      {"unit name too long", "1 10 1\n" + std::string(31, 'u') + " 1\n1\n", "longer than 30 characters"},
      {"scale too fine", "1 10 1\nkg 12\n1\n", "not between 0 and 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    layerfixture run(layerkind::binpacking);
    EXPECT_EQ(run.read(c.text), 0);
    // The text may arrive in the log or as a message, so both are searched, and for a part only,
    // as the cases leave out what stands around it.
    EXPECT_NE(everything(run.host).find(c.message), std::string::npos) << everything(run.host);
  }
  // A file that ends after line 1 is refused without a message.
  layerfixture run(layerkind::binpacking);
  EXPECT_EQ(run.read("1 10 1\n"), 0);
  EXPECT_TRUE(run.host.messages().empty());
}

TEST(BpReader, AcceptsFiveThousandObjects)
{
  layerfixture run(layerkind::binpacking);
  std::string text = "1 10 5000\n";
  for (int i = 0; i < 5000; ++i)
    text += "1\n";
  ASSERT_EQ(run.read(text), 1);
  EXPECT_EQ(static_cast<groupinstance*>(curinstance)->NBROBJ, 5000);
  // 5000 objects of size 1 need 5000 / 10 = 500 bins. The count sits exactly on the limit; 5001 is
  // refused in the test above.
  EXPECT_EQ(minbins, 500);
  EXPECT_STREQ(objname[4999], "Op4999");
}

TEST(BpReader, SeedQuestion)
{
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    layerfixture run(layerkind::binpacking);
    // 99 differs from the file's 4711, so the check below can tell which of the two seeds was
    // kept.
    randseed = 99;
    run.host.answer({yes});
    // The reader is called directly because the fixture's `read` passes 1 for quiet, and a quiet
    // load asks no question.
    ASSERT_EQ(curinstance->readinstancefile(run.write("4711 10 1\n1\n").c_str(), 0, run.pop, 1), 1);
    ASSERT_EQ(run.host.questions().size(), 1u);
    EXPECT_EQ(run.host.questions()[0], "Repeat the previous initialization (4711)? ");
    EXPECT_EQ(randseed, yes ? 4711u : 99u);
    EXPECT_EQ(run.pop->runseed, randseed);
    EXPECT_NE(run.host.messages().back().find("Read 1 objects. N is 1. ExecSeed is"), std::string::npos);
  }
}

TEST(BpInstance, RerunRestoresSizesAndNames)
{
  layerfixture run(layerkind::binpacking);
  std::string text = "1 100 12\n";
  for (int i = 1; i <= 12; ++i)
    text += std::to_string(i) + " item" + std::to_string(i) + "\n";
  ASSERT_TRUE(run.load(text));
  auto* inst = static_cast<groupinstance*>(curinstance);
  // The shuffle moved objects; the order array tells each one's file place.
  bool moved = false;
  for (uint16_t i = 0; i < 12; ++i) {
    // The file's sizes run from 1 to 12 and are scaled by 10, so the object from file place m has
    // size 10 * (m + 1). This holds after the shuffle only if sizes and `objectmap` moved
    // together.
    EXPECT_EQ(objsize[i], 10u * (inst->objectmap[i] + 1u));
    moved = moved || inst->objectmap[i] != i;
  }
  // Without at least one moved object, the checks after `preparererun` would pass even if it
  // restored nothing.
  EXPECT_TRUE(moved);
  curinstance->preparererun(run.pop);
  for (uint16_t i = 0; i < 12; ++i) {
    EXPECT_EQ(objsize[i], 10u * (i + 1u));
    EXPECT_EQ(std::string(objname[i]), "item" + std::to_string(i + 1));
    EXPECT_EQ(inst->objectmap[i], i);
  }
}

TEST(BpIndi, FirstFitDecreasingNeverOverfills)
{
  layerfixture run(layerkind::binpacking);
  std::string text = "1 150 60\n";
  uint32_t state = 12345;
  // Sizes fall between 20 and 100, so each object fits a bin of 150 on its own and none has to
  // stay behind. The fixed start of `state` gives the same sizes on each run.
  for (int i = 0; i < 60; ++i)
    text += std::to_string(20 + randbelow(state, 81)) + "\n";
  ASSERT_TRUE(run.load(text));
  bpindi& x = bpmember(run.pop, 1);
  // `unassignall` leaves no groups and all objects in the phantom group, from which `ffdreinsert`
  // places them. An empty phantom group afterwards shows that each object found a bin.
  x.unassignall();
  x.ffdreinsert();
  EXPECT_EQ(x.phantom().count, 0);
  EXPECT_EQ(checkgrouping(x), "");
  for (uint16_t p = 0; p < x.k; ++p) {
    const group& g = x.groupat(p);
    uint32_t sum = 0;
    // A group is a stretch of `x.objects`, beginning at `first` and `count` long. The sum is taken
    // from the objects themselves to check the `fill` that the group's info keeps.
    for (uint16_t j = 0; j < g.count; ++j)
      sum += objsize[x.objects[g.first + j]];
    EXPECT_LE(sum, binsize);
    // The sum is taken from the objects themselves, to check the `fill` that the group's info
    // keeps.
    EXPECT_EQ(x.infoat(p)->fill, sum);
  }
  // Decreasing order: the first group starts with the largest object.
  uint32_t largest = 0;
  for (uint16_t o = 0; o < x.n; ++o)
    largest = std::max(largest, objsize[o]);
  EXPECT_EQ(objsize[x.objects[x.groupat(0).first]], largest);
}

TEST(BpIndi, SaveSolutionOfTwoBins)
{
  layerfixture run(layerkind::binpacking);
  ASSERT_TRUE(run.load("1 1 4\n0.6\n0.4\n0.5 left\n0.5 right\n"));
  // Undoes the shuffle of `load`, so that 0 to 3 in the grouping below mean the four object lines
  // in file order.
  curinstance->preparererun(run.pop);
  bpindi& x = bpmember(run.pop, 0);
  buildgrouping(x, {{0, 1}, {2, 3}});
  std::string text;
  ASSERT_TRUE(savedsolution(x, text));
  // The line `;10 2 1 1 2 2` holds the scaled capacity (1 * 10), the number of bins and then each
  // object's bin counted from 1, whereas the `Workstation` headings count from 0. Within a bin the
  // objects are listed from last to first.
  EXPECT_EQ(text, "4 operations\n"
                  "1.0 cycle time\n;\n"
                  "2 workstations\n;\n"
                  ";10 2 1 1 2 2\n"
                  ";\nWorkstation 0\n;1.0 worktime\n2 operations:\n"
                  "Op001\t\t0.4\nOp000\t\t0.6\n"
                  ";\nWorkstation 1\n;1.0 worktime\n2 operations:\n"
                  "right\t\t0.5\nleft\t\t0.5\n");
}

TEST(BpIndi, FiguresOfTheGrouping)
{
  layerfixture run(layerkind::binpacking);
  ASSERT_TRUE(run.load("1 10 4 2\n6\n4\n5\n5\n"));
  curinstance->preparererun(run.pop);
  bpindi& x = bpmember(run.pop, 0);
  x.unassignall();
  // The fitness is a mean over the groups; with no groups the answer has to be 0 and not a
  // division by zero.
  EXPECT_EQ(dvalue(x.evaluate()), 0.0); // no groups
  struct {
    std::vector<std::vector<uint16_t>> groups;
    int32_t bench0, bench1;
    bool stop;
    double fitness;
  } cases[] = {
      {{{0, 1}, {2, 3}}, 1, 0, true, 1.0},
      {{{0}, {1}, {2, 3}}, 0, 0, false, (0.36 + 0.16 + 1.0) / 3},
  };
  for (const auto& c : cases) {
    buildgrouping(x, c.groups);
    EXPECT_EQ(x.benchmarkreached(0), c.bench0);
    EXPECT_EQ(x.benchmarkreached(1), c.bench1);
    EXPECT_EQ(x.benchmarkreached(2), 0);
    EXPECT_EQ(x.stopcondition(), c.stop);
    EXPECT_NEAR(dvalue(x.evaluate()), c.fitness, 1e-12);
  }
}

TEST(BpIndi, EmptyRandomGroupsEndsWhenNoGroupIsHalfFull)
{
  layerfixture run(layerkind::binpacking);
  ASSERT_TRUE(run.load("1 10 6\n1\n1\n1\n1\n1\n1\n"));
  bpindi& x = bpmember(run.pop, 0);
  buildgrouping(x, {{0}, {1}, {2}, {3}, {4}, {5}});
  int32_t emptied = x.emptyrandomgroups();
  // Each group is filled to a tenth only, yet the emptying ends after three of the six. The three
  // objects set free wait in the phantom group.
  EXPECT_EQ(emptied, 3);
  EXPECT_EQ(x.k, 3);
  EXPECT_EQ(x.phantom().count, 3);
  EXPECT_EQ(checkgrouping(x), "");
}

TEST(BpRun, EightPerfectTripletsStopAtEightBins)
{
  layerfixture run(layerkind::binpacking, 1, 16);
  // Eight bins of 100 filled exactly by three objects each.
  const int triplets[8][3] = {{50, 30, 20}, {45, 35, 20}, {40, 33, 27}, {48, 26, 26},
                              {44, 31, 25}, {38, 37, 25}, {42, 29, 29}, {47, 28, 25}};
  std::string text = "1 100 24 8\n";
  for (const auto& t : triplets)
    for (int size : t)
      text += std::to_string(size) + "\n";
  ASSERT_TRUE(run.load(text));
  // A backstop: a run that ends for another reason than the stop condition fails the next check.
  run.pop->timelimit = 20000;
  EXPECT_EQ(optimizeloop(run.pop, 100000, 0, true), reasonstopcondition);
  EXPECT_EQ(static_cast<groupoide*>(run.pop->bestcopy)->k, 8);
  EXPECT_EQ(minbins, 8);
}

} // namespace
