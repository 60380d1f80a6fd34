#include "engine/product/solutionoutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/csvwriter.h"
#include "engine/product/productstartup.h"
#include "engine/product/solutionwriters.h"
#include "tests/engine/layers/layertesting.h"
#include "tests/engine/linefile/linetesting.h"
#include "tests/engine/product/producttesting.h"
#include "tests/engine/text/csvfields.h"

namespace {

// The stations of the example's eight operations (row 6 on none), the
// operators of two of them, and starts in hundredths.
solutionview exampleview()
{
  solutionview view;
  view.stations = 3;
  view.operators = {1, 2, 1};
  view.opstations = {0, 0, 1, 0, 0, 1, -1, 2};
  view.opoperators.assign(8, {});
  view.opoperators[2] = {0, 1};
  view.opoperators[5] = {1};
  view.opstarts = {0, 1000, 0, 2200, 2800, 1500, 0, 3100};
  view.cost = 0.125;
  return view;
}

class SolutionOutput : public LineTest {
protected:
  // Writes the output of the parsed line, keeps that line in `original`
  // and reads the output back into `orgfile`.
  bool writeandread(const solutionview& view)
  {
    QMString text;
    if (!writeoutputfile(view, text))
      return false;
    written = text.text;
    original.reset(orgfile);
    orgfile = nullptr;
    return parse(written);
  }

  std::string written;
  std::unique_ptr<orgfileclass> original;
};

TEST_F(SolutionOutput, ACommaSeparatedLineReadsBackWithTheSolution)
{
  ASSERT_TRUE(parse(quotingline())) << host.logtext();
  EXPECT_STREQ(solutionfilefilter(), "Comma-separated values (*.csv)|*.csv");
  // A variant name and a memo line that would make their lines a comment
  // and a separator.
  orgfile->varnames[0] = ";Sedan";
  ASSERT_TRUE(orgfile->memo.addtext("@ closing the memo\n"));
  const solutionview view = exampleview();
  ASSERT_TRUE(writeandread(view)) << host.logtext() << written;

  // The same line, with the solution's stations and the run's operators
  // of every station.
  for (size_t k = 0; k < 8; ++k)
    original->ops[k].station = view.opstations[k];
  original->workstations->operators[1] = 2;
  expectsameline(*original, *orgfile);
  EXPECT_EQ(orgfile->ops[0].name, "Load \"body\", left");
  EXPECT_EQ(orgfile->ops[1].code, "\"Q1");
  EXPECT_EQ(orgfile->links->names[0], "Seat bolts, pair");
  EXPECT_STREQ(orgfile->memo.text, "1.0\nAdministrator\nSmall test line, 8 operations\n@ closing the memo\n"
                                   "Optimized (cf 0.125) (s/b 20.000)\n");
  // The operator lists and starts stand after the operators' count.
  EXPECT_NE(written.find(",Weld roof,OP02,0;,1,1,1,0;1;,0,\n"), std::string::npos) << written;
  EXPECT_NE(written.find(",Fit roof rails,OP05,2;,1,1,1,1;,15,\n"), std::string::npos) << written;
  EXPECT_NE(written.find(",Fit sunroof,OP06,2;,-1,1,1,,0,\n"), std::string::npos) << written;
  EXPECT_NE(convertlinemodel(nullptr), nullptr) << host.logtext();
}

TEST_F(SolutionOutput, FileVersionThreeWritesNeitherVariantNamesNorColours)
{
  ASSERT_TRUE(parse(linefixture("example.csv"))) << host.logtext();
  orgfile->fileversion = 3;
  ASSERT_TRUE(writeandread(exampleview())) << host.logtext() << written;
  EXPECT_EQ(written.find("Sedan"), std::string::npos);
  EXPECT_EQ(written.find(";Color"), std::string::npos);
  EXPECT_EQ(orgfile->varpercents, original->varpercents);
  for (int32_t k = 0; k < 8; ++k)
    EXPECT_EQ(variantsof(*orgfile, k), variantsof(*original, k)) << "row " << k;
}

// Implicit variants keep their BOM lines, nodes and durations; the memo
// gains one line per save.
TEST_F(SolutionOutput, ImplicitVariantsKeepTheirBomLines)
{
  ASSERT_TRUE(parse(linefixture("implicit.csv"))) << host.logtext();
  solutionview view;
  view.stations = 2;
  view.operators = {1, 1};
  view.opstations = {0, 1, 1};
  view.opoperators.assign(3, {});
  view.opstarts = {0, 0, 1500};
  view.cost = 0.25;
  ASSERT_TRUE(writeandread(view)) << host.logtext() << written;
  expectsameline(*original, *orgfile);
  EXPECT_EQ(orgfile->bomgraphlines, original->bomgraphlines);
  EXPECT_EQ(orgfile->opbomnodes, original->opbomnodes);
  EXPECT_EQ(orgfile->varnamesline, original->varnamesline);
  EXPECT_EQ(orgfile->varpercentsline, original->varpercentsline);
  EXPECT_EQ(std::string(orgfile->memo.text), std::string(original->memo.text) + "Optimized (cf 0.250) (s/b 0.500)\n");
}

TEST_F(SolutionOutput, ASectionedLineStartsWithTheNewStationTable)
{
  ASSERT_TRUE(parse(linefixture("example.tsv"))) << host.logtext();
  EXPECT_STREQ(solutionfilefilter(), "Tab-separated values (*.tsv)|*.tsv");
  const std::string textcopy = orgfile->textcopy;
  const solutionview view = exampleview();
  ASSERT_TRUE(writeandread(view)) << host.logtext() << written;

  const std::string head = "<OPERATION STATION TABLE>\n//OPERATION ID[INT]\tSTATION ID[INT]\tMOVABLE [I1]\n"
                           "0\t0\t1\n1\t0\t1\n2\t1\t1\n3\t0\t1\n4\t0\t1\n5\t1\t1\n6\t-1\t1\n7\t2\t1\n"
                           "</OPERATION STATION TABLE>\n" +
                           std::string(148, '_') + "\n\n";
  EXPECT_EQ(written, head + textcopy);
  for (size_t k = 0; k < 8; ++k)
    original->ops[k].station = view.opstations[k];
  expectsameline(*original, *orgfile);
}

TEST_F(SolutionOutput, ASavedSectionedLineReplacesTheHeaderBeforeIt)
{
  ASSERT_TRUE(parse(linefixture("example.tsv"))) << host.logtext();
  QMString expected;
  ASSERT_TRUE(writeoutputfile(exampleview(), expected));
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs(";Results of Genetic Algorithm\n;Best solution:\n", file);
  EXPECT_TRUE(savesolutiontext(exampleview(), file));
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
    text += static_cast<char>(c);
  std::fclose(file);
  EXPECT_EQ(text, expected.text);
}

TEST_F(SolutionOutput, AnIncompleteTextOrAFailedWriteIsNoSave)
{
  ASSERT_TRUE(parse(linefixture("example.csv"))) << host.logtext();
  struct {
    const char* name;
    solutionview view;
    std::string message;
  } cases[] = {
      {"a station beyond the run's", [] { solutionview v = exampleview(); v.opstations[3] = 3; return v; }(),
       "Operation 3 on station 3, beyond the 3 stations.\n"},
      {"too few operations", [] { solutionview v = exampleview(); v.opstarts.pop_back(); return v; }(),
       "The solution does not fit the line of 8 operations.\n"},
      {"a line over the reader's room",
       [] { solutionview v = exampleview(); v.opoperators[0].assign(1600, 1); return v; }(),
       "Line 7 of the text holds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.clear();
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(savesolutiontext(c.view, file));
    EXPECT_EQ(std::ftell(file), 0);
    std::fclose(file);
    EXPECT_NE(host.logtext().find(c.message), std::string::npos) << host.logtext();
  }
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(savesolutiontext(exampleview(), full));
  std::fclose(full);
}


// The example line as a product run: station 0 with three operators
// (PERT mode when `pert`), "Fit harness" needing two of them.
std::string productline(bool pert)
{
  std::string text = linefixture("example.csv");
  if (pert) {
    text = replaced(text, "0,Station A,Manual,\"*;*;*;!*\",1,40,45,1,", "0,Station A,Manual,\"*;*;*;!*\",1,40,45,3,");
    text = replaced(text, "Fit harness,OP01,0;,,1,1", "Fit harness,OP01,0;,,1,2");
  }
  return text;
}

// The written line of operation `row`.
std::string operationline(const std::string& text, int row)
{
  const size_t at = text.find("\n" + std::to_string(row) + ",1.000,");
  return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// The Operator List field of an operation line: the 17th field.
std::string operatorlist(const std::string& line) { return csvfields(line).at(16); }

class ProductSolutionOutput : public testing::TestWithParam<bool /*pert*/> {
protected:
  void SetUp() override
  {
    ASSERT_EQ(f.load(productline(GetParam())), -1) << everything(f.host);
    ASSERT_EQ(pertengaged, GetParam() ? 1 : 0);
    m = std::make_unique<timedmember>(f.member(0), f.pop->masterrecord);
    ASSERT_TRUE(m->prepared);
    // Rows 3 and 4 share their link's solver operation (3); row 6 (solver
    // operation 5) is on no station.
    m->place({{0, 1}, {2, 4}, {3, 6}});
  }

  productfixture f;
  std::unique_ptr<timedmember> m;
};

TEST_P(ProductSolutionOutput, TheSolutionIsWrittenFromItsStations)
{
  EXPECT_EQ(productwriters.outputfile, static_cast<bool (*)(individual*, QMString&)>(&writeoutputfile));
  EXPECT_EQ(productwriters.stationtable, static_cast<bool (*)(individual*, QMString&)>(&writeopstationtable));
  const size_t boundtimings = m->data.pertbody->varianttimes.size();
  QMString output;
  ASSERT_TRUE(writeoutputfile(&m->x, output)) << everything(f.host);
  const std::string text = output.text;

  const int32_t stations[8] = {0, 0, 1, 2, 2, 1, -1, 2};
  for (int row = 0; row < 8; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const std::vector<std::string> fields = csvfields(operationline(text, row));
    ASSERT_GE(fields.size(), 18u) << text;
    EXPECT_EQ(fields[13], std::to_string(stations[row]));
    if (!GetParam() || stations[row] < 0) {
      EXPECT_EQ(fields[16], "");
      continue;
    }
    // The operators whose kept schedule holds the operation, by the
    // schedule records themselves (rows or solver operations, as timed).
    const tavuinfo& ws = m->station(static_cast<uint16_t>(stations[row]));
    EXPECT_NE(ws.secondvalid, 0) << "the station was timed for the output";
    const uint16_t solver = m->x.resolveop(row);
    std::string expected;
    for (uint32_t j = 0; j < wsoperators[stations[row]]; ++j) {
      bool works = false;
      for (const schedulerecord& r : m->data.schedule(ws, j))
        works = works || r.op == row || (r.op == solver && mplbdata.operations[solver].row == static_cast<uint32_t>(row));
      if (works)
        expected += std::to_string(j) + ";";
    }
    EXPECT_EQ(fields[16], expected);
    EXPECT_FALSE(expected.empty());
  }
  // Two operators work on "Fit harness".
  if (GetParam()) {
    EXPECT_EQ(operatorlist(operationline(text, 1)).size(), 4u);
  }
  // The timing for the output left the bound thread's arrays alone.
  EXPECT_EQ(m->data.pertbody->varianttimes.size(), boundtimings);
}

INSTANTIATE_TEST_SUITE_P(Modes, ProductSolutionOutput, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Pert" : "Plain"; });

} // namespace

// One station of two operators and two variants: V1 (60 %) holds a (10)
// and b (20), V2 (40 %) holds a and c (work 5 after a, on both operators,
// 250 each). By hand: V1 works a and b side by side, 2 x 2000 = 4000, the
// peak; V2 works a from 0 to 1000 and then c on both operators from 1000
// to 1250, 2 x 1250. c, which the peak's variant leaves out, is written as
// V2 works it.
TEST(ProductSolutionView, AnOperationTakesItsScheduleFromAVariantThatHoldsIt)
{
  testline line;
  line.info = "Seed\t11\nPreferredCT\t40\nAverageOptimization\t0\n";
  line.addop("a", 10);
  line.addop("b", 20);
  line.addop("c", 5).operators = 2;
  line.before(0, 2);
  line.addstation(40, 60, 2);
  line.extra = "<VARIANTS TABLE>\n0\tV1\t60\t0\t0\t0\n1\tV2\t40\t0\t0\t0\n</VARIANTS TABLE>\n"
               "<OPERATION VARIANTS TABLE>\n0\t1\t1\n1\t1\t0\n2\t0\t1\n</OPERATION VARIANTS TABLE>\n";
  productfixture f;
  ASSERT_EQ(f.load(line), -1) << everything(f.host);
  ASSERT_EQ(pertengaged, 1);
  timedmember m(f.member(0), f.pop->masterrecord);
  ASSERT_TRUE(m.prepared);
  m.place({{0, 1, 2}});
  solutionview view;
  ASSERT_TRUE(solutionviewof(&m.x, view)) << everything(f.host);
  EXPECT_NEAR(m.station(0).stationtime(), 0.6 * 4000 + 0.4 * 2500, 1e-3);
  EXPECT_EQ(view.opoperators[2], (std::vector<uint8_t>{0, 1}));
  EXPECT_NEAR(view.opstarts[2], 1000.0, 1e-3);
  // a and b as the peak's variant works them: side by side from 0.
  EXPECT_EQ(view.opoperators[0].size(), 1u);
  EXPECT_EQ(view.opoperators[1].size(), 1u);
  EXPECT_NE(view.opoperators[0], view.opoperators[1]);
  EXPECT_NEAR(view.opstarts[0], 0.0, 1e-3);
  EXPECT_NEAR(view.opstarts[1], 0.0, 1e-3);
}

// A comma-separated line the reader takes whose result could not be
// written back is refused when the run is set up, before any search, by a
// message naming its line. Operation 6 of the example (line 14) written
// back at its widest: its 33 characters up to the name, the name, and
// ",OP06,2;,-1,1,1,,0," (station -1 the longest of three, no operators,
// start 0), 52 and the name in all; in PERT mode its one operator as "2;"
// (the last of station 0's three) and the start as 2 digits (no schedule
// starts an operation after the line's 67.01 of work, its longest in any
// variant), 55 and the name.
TEST(ProductSolutionOutputRoom, ALineThatCannotBeWrittenBackIsRefusedAtLoad)
{
  struct {
    bool pert;
    size_t name;
    bool refused;
  } cases[] = {{false, 3025, true}, {false, 3020, true}, {false, 3019, false}, {true, 3017, true}, {true, 3016, false}, {true, 2982, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pert ? "PERT, " : "") + "a name of " + std::to_string(c.name));
    const std::string text = replaced(productline(c.pert), "Fit sunroof", std::string(c.name, 'n'));
    const size_t at = text.find("\n6,1.000,") + 1;
    ASSERT_LE(text.find('\n', at) - at, csvwriter::lineroom) << "the reader takes the line";
    productfixture f;
    const int32_t loaded = f.load(text);
    const std::vector<std::string> messages = f.host.messages();
    if (c.refused) {
      EXPECT_NE(loaded, -1);
      ASSERT_EQ(messages.size(), 1u) << everything(f.host);
      EXPECT_EQ(messages[0].rfind("Operation 6 (line 14 of the line file) cannot be written back", 0), 0u)
          << messages[0];
      continue;
    }
    ASSERT_EQ(loaded, -1) << everything(f.host);
    timedmember m(f.member(0), f.pop->masterrecord);
    ASSERT_TRUE(m.prepared);
    // Solver operations: rows 3 and 4 are one (3), row 6 is 5.
    m.place({{0, 1, 3}, {2, 4}, {5, 6}});
    QMString output;
    ASSERT_TRUE(writeoutputfile(&m.x, output)) << everything(f.host);
    const std::string written = output.text;
    for (size_t from = 0; from < written.size();) {
      const size_t end = std::min(written.find('\n', from), written.size());
      EXPECT_LE(end - from, csvwriter::lineroom) << written.substr(from, 40);
      from = end + 1;
    }
    EXPECT_NE(written.find("," + std::string(c.name, 'n') + ",OP06,2;,"), std::string::npos);
  }
}

// A product run's member saved through its own slot: the text reads back
// as the line, every operation on one of the run's stations.
TEST(ProductSolutionSave, AMemberSavesItsSolutionOutput)
{
  recordinghost host;
  threadconfig = 1;
  threadconfigset = 1;
  randseed = initialrandseed;
  ASSERT_TRUE(productstartup(4));
  std::string text = productline(true);
  char* result = nullptr;
  ASSERT_EQ(loadlinetext(gapopulation, text.data(), &result), -1) << everything(host);
  ASSERT_EQ(finishinit(gapopulation), 3) << everything(host);
  individual& x = *gapopulation->indis[0];
  EXPECT_STREQ(x.getsavefilefilter(), "Comma-separated values (*.csv)|*.csv");
  std::string saved;
  ASSERT_TRUE(savedsolution(x, saved)) << everything(host);
  const uint16_t stations = nbrws;
  layercleanup();
  std::free(result);

  ASSERT_TRUE(parselinetext(saved.data())) << everything(host) << saved;
  ASSERT_EQ(orgfile->nops, 8);
  for (const orgoptype& op : orgfile->ops)
    EXPECT_TRUE(op.station >= 0 && op.station < stations) << op.name << " on " << op.station;
  delete orgfile;
  orgfile = nullptr;
  threadconfig = 0;
  threadconfigset = 0;
  clearrunflags();
}
