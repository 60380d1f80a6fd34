// The multi-product instance: the add limit, the solver record built from
// a line, its refusals, and the instance's answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/tavumgga.h"
#include "engine/framework/randomstate.h"
#include "engine/layers/binpacking/bpglobals.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/linefile.h"
#include "engine/linefile/linetables.h"
#include "tests/engine/layers/multiproduct/mplbtesting.h"

namespace {

std::vector<uint16_t> listof(const precedence& list) { return {list.numbers, list.numbers + list.count}; }

TEST(MplbAddLimit, FollowsTheOperationsPerStation)
{
  struct {
    uint32_t operations;
    int32_t stations;
    uint32_t limit;
  } cases[] = {
      {30, 10, 200}, {300, 10, 3}, {31, 10, 199}, {40, 10, 193}, {100, 10, 149},
      {200, 10, 76}, {290, 10, 10}, {500, 10, 3},  {30, 1, 3},    {30, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.operations) + " on " + std::to_string(c.stations));
    EXPECT_EQ(addlimitfor(c.operations, c.stations), c.limit);
  }
}

// One solver operation as loaded: what identifies it and how it is timed.
struct record {
  uint32_t row;
  int32_t link;
  uint8_t kind;
  uint8_t mode;
  std::vector<int32_t> times;
  std::vector<uint8_t> bits;
  uint32_t average;
  uint8_t operators;
  int8_t fixed;
  std::vector<uint16_t> predecessors;
};

void expectrecords(const std::vector<record>& expected)
{
  ASSERT_EQ(mplbdata.nops, expected.size());
  ASSERT_EQ(mplbdata.operations.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("operation " + std::to_string(i));
    const operation& op = mplbdata.operations[i];
    const record& e = expected[i];
    EXPECT_EQ(op.index, i);
    EXPECT_EQ(op.number, i);
    EXPECT_EQ(op.row, e.row);
    EXPECT_EQ(static_cast<int32_t>(op.link), e.link);
    EXPECT_EQ(op.kind, e.kind);
    EXPECT_EQ(op.timemode, e.mode);
    EXPECT_EQ(op.times, e.times);
    EXPECT_EQ(op.variantbits, e.bits);
    EXPECT_EQ(op.averagetime, e.average);
    EXPECT_EQ(op.merged, std::vector<uint16_t>{static_cast<uint16_t>(i)});
    EXPECT_EQ(opoperators[i], e.operators);
    EXPECT_EQ(opfixed[i], e.fixed);
    EXPECT_EQ(listof(predlist[i]), e.predecessors);
    EXPECT_EQ(mplbdata.solverindex[i], i);
  }
}

// Six rows, the two rows of the link "Bolts" merged into one operation
// (its times weighted over the variants its rows belong to: 12 in both,
// 6 in the wagon's 30 %: 13.80), a fixed robot operation taking the whole
// cycle in every variant, and a repeated predecessor kept once.
TEST(MplbLoad, TheFullFixture)
{
  mplbfixture run;
  ASSERT_EQ(run.loadline(linetext("full.tsv")), -1) << everything(run.host);
  EXPECT_EQ(mplbdata.lineops, 5);
  EXPECT_EQ(mplbdata.cycletime, 5000u);
  EXPECT_EQ(mplbdata.maxpeak, 6000u);
  EXPECT_EQ(binsize, 5000u);
  EXPECT_EQ(run.inst().NBROBJ, 5);
  EXPECT_EQ(mplbdata.variants->nvariants, 2);
  EXPECT_EQ(mplbdata.variants->percents, (std::vector<float>{70.0f, 30.0f}));
  expectrecords({
      {0, -1, 0, timesbykind, {1000, 0, 0}, {3}, 1000, 1, 0, {}},
      {1, 0, 0, timesbykind, {1380, 0, 0}, {3}, 1380, 2, 0, {0}},
      {2, -1, 1, timesfixed, {5000, 5000, 5000}, {0xFF}, 5000, 0, 1, {0}},
      {4, -1, 0, timesbykind, {700, 0, 0}, {3}, 700, 1, 0, {2, 1}},
      {5, 1, 1, timesbykind, {0, 400, 0}, {3}, 400, 1, 0, {2}},
  });
  EXPECT_EQ(listof(succlist[0]), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(listof(succlist[2]), (std::vector<uint16_t>{3, 4}));
  std::string log = run.host.logtext();
  EXPECT_NE(log.find("Number of operations         : 5(6)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Cycle Time                   : 5000\n"), std::string::npos);
  EXPECT_NE(log.find("Max Peak Time                : 6000\n"), std::string::npos);
  EXPECT_NE(log.find("Add limit 200.\n"), std::string::npos);
  // The line's seed and the display state.
  EXPECT_EQ(run.pop->runseed, 4711u);
  EXPECT_EQ(run.inst().shownvariant, -1);
  EXPECT_EQ(run.inst().variantspread, 1);
}

// The bundled example: eight rows, the link "Seat bolts" of two rows, two
// variants of 60 and 40 %.
TEST(MplbLoad, TheBundledExample)
{
  mplbfixture run;
  ASSERT_EQ(run.loadline(linetext("example.tsv")), -1) << everything(run.host);
  EXPECT_EQ(mplbdata.cycletime, 4000u);
  EXPECT_EQ(mplbdata.maxpeak, 4500u);
  expectrecords({
      {0, -1, 0, timesbykind, {1000, 0, 0}, {3}, 1000, 1, 0, {}},
      {1, -1, 0, timesbykind, {1200, 0, 0}, {3}, 1200, 1, 0, {0}},
      {2, -1, 1, timesbykind, {0, 1500, 0}, {3}, 1500, 1, 0, {0}},
      {3, 0, 0, timesbykind, {1200, 0, 0}, {3}, 1200, 1, 0, {1}},
      {5, -1, 0, timesbykind, {800, 0, 0}, {2}, 800, 1, 0, {2}},
      {6, -1, 0, timesbykind, {900, 0, 0}, {1}, 900, 1, 0, {2}},
      {7, -1, 0, timesbykind, {700, 0, 0}, {3}, 700, 1, 0, {3, 4, 5}},
  });
}

// A line with the single variant "UniqueModel" gives every operation all
// variant bits; the models of a bill of material give one variant each
// (after "Custom models"), an option's operation only its models'.
TEST(MplbLoad, VariantBitsOfSingleAndModelVariants)
{
  {
    mplbfixture run;
    ASSERT_EQ(run.loadline(linetext("minimal.tsv")), -1) << everything(run.host);
    expectrecords({{0, -1, 0, timesbykind, {300, 0, 0}, {0xFF}, 300, 1, 0, {}},
                   {1, -1, 0, timesbykind, {400, 0, 0}, {0xFF}, 400, 1, 0, {}}});
    EXPECT_EQ(addlimit, 3u);
  }
  {
    mplbfixture run;
    ASSERT_EQ(run.loadline(linetext("bom.tsv")), -1) << everything(run.host);
    ASSERT_EQ(mplbdata.variants->nvariants, 3);
    std::vector<uint8_t> bits;
    for (const operation& op : mplbdata.operations)
      bits.push_back(op.variantbits.at(0));
    EXPECT_EQ(bits, (std::vector<uint8_t>{7, 3, 5, 7, 7}));
  }
}

// Implicit variants (bill-of-material nodes, no models): no variant bits,
// the three kind times of the run-time operation.
TEST(MplbLoad, ImplicitVariantsHaveNoVariantBits)
{
  mplbfixture run;
  std::string line = bomline("PreferredCT\t10", {"0\tA\tA\tM\t4", "1\tB\tB\tR\t2"}, "50", {"0\t0", "1\t-1"});
  ASSERT_EQ(run.loadline(line), -1) << everything(run.host);
  ASSERT_EQ(orgfile->implicitvariants, 1);
  EXPECT_EQ(mplbdata.variants->nvariants, 0);
  ASSERT_EQ(mplbdata.nops, 2u);
  EXPECT_TRUE(mplbdata.operations[0].variantbits.empty());
  EXPECT_EQ(mplbdata.operations[0].times, (std::vector<int32_t>{200, 0, 0}));
  EXPECT_EQ(mplbdata.operations[1].times, (std::vector<int32_t>{0, 200, 0}));
  EXPECT_EQ(mplbdata.operations[1].averagetime, 200u);
}

// A predecessor number that names no run-time operation is skipped with
// a message, never used as an index; an operation marked as merged joins
// the record before it.
TEST(MplbLoad, UnknownPredecessorsAndMergedOperations)
{
  mplbfixture run;
  intptr_t handle = run.convert(linetext("example.tsv"));
  ASSERT_NE(handle, 0) << everything(run.host);
  datainout->ops[6].preds[0] = 999;
  datainout->ops[5].merged = 1;
  ASSERT_TRUE(run.inst().loadinstance(handle)) << everything(run.host);
  EXPECT_NE(run.host.logtext().find("names predecessor 999"), std::string::npos) << run.host.logtext();
  ASSERT_EQ(mplbdata.nops, 6u);
  EXPECT_EQ(mplbdata.solverindex, (std::vector<uint16_t>{0, 1, 2, 3, 4, 4, 5}));
  EXPECT_EQ(mplbdata.operations[4].merged, (std::vector<uint16_t>{4, 5}));
  EXPECT_EQ(mplbdata.operations[4].mergedcount, 2);
  // Operation 6 named 3 twice (the two rows of the link), 4 and 5: 999
  // replaced the first 3, the other is kept once, 4 and 5 are one record.
  EXPECT_EQ(listof(predlist[5]), (std::vector<uint16_t>{3, 4}));
  EXPECT_EQ(run.inst().NBROBJ, 6);
}

TEST(MplbLoad, Refusals)
{
  struct {
    const char* name;
    std::string line;
    bool othermodel;
    const char* message;
  } cases[] = {
      {"a model that is not the current one", linetext("minimal.tsv"), true, "is not the current one"},
      {"a cycle time of 0", "<FILE INFO>\nPreferredCT\t0\n</FILE INFO>\n" + linetext("minimal.tsv"), false,
       "Cycle time 0"},
      {"cyclic precedences",
       "<OPERATION TABLE>\n0\tA\tA\tM\t1\n1\tB\tB\tM\t1\n2\tC\tC\tM\t1\n</OPERATION TABLE>\n"
       "<PRECEDENCE CONSTRAINTS>\n1\t0\n2\t1\n0\t2\n</PRECEDENCE CONSTRAINTS>\n"
       "<WORKSTATION TABLE>\n0\tW\tM\t0\t10\t12\n</WORKSTATION TABLE>\n",
       false, "form a cycle"},
      {"fixed stations against a precedence",
       "<OPERATION TABLE>\n0\tA\tA\tM\t1\n1\tB\tB\tM\t1\n</OPERATION TABLE>\n"
       "<PRECEDENCE CONSTRAINTS>\n0\t1\n</PRECEDENCE CONSTRAINTS>\n"
       "<WORKSTATION TABLE>\n0\tW\tM\t0\t10\t12\n1\tV\tM\t0\t10\t12\n</WORKSTATION TABLE>\n"
       "<OPERATION STATION TABLE>\n0\t0\t0\n1\t1\t0\n</OPERATION STATION TABLE>\n",
       false,
       "Operation 1 is fixed on station 1 and operation 0 on the earlier station 0, yet operation 1 must come "
       "before operation 0: the fixed stations contradict the precedences.\n"},
      {"fixed stations against precedences across three stations",
       "<OPERATION TABLE>\n0\tA\tA\tM\t1\n1\tB\tB\tM\t1\n2\tC\tC\tM\t1\n3\tD\tD\tM\t1\n</OPERATION TABLE>\n"
       "<PRECEDENCE CONSTRAINTS>\n3\t2\n0\t3\n</PRECEDENCE CONSTRAINTS>\n"
       "<WORKSTATION TABLE>\n0\tW\tM\t0\t10\t12\n1\tV\tM\t0\t10\t12\n2\tU\tM\t0\t10\t12\n</WORKSTATION TABLE>\n"
       "<OPERATION STATION TABLE>\n0\t0\t0\n1\t1\t0\n2\t2\t0\n</OPERATION STATION TABLE>\n",
       false,
       "Operation 1 is fixed on station 1 and operation 0 on the earlier station 0, yet operation 1 must come "
       "before operation 0: the fixed stations contradict the precedences.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mplbfixture run;
    intptr_t handle = run.convert(c.line);
    ASSERT_NE(handle, 0) << everything(run.host);
    DataInOut other;
    EXPECT_FALSE(run.inst().loadinstance(c.othermodel ? reinterpret_cast<intptr_t>(&other) : handle));
    EXPECT_NE(run.host.logtext().find(c.message), std::string::npos) << run.host.logtext();
  }
}

// The chart windows are set up through the host when the instance is made.
std::vector<std::string> windowcalls;

TEST(MplbInstance, SetsUpTheChartWindows)
{
  recordinghost host;
  windowcalls.clear();
  setgrcontrolwinfunc([](int32_t w) { windowcalls.push_back("control " + std::to_string(w)); });
  setwinsizefunc([](int32_t w, int32_t x, int32_t y) {
    windowcalls.push_back("size " + std::to_string(w) + " " + std::to_string(x) + "x" + std::to_string(y));
  });
  setwinpropfunc([](int32_t w, int32_t, int32_t, int32_t, int32_t, uint8_t, int32_t, const char* help) {
    windowcalls.push_back("prop " + std::to_string(w) + (help != nullptr ? std::string(" ") + help : ""));
  });
  setwintitlefunc([](int32_t w, const char* title) { windowcalls.push_back("title " + std::to_string(w) + " " + title); });
  { mplbinstance made; }
  EXPECT_EQ(windowcalls, (std::vector<std::string>{
                             "control 3", "size 0 800x400", "prop 0", "size 1 400x600", "prop 1",
                             "title 1 KESTRAVA Station Details", "size 2 400x600", "prop 2",
                             "title 2 KESTRAVA Precedence Graph", "size 3 400x300",
                             "prop 3 Interface\\AboutDialogBox.htm", "title 3 KESTRAVA Optimization Progress"}));
}

TEST(MplbInstance, FileOperationsAreNotSupported)
{
  mplbfixture run;
  EXPECT_EQ(run.inst().randominstance(0, run.pop), 0);
  EXPECT_EQ(run.inst().readinstancefile("x", 0, run.pop, 0), 0);
  EXPECT_EQ(run.inst().saveinstance("x", run.pop), 0);
  EXPECT_EQ(run.inst().randinstance4ext(), 0);
  std::string log = run.host.logtext();
  for (const char* text : {" *** ERROR: Random instance called.\n", " *** ERROR: Read instance called.\n",
                           " *** ERROR: Save instance called.\n", "Call Rand Instance\n"})
    EXPECT_NE(log.find(text), std::string::npos) << text;
}

TEST(MplbInstance, ReadsAFileAndFreesTheParsedLine)
{
  mplbfixture run;
  std::string path = run.write(linetext("full.tsv"));
  intptr_t handle = run.inst().readinstance4ext(path.c_str());
  ASSERT_NE(handle, 0) << everything(run.host);
  EXPECT_EQ(handle, reinterpret_cast<intptr_t>(datainout));
  EXPECT_TRUE(run.inst().loadinstance(handle));
  EXPECT_EQ(run.inst().freedata4ext(handle), 1);
  EXPECT_EQ(orgfile, nullptr);
}

// A line that does not load, read from text or from a file, keeps no
// parsed record: the host gets no handle to free it with, and a library
// unloaded afterwards would lose it. The refusals come at the operations,
// at a later section, and in the conversion after a complete read.
TEST(MplbInstance, ALineThatDoesNotLoadKeepsNoParsedLine)
{
  std::string variants = "<VARIANTS TABLE>\n";
  for (int v = 0; v < 1100; ++v)
    variants += std::to_string(v) + "\tV" + std::to_string(v) + "\t1\t0\t0\t0\n";
  variants += "</VARIANTS TABLE>\n";
  const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"an operation of an unknown kind", "<OPERATION TABLE>\n0\tOp\tC\tQ\tx\n</OPERATION TABLE>\n"},
      {"more variants than a line may have", linetext("minimal.tsv") + variants},
      {"a cycle time out of range", "<FILE INFO>\nPreferredCT\t99999999\n</FILE INFO>\n" + linetext("minimal.tsv")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool fromfile : {false, true}) {
      SCOPED_TRACE(fromfile ? "from a file" : "from text");
      mplbfixture run;
      // A line loaded before is replaced by the refused one.
      ASSERT_NE(run.convert(linetext("full.tsv")), 0) << everything(run.host);
      ASSERT_NE(orgfile, nullptr);
      std::string text = c.line;
      const intptr_t handle = fromfile ? run.inst().readinstance4ext(run.write(text).c_str())
                                       : run.inst().setinstancememio(text.data(), nullptr);
      EXPECT_EQ(handle, 0) << everything(run.host);
      EXPECT_EQ(orgfile, nullptr);
    }
  }
}

TEST(MplbInstance, CanCloseAsksOnlyForALineGivenAsText)
{
  {
    mplbfixture run;
    std::string path = run.write(linetext("minimal.tsv"));
    ASSERT_TRUE(run.inst().loadinstance(run.inst().readinstance4ext(path.c_str())));
    EXPECT_EQ(run.inst().canclose(run.pop), -1);
    EXPECT_TRUE(run.host.questions().empty());
  }
  {
    mplbfixture run;
    ASSERT_EQ(run.loadline(linetext("minimal.tsv")), -1);
    run.host.answer({false, true});
    EXPECT_EQ(run.inst().canclose(run.pop), 0);
    EXPECT_EQ(run.result, nullptr);
    EXPECT_EQ(run.inst().canclose(run.pop), 1);
    ASSERT_NE(run.result, nullptr);
    EXPECT_STREQ(run.result, ";Sorry, result output not available in MPLB.\n");
    ASSERT_EQ(run.host.questions().size(), 2u);
    EXPECT_EQ(run.host.questions()[0], "Stop the optimization and\nreturn the results?");
  }
}

// Every thread's record carries the sliding search's arrays, sized for
// the line.
TEST(MplbInstance, ThreadRecordsCarryTheSlideArrays)
{
  mplbfixture run;
  ASSERT_EQ(run.loadline(linetext("full.tsv")), -1);
  threaddatatype* record = nullptr;
  ASSERT_TRUE(run.inst().newthreaddata(&record));
  EXPECT_EQ(record->threadnbr, -1);
  ASSERT_TRUE(run.inst().allocthreadarrays(record));
  auto* slide = static_cast<mplbthdatatype*>(record)->slidearrays;
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->counters.size(), 5u);
  EXPECT_EQ(slide->companions.size(), 6u);
  run.inst().freethreaddata(record);
}

} // namespace
