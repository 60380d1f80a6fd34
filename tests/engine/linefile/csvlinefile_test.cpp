/*
 * Feeds comma-separated line texts to the parser and compares what comes out: the parsed line in
 * the global `orgfile`, the run-time model in `datainout`, and the log and message boxes collected
 * by `host`. Most texts start from a small line kept in pieces, of which a case changes one, or
 * from a file that is cut short or given other line ends. Accepted texts are checked field by
 * field or against the same line in the sectioned form; refused ones by the message and the line
 * number they name. `host` keeps collecting between parses, so the loops over cases clear it
 * before each one.
 */
#include "engine/linefile/csvlinefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/callbacks.h"
#include "engine/api/runflags.h"
#include "engine/linefile/orgfile.h"
#include "tests/engine/linefile/linetesting.h"

namespace {

// The line between two tables. At 51 characters it is shorter than the 64 after which a refused
// field is cut in the log, so messages quote it whole.
const std::string separator(51, '@');

// A small comma-separated line, one piece per table, so that a test can
// change one piece. Without comment lines, so that its lines are numbered
// as they are listed: header 1, cycle 2, operations 3 to 5, separator 6,
// variants 7 to 14, separator 15, positions 16 to 18, separator 19, links
// 20 and 21, separator 22, workstations 23 to 25, then the tail.
struct csvline {
  std::string header = "4711,3,6,";
  std::string cycle = "40,45,";
  // Fields in order: number, reliability, position, type, times M, R and A, fix, link, zoning,
  // name, code, precedences, workstation, movable, operators. The three rows differ on purpose:
  // the second is robotized, fixed, zoned and on a workstation, while the third is linked and
  // carries two further fields after its operators.
  std::vector<std::string> ops = {
      "0,1.000,*;*;*;!*,M,10,0,0,n,-1,{},Load body,OP00,,,1,1",
      "1,0.950,*;*;paint;!L,R,0,15,0,s,-1,(1:1),Weld roof,OP01,0;,1,0,2",
      "2,1.000,*;*;*;!*,M,6,0,0,n,0,{},Bolt seat,OP02,0;1;,,1,1,0;,1200",
  };
  // Number and type of the variants, their names, their percentages, one colour line per variant,
  // then one membership line per operation: its number followed by a flag for each variant, so
  // `1,1,0,` puts operation 1 into Sedan only.
  std::vector<std::string> variants = {"2,0,", "Sedan,Wagon,", "60.000,40.000,", "200,0,0,", "0,0,200,",
                                       "0,1,1,", "1,1,0,", "2,0,1,"};
  std::vector<std::string> positions = {"20,100,", "80,60,", "140,40,"};
  // The count, then number, description, red, green, blue, fix, type, workstation, movable and
  // position. Operation 2 refers to this link by its number 0.
  std::vector<std::string> links = {"1,", "0,Seat bolts,0,160,0,n,Manual,-1,0,*;*;*;!*"};
  // The last number of a row is the one read as the operators in file version 6: the second row
  // has 1 in its fifth field and 2 at its end, and 2 is expected.
  std::vector<std::string> workstations = {"2", "0,Station A,Manual,\"*;*;*;!*\",1,40,45,1,",
                                           "1,Robot cell,Robotized,\"*;*;*;!L\",1,42,48,2,"};
  std::string tail = separator + "\n20.000000,1,2.500000,1\n1.0\n\"Memo, quoted\"\n" + separator + "\n";

  std::string text() const
  {
    std::string text = header + "\n" + cycle + "\n";
    for (const auto* table : {&ops, &variants, &positions, &links, &workstations}) {
      // The operations follow the header and the cycle line directly; only the tables after them
      // are preceded by a separator.
      if (table != &ops)
        text += separator + "\n";
      for (const std::string& line : *table)
        text += line + "\n";
    }
    return text + tail;
  }
};

class CsvLineFile : public LineTest {
protected:
  // Parses and converts a line given in both forms and expects the two
  // parsed lines and models to be equal; the comma-separated ones are kept.
  void readbothforms(const std::string& sectionedtext, const std::string& commastext)
  {
    // The assertions leave only this helper when they fail, not the test that called it. Callers
    // therefore ask HasFatalFailure() before they use `orgfile` or `datainout`.
    ASSERT_TRUE(parse(sectionedtext)) << host.logtext();
    ASSERT_NE(convertlinemodel(nullptr), nullptr) << host.logtext();
    const std::unique_ptr<DataInOut> model = takemodel();
    // Takes the first line out of the global and clears it, so that the second parse fills a new
    // record while this one stays alive for the comparison and is freed at the end.
    const std::unique_ptr<orgfileclass> line(orgfile);
    orgfile = nullptr;
    ASSERT_TRUE(parse(commastext)) << host.logtext();
    ASSERT_NE(convertlinemodel(nullptr), nullptr) << host.logtext();
    expectsamemodel(*model, *datainout);
    expectsameline(*line, *orgfile);
  }
};

TEST_F(CsvLineFile, TheSmallLineFillsEveryField)
{
  ASSERT_TRUE(parse(csvline().text())) << host.logtext();
  ASSERT_NE(orgfile, nullptr);
  const orgfileclass& r = *orgfile;
  EXPECT_EQ(r.nops, 3);
  EXPECT_EQ(r.seed, 4711);
  EXPECT_EQ(r.fileversion, 6);
  EXPECT_EQ(r.preferredct, 40);
  EXPECT_EQ(r.preferredmp, 45);
  EXPECT_EQ(r.textcopy, "");

  // What the rows of the small line should give. Empty fields have their own results: no
  // workstation reads as -1 and no precedences as an empty text.
  struct {
    float reliability;
    const char* position;
    int8_t kind;
    std::vector<int32_t> times;
    uint8_t fixed;
    int32_t link;
    const char* zoning;
    const char* name;
    const char* precedences;
    int32_t station;
    uint8_t movable;
    uint8_t operators;
  } rows[] = {
      {1.0f, "*;*;*;!*", 0, {10, 0, 0}, 0, -1, "{}", "Load body", "", -1, 1, 1},
      {0.95f, "*;*;paint;!L", 1, {0, 15, 0}, 1, -1, "(1:1)", "Weld roof", "0;", 1, 0, 2},
      {1.0f, "*;*;*;!*", 0, {6, 0, 0}, 0, 0, "{}", "Bolt seat", "0;1;", -1, 1, 1},
  };
  for (int32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const orgoptype& op = r.ops[static_cast<size_t>(k)];
    const auto& want = rows[k];
    EXPECT_FLOAT_EQ(op.reliability, want.reliability);
    EXPECT_EQ(op.positiontext, want.position);
    EXPECT_EQ(op.kind, want.kind);
    // `kind` is a number and `kindset` a bit mask: robotized is kind 1 and so bit 1 << 1 = 2.
    EXPECT_EQ(op.kindset, 1 << want.kind);
    EXPECT_EQ(std::vector<int32_t>(op.times, op.times + 3), want.times);
    EXPECT_EQ(std::vector<int32_t>(op.bomtimes, op.bomtimes + 3), want.times);
    EXPECT_EQ(op.fixed, want.fixed);
    EXPECT_EQ(op.link, want.link);
    EXPECT_EQ(op.zoningrestriction, want.zoning);
    EXPECT_EQ(op.name, want.name);
    EXPECT_EQ(op.code, "OP0" + std::to_string(k));
    EXPECT_EQ(op.precedences, want.precedences);
    EXPECT_EQ(op.station, want.station);
    EXPECT_EQ(op.movable, want.movable);
    EXPECT_EQ(op.operators, want.operators);
    EXPECT_EQ(op.driftnext, nodrift);
    EXPECT_EQ(op.driftprevious, nodrift);
  }

  EXPECT_EQ(r.nvariants, 2);
  EXPECT_EQ(r.implicitvariants, 0);
  EXPECT_EQ(r.varnames, (std::vector<std::string>{"Sedan", "Wagon"}));
  EXPECT_EQ(r.varpercents, (std::vector<float>{60.0f, 40.0f}));
  // Colours are packed with red in the lowest byte, green above it and blue above that: 200,0,0
  // gives 200 and 0,0,200 gives 200 << 16.
  EXPECT_EQ(r.varcolors, (std::vector<int32_t>{200, 200 << 16}));
  // Membership flags turned into variant numbers: `0,1,1,` gives 0 and 1, `1,1,0,` gives 0, and
  // `2,0,1,` gives 1.
  EXPECT_EQ(variantsof(r, 0), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(variantsof(r, 1), (std::vector<int32_t>{0}));
  EXPECT_EQ(variantsof(r, 2), (std::vector<int32_t>{1}));

  // Positions X 20..140, Y 40..100.
  EXPECT_FLOAT_EQ(r.ops[1].graphx, 80.0f);
  // The drawing coordinates are the positions scaled to the line's own extent. The smallest X, 20,
  // lands on 2 and the largest, 140, on 368. The smallest Y, 40, lands on 25, and 60 lies 20 into
  // a span of 60: 20 * 563 / 60 + 25, about 212.7.
  EXPECT_FLOAT_EQ(r.ops[0].drawx, 2.0f);
  EXPECT_FLOAT_EQ(r.ops[2].drawx, 368.0f);
  EXPECT_FLOAT_EQ(r.ops[2].drawy, 25.0f);
  EXPECT_FLOAT_EQ(r.ops[1].drawy, 20.0f * 563.0f / 60.0f + 25.0f);

  ASSERT_NE(r.links, nullptr);
  EXPECT_EQ(r.links->count, 1);
  EXPECT_EQ(r.links->names[0], "Seat bolts");
  // Green alone, 160, sits in the second byte of the packed colour.
  EXPECT_EQ(r.links->colors[0], 160 << 8);
  EXPECT_EQ(r.links->kinds[0], 0);
  EXPECT_EQ(r.links->fixed[0], 0);
  EXPECT_EQ(r.links->positiontexts[0], "*;*;*;!*");

  ASSERT_NE(r.workstations, nullptr);
  const WSProperties& ws = *r.workstations;
  EXPECT_EQ(ws.count, 2);
  EXPECT_EQ(ws.names[1], "Robot cell");
  EXPECT_EQ(ws.kinds[1], 1);
  // The kind as a bit here too: manual gives 1 and robotized 2.
  EXPECT_EQ(ws.kindnumbers[0], 1);
  EXPECT_EQ(ws.kindnumbers[1], 2);
  EXPECT_EQ(ws.positiontexts[1], "*;*;*;!L");
  EXPECT_EQ(ws.cycletimes[1], 42);
  EXPECT_EQ(ws.peaktimes[1], 48);
  EXPECT_EQ(ws.operators[0], 1);
  EXPECT_EQ(ws.operators[1], 2);
  // The maximum over the stations, 48 from the second against 45 from the first.
  EXPECT_EQ(ws.largestpeak, 48);

  EXPECT_FLOAT_EQ(r.AverageOptimization, 20.0f);
  EXPECT_EQ(r.IncludeSolution, 1);
  EXPECT_FLOAT_EQ(r.MaxFitPercentage, 2.5f);
  EXPECT_EQ(r.StopWhenAllFits, 1);
  // The pointer is asserted first because the string comparison needs a text. The memo loses the
  // quotes around a quoted line, keeps the comma inside it and ends each line with a line feed.
  ASSERT_NE(r.memo.text, nullptr);
  EXPECT_STREQ(r.memo.text, "1.0\nMemo, quoted\n");

  // Compared whole, so an additional warning or a changed order of entries fails here as well.
  EXPECT_EQ(host.logtext(), "Reading explicit variants (2 models).\nNumber of Workstations       : 2\n");
  EXPECT_EQ(host.log().at(0).style, 0x1007F00u);
}

TEST_F(CsvLineFile, ABannerIsLoggedWithoutItsStars)
{
  ASSERT_TRUE(parse(";comment\n*First line\n**Second\n" + csvline().text())) << host.logtext();
  const auto log = host.log();
  // Guards the indexing of the four entries below. The comment line leaves no entry of its own:
  // the log opens with an empty line, then come the two banner lines and another empty one.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0].text, "\n");
  EXPECT_EQ(log[0].style, 0u);
  EXPECT_EQ(log[1].text, "First line\n");
  EXPECT_EQ(log[1].style, 0x100007Fu);
  // Only one star is taken off, so `**Second` keeps its other one.
  EXPECT_EQ(log[2].text, "*Second\n");
  EXPECT_EQ(log[3].text, "\n");
  EXPECT_EQ(log[3].style, 0u);
}

// Texts the form allows, each with what it shows.
TEST_F(CsvLineFile, AcceptedVariations)
{
  // `change` edits a fresh copy of the small line, and `check` gets the parsed line together with
  // the log of that parse alone.
  struct {
    const char* name;
    std::function<void(csvline&)> change;
    std::function<void(const orgfileclass&, const std::string& log)> check;
  } cases[] = {
      {"the text ends right after the workstations", [](csvline& l) { l.tail = ""; },
       [](const orgfileclass& r, const std::string&) {
         // Without parameters and memo the text is still a whole line, and their fields stay at 0.
         EXPECT_EQ(r.memo.length, 0);
         EXPECT_EQ(r.AverageOptimization, 0.0f);
         EXPECT_EQ(r.IncludeSolution, 0);
       }},
      {"a line after the workstations that is no separator ends the text",
       [](csvline& l) { l.tail = "whatever follows\n" + separator + "\n"; },
       [](const orgfileclass& r, const std::string&) { EXPECT_EQ(r.memo.length, 0); }},
      {"parameters with missing fields and an empty memo",
       [](csvline& l) { l.tail = separator + "\n0.5\n" + separator + "\n"; },
       [](const orgfileclass& r, const std::string&) {
         // The parameters line holds a single field, so the ones that are missing read as 0. The
         // memo is closed at once and has length 0, with no line feed counted.
         EXPECT_FLOAT_EQ(r.AverageOptimization, 0.5f);
         EXPECT_EQ(r.MaxFitPercentage, 0.0f);
         EXPECT_EQ(r.StopWhenAllFits, 0);
         EXPECT_EQ(r.memo.length, 0);
       }},
      {"a position beyond 16 bits is held to them", [](csvline& l) { l.positions[1] = "40000,60,"; },
       [](const orgfileclass& r, const std::string& log) {
         // The X is limited before the drawing coordinates are worked out: 32767 is then the
         // largest X of the line and lands on the right edge. The Y of the same line is untouched.
         EXPECT_FLOAT_EQ(r.ops[1].graphx, 32767.0f);
         EXPECT_FLOAT_EQ(r.ops[1].graphy, 60.0f);
         EXPECT_FLOAT_EQ(r.ops[1].drawx, 368.0f); // the largest X: 2 + 366
         EXPECT_NE(log.find("Position X 40000 of operation 1 lies outside -32768 to 32767: 32767 is kept.\n"),
                   std::string::npos)
             << log;
       }},
      {"a memo line of 3071 characters",
       [](csvline& l) { l.tail = separator + "\n0,0,0,0\n" + std::string(3071, 'm') + "\n" + separator + "\n"; },
       [](const orgfileclass& r, const std::string&) { EXPECT_EQ(r.memo.length, 3072); }},
      {"a link line of five fields: old format, manual, not fixed",
       [](csvline& l) { l.links[1] = "0,Seat bolts,1,2,3"; },
       [](const orgfileclass& r, const std::string& log) {
         // With five fields the row stops after the colour, and what would follow gets defaults.
         // The colour 1, 2, 3 packs to 0x030201, which also shows the byte order with three
         // different values.
         EXPECT_NE(log.find("***** Warning old format no type for links..."), std::string::npos);
         EXPECT_EQ(r.links->kinds[0], 0);
         EXPECT_EQ(r.links->fixed[0], 0);
         EXPECT_EQ(r.links->colors[0], 0x030201);
         EXPECT_EQ(r.links->positiontexts[0], "");
       }},
      {"a fixed robotized link", [](csvline& l) { l.links[1] = "0,Seat bolts,0,160,0,s,Robotized,-1,0,*;*;*;!R"; },
       [](const orgfileclass& r, const std::string& log) {
         EXPECT_EQ(log.find("Warning"), std::string::npos);
         EXPECT_EQ(r.links->kinds[0], 1);
         EXPECT_EQ(r.links->fixed[0], 1);
         EXPECT_EQ(r.links->positiontexts[0], "*;*;*;!R");
       }},
      {"file version 3: one operator everywhere, no variant names or colours",
       [](csvline& l) {
         // Version 3 has no names line and no colour lines, so the variant table must shrink along
         // with the header. The operator fields stay in the text.
         l.header = "4711,3,3,";
         l.variants = {"2,", "60.000,40.000,", "0,1,1,", "1,1,0,", "2,0,1,"};
       },
       [](const orgfileclass& r, const std::string&) {
         // The text still says 2 operators for the operation and the workstation; version 3 reads
         // both as 1.
         EXPECT_EQ(r.ops[1].operators, 1);
         EXPECT_EQ(r.workstations->operators[1], 1);
         EXPECT_EQ(r.varnames, (std::vector<std::string>{"", ""}));
         EXPECT_EQ(r.varcolors, (std::vector<int32_t>{0, 0}));
         EXPECT_EQ(r.varpercents, (std::vector<float>{60.0f, 40.0f}));
         EXPECT_EQ(variantsof(r, 2), (std::vector<int32_t>{1}));
       }},
      {"an operator count of 0 is read as 1",
       [](csvline& l) {
         // Both the operation and the workstation carry the 0, as each has its own operators field
         // to correct.
         l.ops[1] = "1,0.950,*;*;*;!*,R,0,15,0,s,-1,(1:1),Weld roof,OP01,0;,1,0,0";
         l.workstations[2] = "1,Robot cell,Robotized,\"*;*;*;!L\",0,42,48,0,";
       },
       [](const orgfileclass& r, const std::string&) {
         EXPECT_EQ(r.ops[1].operators, 1);
         EXPECT_EQ(r.workstations->operators[1], 1);
       }},
      {"every kind word; no time at all gives every kind",
       [](csvline& l) {
         // One row for each form of the kind word: a single letter, three letters and two letters,
         // with times to match except in the MRA row, where they are all 0.
         l.ops[0] = "0,1,*;*;*;!*,A,0,0,7,n,-1,{},Glue,OP00,,,1,1";
         l.ops[1] = "1,1,*;*;*;!*,MRA,0,0,0,n,-1,{},Check,OP01,,,1,1";
         l.ops[2] = "2,1,*;*;*;!*,MR,3,4,0,n,0,{},Fit,OP02,,,1,1";
       },
       [](const orgfileclass& r, const std::string&) {
         // `kindset` adds one bit per letter, M 1, R 2 and A 4: A gives 4, MRA gives 1 + 2 + 4 = 7
         // and MR gives 3. `kind` is a code of its own: 2 for A, 3 for MR and 6 for MRA.
         EXPECT_EQ(r.ops[0].kind, 2);
         EXPECT_EQ(r.ops[0].kindset, 4);
         EXPECT_EQ(r.ops[1].kind, 6);
         EXPECT_EQ(r.ops[1].kindset, 7);
         EXPECT_EQ(r.ops[2].kind, 3);
         EXPECT_EQ(r.ops[2].kindset, 3);
       }},
      {"quoted fields keep their commas; a doubled quote is one quote",
       [](csvline& l) { l.ops[0] = "0,1.000,\"*;*;*;!*\",M,10,0,0,n,-1,{},\"Fold, bag and pack\",\"5\"\" bolt\",,,1,1"; },
       [](const orgfileclass& r, const std::string&) {
         // If the quotes did not protect the commas, the pieces of the name would move into the
         // code and the precedences, which is why all three fields are checked.
         EXPECT_EQ(r.ops[0].name, "Fold, bag and pack");
         EXPECT_EQ(r.ops[0].code, "5\" bolt");
         EXPECT_EQ(r.ops[0].precedences, "");
       }},
      {"a workstation of -1 is none, and a line may stop after the precedences",
       [](csvline& l) {
         // The first operation writes -1 where the small line leaves the field empty; both mean no
         // workstation. The third ends after its precedences, which is the last field a line must
         // have.
         l.ops[0] = "0,1.000,*;*;*;!*,M,10,0,0,n,-1,{},Load body,OP00,,-1,1,1";
         l.ops[2] = "2,1.000,*;*;*;!*,M,6,0,0,n,0,{},Bolt seat,OP02,0;1;";
       },
       [](const orgfileclass& r, const std::string&) {
         EXPECT_EQ(r.ops[0].station, -1);
         // Defaults of the fields that were cut off: no workstation, movable, one operator.
         EXPECT_EQ(r.ops[2].station, -1);
         EXPECT_EQ(r.ops[2].movable, 1);
         EXPECT_EQ(r.ops[2].operators, 1);
       }},
      {"a workstation type other than M, R or A is manual",
       [](csvline& l) { l.workstations[1] = "0,Station A,Other,\"*;*;*;!*\",1,40,45,1,"; },
       [](const orgfileclass& r, const std::string& log) {
         // The unknown word is not refused: the station counts as manual, kind 0 and bit 1, and
         // the log carries a warning.
         EXPECT_EQ(r.workstations->kinds[0], 0);
         EXPECT_EQ(r.workstations->kindnumbers[0], 1);
         EXPECT_NE(log.find("Warning no type fo ws 0.\n"), std::string::npos);
       }},
      {"an automated workstation", [](csvline& l) { l.workstations[1] = "0,Station A,Automated,*,1,40,45,1"; },
       [](const orgfileclass& r, const std::string&) {
         // Automated is kind 2, so its bit is 1 << 2 = 4.
         EXPECT_EQ(r.workstations->kinds[0], 2);
         EXPECT_EQ(r.workstations->kindnumbers[0], 4);
       }},
      {"more links than the table holds are refused one by one",
       [](csvline& l) {
         // The count announces 130 and as many lines follow, so nothing is missing from the text;
         // only the table's 128 places run out.
         l.links = {"130,"};
         for (int k = 0; k < 130; ++k)
           l.links.push_back(std::to_string(k) + ",L,0,0,0,n,Manual,-1,0,");
       },
       [](const orgfileclass& r, const std::string& log) {
         EXPECT_EQ(r.links->count, 128);
         // Two links are left over, 130 - 128, and each is logged by itself, hence the message
         // twice in a row. The line as a whole is still accepted.
         EXPECT_NE(log.find("Could not add link.\nCould not add link.\n"), std::string::npos);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Some checks demand that a text is absent from the log, so entries of an earlier case must be
    // gone.
    host.clear();
    csvline line;
    c.change(line);
    ASSERT_TRUE(parse(line.text())) << host.logtext();
    c.check(*orgfile, host.logtext());
  }
}

// A line with implicit variants in the layout of the product's writer:
// the Operator List and Start Time fields after the operators are passed
// over, and each save adds its cost to the memo.
TEST_F(CsvLineFile, ImplicitVariantsKeepTheirLinesAndDurations)
{
  // The expected values below are those of the fixture file and change with it.
  ASSERT_TRUE(parse(linefixture("implicit.csv"))) << host.logtext();
  const orgfileclass& r = *orgfile;
  EXPECT_EQ(r.implicitvariants, 2);
  // Names, percentages and graph lines are kept as they were read, trailing comma included, rather
  // than split into fields.
  EXPECT_EQ(r.varnamesline, "Base,Sunroof,");
  EXPECT_EQ(r.varpercentsline, "100,40,");
  EXPECT_EQ(r.bomgraphlines,
            (std::vector<std::string>{"0,0,0,0,100,100,0,,B,0,-1,0,0", "0,0,0,1,40,40,0,0;,O,0,-1,0,0"}));
  // The node of each operation, -1 for one that belongs to no node.
  EXPECT_EQ(r.opbomnodes, (std::vector<int32_t>{0, 1, -1}));
  EXPECT_EQ(r.ops[0].averageduration, 12345.0f);
  EXPECT_EQ(r.ops[1].averageduration, 5000.0f);
  EXPECT_EQ(r.ops[2].averageduration, 6.0f);
  // Implicit variants leave one explicit variant of 100 %, and each operation belongs to it.
  EXPECT_EQ(r.nvariants, 1);
  EXPECT_EQ(r.varpercents, std::vector<float>{100.0f});
  for (int32_t k = 0; k < 3; ++k)
    EXPECT_EQ(variantsof(r, k), std::vector<int32_t>{0});
  EXPECT_NE(host.logtext().find("Reading implicit variants (2 BOM nodes).\n"), std::string::npos);
  EXPECT_EQ(r.ops[2].station, 1);
  EXPECT_STREQ(r.memo.text, "1.0\nAdministrator\nOptimized (cf 0.125) (s/b 0.500)\n");

  // The run-time times are the average durations in hundredths.
  DataInOut* model = convertlinemodel(nullptr);
  ASSERT_NE(model, nullptr) << host.logtext();
  // A duration of 12345 becomes 12345 / 100 = 123.45 and is held as 123; 5000 becomes 50 in the
  // column for robotized work.
  EXPECT_EQ(model->ops[0].times[0], 123u);
  EXPECT_EQ(model->ops[1].times[1], 50u);
}

// The layout the multi-product individual's writer gives a balanced line
// (file version 3): the station of every operation, the percentages
// without names, and stations named by their position.
TEST_F(CsvLineFile, TheMultiProductWriterLayoutReadsBack)
{
  // Unlike the small line, this one has comment lines between and inside the tables, which must be
  // passed over without counting as rows. Its operation lines stop after the movable flag, and the
  // text ends after the workstations, without parameters or memo.
  const std::string text = ";Kestrava output file.\n;Seed,N of Operations,Type,\n4711,3,3,\n;Cycle Time,Max Peak,\n40,45,\n"
                           ";Num,Reliability,Position,Type,Time M,Time R,Time A,Fix,Link,Unused,Name,Code,Precedences,"
                           "Workstation,Movable\n"
                           "0,1.000,*;*;*;!*,M,10,0,0,n,-1,{},Load body,OP00,,0,1,\n"
                           "1,1.000,*;*;*;!*,R,0,15,0,s,-1,{},Weld roof,OP01,0;,1,0,\n"
                           "2,1.000,*;*;*;!*,M,6,0,0,n,0,{},Bolt seat,OP02,0;,0,1,\n" +
                           separator + "\n;Number of variants\n2,\n;Percent per variants\n60.000,40.000,\n"
                           ";Operation,Variant\n0,1,1,\n1,1,0,\n2,0,1,\n" +
                           separator + "\n;Precedence position information\n;Pos X,Pos Y,\n20,100,\n80,60,\n140,40,\n" +
                           separator + "\n;Number Of Link Information\n1,\n"
                           ";Num,Description,Red,Green,Blue,Fix,Type,WS,Movable,Position\n"
                           "0,Seat bolts,0,160,0,n,Manual,-1,0,*;*;*;!*\n" +
                           separator + "\n;Number Of Workstation\n2\n"
                           ";Num,Name,Type,Position,N Of Operators,CycleTime,Max PeakTime\n"
                           "0,Workstation 0,Manual,0,1,40,45,\n1,Workstation 1,Robotized,0,1,40,45,\n";
  ASSERT_TRUE(parse(text)) << host.logtext();
  const orgfileclass& r = *orgfile;
  EXPECT_EQ(r.fileversion, 3);
  EXPECT_EQ((std::vector<int32_t>{r.ops[0].station, r.ops[1].station, r.ops[2].station}),
            (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(r.ops[1].movable, 0);
  EXPECT_EQ(r.ops[1].fixed, 1);
  EXPECT_EQ(r.varpercents, (std::vector<float>{60.0f, 40.0f}));
  EXPECT_EQ(variantsof(r, 1), std::vector<int32_t>{0});
  EXPECT_EQ(r.workstations->names[1], "Workstation 1");
  // The writer puts a bare 0 into the position field; it is kept as text.
  EXPECT_EQ(r.workstations->positiontexts[1], "0");
  EXPECT_EQ(r.workstations->kinds[1], 1);
  // Reading back is not enough: the line must also convert into a run-time model.
  ASSERT_NE(convertlinemodel(nullptr), nullptr) << host.logtext();
}

TEST_F(CsvLineFile, AnAbortRequestEndsTheRead)
{
  // The request is a global flag that the parser looks at while it reads. The checks that follow
  // do not leave the test when they fail, so the flag is cleared in any case and cannot reach a
  // later test.
  abortpending = 1;
  EXPECT_FALSE(parse(csvline().text()));
  EXPECT_NE(host.logtext().find("Reading of the line file aborted.\nCould not fill structure.\n"), std::string::npos);
  abortpending = 0;
  // The same text is accepted once the flag is down, so it was the request and not the text that
  // ended the first read.
  EXPECT_TRUE(parse(csvline().text())) << host.logtext();
}

// The small line with one change.
std::string with(const std::function<void(csvline&)>& change)
{
  // Each call starts from a new small line, so changes do not add up from case to case.
  csvline line;
  change(line);
  return line.text();
}

// The first n lines of the small line.
std::string cut(size_t n)
{
  // Each round moves `end` just past the next line feed, so the result ends in a whole line:
  // cut(4) keeps the header, the cycle line and two operations. n must not exceed the 30 lines of
  // the text, because a failed search plus 1 is 0 and would start over at the beginning.
  const std::string text = csvline().text();
  size_t end = 0;
  for (size_t k = 0; k < n; ++k)
    end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

TEST_F(CsvLineFile, MalformedTextsAreRefusedNamingTheLine)
{
  // The message when the separator is read where a number should be, as happens when the header
  // announces more operations than there are.
  const std::string at = "Read '" + separator + "' which is not a number.\n";
  struct {
    const char* name;
    // Built by `with` to spoil one piece, by `cut` to end the text early, or given outright when
    // nothing of the small line is wanted.
    std::string text;
    std::string message; // a log text, or a message box text after "box:"
  } cases[] = {
      // The opening.
      {"an empty text", "", "The line file is empty.\n"},
      {"blank lines only", "\r\n \t\n\n", "The line file is empty.\n"},
      {"comments only", ";first\r\n;second\r\n", "box:';first' contains no data. "},
      {"a banner only", "*Banner\n", "box:'*Banner' contains no data. "},
      {"a first line too long", std::string(3072, '1') + "\n", "Input line too long.\n  in line 1.\n"},
      {"a negative seed", with([](csvline& l) { l.header = "-5,3,6,"; }),
       "Read '-5' which is not a number.\nInvalid format line CSV.\n  in line 1.\n"},
      {"a seed beyond 32 bits", with([](csvline& l) { l.header = "99999999999,3,6,"; }),
       "Seed 99999999999 lies outside 0 to 2147483647.\n  in line 1.\n"},
      {"digits and dots that are no number", with([](csvline& l) { l.header = "1.2.3,3,6,"; }),
       "Read '1.2.3' which is not a number.\nInvalid format line CSV.\n  in line 1.\n"},
      {"5001 operations", with([](csvline& l) { l.header = "4711,5001,6,"; }),
       "box:Instance NBROBJ 5001 greater than 5000. "},
      {"no operation", with([](csvline& l) { l.header = "4711,0,6,"; }), "box:Instance NBROBJ 0. "},
      {"a header without the file version", with([](csvline& l) { l.header = "4711,3"; }),
       "Missing field 'Type'.\n  in line 1.\n"},
      {"a bad file version", with([](csvline& l) { l.header = "4711,3,six,"; }),
       "Read 'six' which is not a number.\nInvalid format line CSV.\n  in line 1.\n"},
      {"no cycle line", cut(1), "box:Cycle Time not found.\n"},
      {"a bad maximum peak", with([](csvline& l) { l.cycle = "40,4x,"; }),
       "Read '4x' which is not a number.\nInvalid format line CSV.\n  in line 2.\n"},
      // Operations.
      {"a missing operation line", cut(4), "box:Operation 2 not found.\n"},
      {"the separator read as an operation", with([](csvline& l) { l.header = "4711,4,6,"; }),
       at + "Invalid format line CSV.\n  in line 6.\n"},
      {"a bad reliability", with([](csvline& l) { l.ops[1] = "1,high,*,R,0,15,0,n,-1,{},W,C,,,1,1"; }),
       "Read 'high' which is not a number.\nReliability error in CSV.\n  in line 4.\n"},
      {"a time that is no number", with([](csvline& l) { l.ops[2] = "2,1,*,M,6,0,O,n,0,{},B,C,,,1,1"; }),
       "Read 'O' which is not a number.\nMRA error in CSV line 2.\n  in line 5.\n"},
      {"a time beyond 32 bits", with([](csvline& l) { l.ops[0] = "0,1,*,M,3000000000,0,0,n,-1,{},L,C,,,1,1"; }),
       "Time M 3000000000 lies outside 0 to 2147483647.\n  in line 3.\n"},
      {"an unknown operation type", with([](csvline& l) { l.ops[1] = "1,1,*,X,0,15,0,n,-1,{},W,C,,,1,1"; }),
       "Bad operation type 'X'.\n  in line 4.\n"},
      {"an operation line without its precedences",
       with([](csvline& l) { l.ops[0] = "0,1,*,M,10,0,0,n,-1,{},L,OP00"; }),
       "Missing field 'Precedences'.\n  in line 3.\n"},
      {"a link number below -1", with([](csvline& l) { l.ops[0] = "0,1,*,M,10,0,0,n,-2,{},L,C,,,1,1"; }),
       "Link -2 lies outside -1 to 127.\n  in line 3.\n"},
      {"a link beyond the links", with([](csvline& l) { l.ops[1] = "1,1,*,R,0,15,0,n,1,{},W,C,,,1,1"; }),
       "Operation 1 has link 1, beyond the 1 links.\n  in line 4.\n"},
      {"a workstation beyond the stations", with([](csvline& l) { l.ops[0] = "0,1,*,M,10,0,0,n,-1,{},L,C,,2,1,1"; }),
       "Operation 0 on workstation 2, beyond the 2 workstations.\n  in line 3.\n"},
      {"a workstation beyond any line", with([](csvline& l) { l.ops[0] = "0,1,*,M,10,0,0,n,-1,{},L,C,,256,1,1"; }),
       "Workstation 256 lies outside -1 to 255.\n  in line 3.\n"},
      {"a zone beyond the stations", with([](csvline& l) { l.ops[2] = "2,1,*,M,6,0,0,n,0,(1:2),B,C,,,1,1"; }),
       "Operation 2 is zoned to workstation 2, beyond the 2 workstations.\n  in line 5.\n"},
      {"a precedence beyond the operations",
       with([](csvline& l) { l.ops[2] = "2,1,*,M,6,0,0,n,0,{},B,C,0;3;,,1,1"; }),
       "Operation 2 needs an operation the line does not hold ('0;3;').\n  in line 5.\n"},
      {"a movable flag beyond a byte", with([](csvline& l) { l.ops[2] = "2,1,*,M,6,0,0,n,0,{},B,C,,,256,1"; }),
       "Movable 256 lies outside 0 to 255.\n  in line 5.\n"},
      {"an operation line too long", with([](csvline& l) { l.ops[1] += "," + std::string(3060, 'x'); }),
       "Input line too long.\n  in line 4.\n"},
      {"one operation line too many", with([](csvline& l) { l.ops.push_back(l.ops[2]); }),
       "WRONG NUMBER OF ITEMS.\n  in line 6.\n"},
      // Variants.
      {"no separator after the operations", cut(5), "box:Variant table not found.\n"},
      {"no variant header", cut(6), "box:Variant table not found.\n"},
      {"a bad variant count", with([](csvline& l) { l.variants[0] = "two,0,"; }),
       "Read 'two' which is not a number.\nInvalid nbr of variants.\n  in line 7.\n"},
      {"a bad variant type", with([](csvline& l) { l.variants[0] = "2,x,"; }),
       "Read 'x' which is not a number.\nInvalid nbr of variants.\n  in line 7.\n"},
      {"1025 variants", with([](csvline& l) { l.variants[0] = "1025,0,"; }), "More variants than 1024.\n  in line 7.\n"},
      {"no names line", cut(7), "box:Bad variants.\n"},
      {"a names line short of a name", with([](csvline& l) { l.variants[1] = "Sedan"; }),
       "Missing field 'Variant name'.\n  in line 8.\n"},
      {"a bad percentage", with([](csvline& l) { l.variants[2] = "60,forty,"; }),
       "Read 'forty' which is not a number.\nInvalid percentage for variants.\n  in line 9.\n"},
      {"a missing colour line", cut(10), "box:Bad variants.\n"},
      {"a colour beyond a byte", with([](csvline& l) { l.variants[4] = "0,0,300,"; }),
       "Blue 300 lies outside 0 to 255.\n  in line 11.\n"},
      {"a missing membership line", cut(12), "box:Variant table not found.\n"},
      {"a membership line short of a variant", with([](csvline& l) { l.variants[6] = "1,1"; }),
       "Missing field 'Variant'.\n  in line 13.\n"},
      {"a membership field that is no number", with([](csvline& l) { l.variants[6] = "1,1,x,"; }),
       "Read 'x' which is not a number.\nInvalid format line CSV.\n  in line 13.\n"},
      {"implicit variants without the names line", cut(6) + "0,1,\n", "Can't read varnames.\n"},
      {"implicit variants without the percentages line", cut(6) + "0,1,\nN,\n", "Can't read varpercents.\n"},
      {"implicit operation lines out of order",
       with([](csvline& l) { l.variants = {"0,1,", "N,", "P,", "0,0,1", "2,0,1", "1,0,1"}; }),
       "Invalid format line CSV.\n  in line 11.\n"},
      {"an implicit BOM node below -1",
       with([](csvline& l) { l.variants = {"0,1,", "N,", "P,", "0,-2,1", "1,0,1", "2,0,1"}; }),
       "BOM node -2 lies outside -1 to 2147483647.\n  in line 10.\n"},
      {"an implicit table without its BOM graph line", cut(6) + "1,1,\nN,\nP,\n",
       "BOM graph line 0 not found.\nCould not fill"},
      {"an implicit table cut short of an operation", cut(6) + "1,1,\nN,\nP,\nG\n0,0,1\n",
       "Variant table not found.\nCould not fill"},
      // Positions, links, workstations.
      {"no separator after the variants", cut(14), "box:Could not read @@@@@@ seperator.\n"},
      {"a line too many in the variant table", with([](csvline& l) { l.variants.push_back("3,0,0,"); }),
       "box:Don't find @@@@@@ seperator.\n"},
      {"a missing position line", cut(15), "box:Prec position not found.\n"},
      {"a position beyond 32 bits", with([](csvline& l) { l.positions[1] = "3000000000,60,"; }),
       "Pos X 3000000000 lies outside 0 to 2147483647.\n  in line 17.\n"},
      {"a negative position", with([](csvline& l) { l.positions[1] = "-4,60,"; }),
       "Read '-4' which is not a number.\nInvalid format line CSV.\n  in line 17.\n"},
      {"no link count", cut(19), "box:Could not nbr of linl.\n"},
      {"a missing link line", cut(20), "box:Link 0 not found.\n"},
      {"a link colour beyond a byte", with([](csvline& l) { l.links[1] = "0,Seat bolts,0,256,0,n,Manual,-1,0,"; }),
       "Green 256 lies outside 0 to 255.\n  in line 21.\n"},
      {"a link description too long",
       with([](csvline& l) { l.links[1] = "0," + std::string(256, 'd') + ",0,0,0,n,M,-1,0,"; }),
       "Link description too long.\n  in line 21.\n"},
      {"a link position text too long",
       with([](csvline& l) { l.links[1] = "0,L,0,0,0,n,M,-1,0," + std::string(256, 'p'); }),
       "Link position text too long.\n  in line 21.\n"},
      {"no workstation table", cut(21), "box:No Workstations Information.\n"},
      {"a link line too many", with([](csvline& l) { l.links.push_back(l.links[1]); }),
       "box:No Workstations Information.\n"},
      {"no workstation count", cut(22), "box:Could not nbr of workstations.\n"},
      {"a bad workstation count", with([](csvline& l) { l.workstations[0] = "2x"; }),
       "Read '2x' which is not a number.\nInvalid format line CSV.\n  in line 23.\n"},
      {"257 workstations", with([](csvline& l) { l.workstations[0] = "257"; }),
       "More than 256 workstations.\n  in line 23.\n"},
      {"a missing workstation line", cut(24), "box:Problem while reading WS attributes.\n"},
      {"a workstation line without its maximum peak",
       with([](csvline& l) { l.workstations[2] = "1,R,Robotized,*,1,42"; }),
       "Missing field 'Max PeakTime'.\n  in line 25.\n"},
      {"a workstation line without its operators",
       with([](csvline& l) { l.workstations[2] = "1,R,Robotized,*,1,42,48"; }),
       "Missing field 'Nbr Operators'.\n  in line 25.\n"},
      {"a station operator count beyond a byte",
       with([](csvline& l) { l.workstations[2] = "1,R,Robotized,*,1,42,48,300"; }),
       "Nbr Operators 300 lies outside 0 to 255.\n  in line 25.\n"},
      // Parameters and memo.
      {"no parameters line", cut(26), "Could not read ParametersCould not fill structure.\n"},
      {"a bad parameter", with([](csvline& l) { l.tail = separator + "\nfast,0,0,0\n" + separator + "\n"; }),
       "Read 'fast' which is not a number.\nInvalid format line CSV.\n  in line 27.\n"},
      {"a memo not closed", cut(29), "Could not read MemoCould not fill structure.\n"},
      {"a memo line too long",
       with([](csvline& l) { l.tail = separator + "\n1,0,0,0\n" + std::string(3072, 'm') + "\n" + separator + "\n"; }),
       "Input line too long.\n  in line 28.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.clear();
    EXPECT_FALSE(parse(c.text));
    const auto log = host.log();
    // back() needs at least one entry.
    ASSERT_FALSE(log.empty());
    // Whatever the cause, the last entry is this summary; the cause itself stands before it or in
    // a message box.
    EXPECT_EQ(log.back().text, "Could not fill structure.\n");
    EXPECT_EQ(log.back().style, 0x10000FFu);
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the prefix. substr(4) then takes the prefix off.
    if (c.message.rfind("box:", 0) == 0) {
      // Compared as a whole list: exactly one box, with exactly this text.
      EXPECT_EQ(host.messages(), std::vector<std::string>{c.message.substr(4)});
    } else {
      // The entries are searched as one joined text, so an expected message may run across several
      // of them, as `Could not read ParametersCould not fill structure.` does. A text refused
      // through the log must show no box.
      EXPECT_NE(host.logtext().find(c.message), std::string::npos) << host.logtext();
      EXPECT_TRUE(host.messages().empty());
    }
  }
}

// A text that is no line of this form says what it was taken for, and
// quotes what it read escaped and cut short.
TEST_F(CsvLineFile, ATextThatIsNoLineSaysWhatItWasTakenFor)
{
  // The literal is split after \x7F because a hexadecimal escape takes in as many hex digits as
  // follow, and E is one. The explicit length is needed for the zero byte in the middle, at which
  // a plain C string would end.
  const std::string binary("\x7F" "ELF\x02\x01\x01\x00\x90\x9F\xE9\x03>", 14);
  const std::string kind = "The file was read as a line file of comma-separated values (it does not begin with '<').\n";
  // A long field is quoted up to 64 characters and then three dots, so 100 times x shows 64 of
  // them. The line-balancing example has no comma in its first line, so that line is read, and
  // quoted, as one field.
  struct {
    const char* name;
    std::string text;
    std::vector<std::string> messages; // in the log, in this order
  } cases[] = {
      {"the bundled line-balancing example", sourcefile("examples/line30.txt"),
       {"Read '1 38 30' which is not a number.\n",
        "The file is a line-balancing file (seed, cycle time and number of tasks on its first line), not a line "
        "file.\nCould not fill structure.\n"}},
      {"a binary file", binary + "\x01more\n",
       {"Read '\\x7FELF\\x02\\x01\\x01' which is not a number.\n",
        "The file is no text: it holds control bytes.\nCould not fill structure.\n"}},
      {"a long field", std::string(100, 'x') + ",1,3,\n",
       {"Read '" + std::string(64, 'x') + "...' which is not a number.\n", kind}},
      {"a header of words", "Seed,Operations,Type\n", {"Read 'Seed' which is not a number.\n", kind}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.clear();
    EXPECT_FALSE(parse(c.text));
    const std::string log = host.logtext();
    // The search for each message begins where the one before was found, so the messages must
    // appear in the listed order. Once one is not found, `at` is npos and the searches after it
    // fail too.
    size_t at = 0;
    for (const std::string& message : c.messages) {
      at = log.find(message, at);
      EXPECT_NE(at, std::string::npos) << message << "\nin\n" << log;
    }
    // The quoted bytes must have been escaped: apart from line feeds nothing below 0x20 may be
    // left. The cast matters where char is signed, since bytes from 0x80 up would be negative and
    // fail the comparison.
    for (const char byte : log)
      EXPECT_TRUE(static_cast<unsigned char>(byte) >= 0x20 || byte == '\n') << "a raw byte in the log:\n" << log;
  }
}

// The bundled line cut short at points all through its tables: each cut is
// refused with a message that names what the cut took away (a message box
// when a line is missing, a log text naming the line when one is cut
// inside), and the line cut right after its workstation table, or not at
// all, is read.
TEST_F(CsvLineFile, TheBundledLineCutShortNamesWhatIsMissing)
{
  const std::string whole = sourcefile("examples/mixedline.csv");
  // The text up to the end of the first `through`, less `back` characters.
  const auto upto = [&whole](const std::string& through, size_t back = 0) {
    // A marker the file no longer holds is reported by its own text and gives an empty string,
    // instead of an offset computed from npos. Only the first occurrence counts, so a marker must
    // be long enough to be unique up to the place that is meant.
    const size_t at = whole.find(through);
    EXPECT_NE(at, std::string::npos) << through;
    return at == std::string::npos ? std::string() : whole.substr(0, at + through.size() - back);
  };
  // The log text of a failure in the last line of `text`, which a cut left
  // without its line end.
  const auto inlastline = [](const std::string& text, const std::string& message) {
    return message + "  in line " + std::to_string(std::count(text.begin(), text.end(), '\n') + 1) + ".\n";
  };
  struct cutcase {
    const char* name;
    std::string text;
    std::string message; // a message box text after "box:", else a log text
  };
  // These texts get names because each is used twice, once to be parsed and once to count its
  // lines. This one stops after time M, so time R is the first field missing.
  const std::string insideop = upto("13,1.000,*;*;*;!*,M,14");
  // Red and green are there, blue is not.
  const std::string insidelink = upto("0,Handlebar set,230,150");
  // The cut falls after the cycle time 60, before the maximum peak.
  const std::string insidestation = upto("5,Chassis 1,Manual,\"*;*;*;!*\",1,60");
  // Dropping the last comma leaves two flags for a line of three variants, so the third is the one
  // missing.
  const std::string insidemembership = upto("19,0,1,", 1);
  // Only the seed remains, without the comma that would begin the next field.
  const std::string insideheader = upto("2024,", 1);
  // The cuts move through the file from front to back. Those that end in a line feed take away a
  // whole line and mostly give a message box; the cuts inside a line name the field and the line.
  const cutcase cases[] = {
      {"the header cut inside", insideheader, inlastline(insideheader, "Missing field 'N of Operations'.\n")},
      {"the header alone", upto("2024,40,6,\n"), "box:Cycle Time not found.\n"},
      {"the first 200 characters", whole.substr(0, 200), "box:Operation 0 not found.\n"},
      {"the cycle line and no operation", upto("60,70,\n"), "box:Operation 0 not found.\n"},
      {"an operation line cut inside its times", insideop, inlastline(insideop, "Missing field 'Time R'.\n")},
      {"operations up to 17", upto("Connect motor phase cables,DR020,11;16;,,1,1\n"), "box:Operation 18 not found.\n"},
      {"every operation and no variant table", whole.substr(0, whole.find(separator)), "box:Variant table not found.\n"},
      {"no variant header", upto(";Number of variants,Type of variants\n"), "box:Variant table not found.\n"},
      {"no variant names", upto("3,0,\n"), "box:Bad variants.\n"},
      {"no percentages", upto("City,Sport,Cargo,\n"), "box:Bad variants.\n"},
      {"a colour missing", upto("200,40,40,\n"), "box:Bad variants.\n"},
      {"no membership line", upto("60,160,60,\n"), "box:Variant table not found.\n"},
      {"a membership line cut inside", insidemembership, inlastline(insidemembership, "Missing field 'Variant'.\n")},
      {"no separator after the variants", upto("39,1,1,1,\n"), "box:Could not read @@@@@@ seperator.\n"},
      {"no positions", upto(";Pos X,Pos Y,\n"), "box:Prec position not found.\n"},
      {"positions cut short", upto("310,280,\n"), "box:Prec position not found.\n"},
      {"no link count", upto(";Number Of Link Information\n"), "box:Could not nbr of linl.\n"},
      {"no link line", upto(";Num,Description,Red,Green,Blue,Fix,Type,WS,Movable,Position\n"), "box:Link 0 not found.\n"},
      {"a link line cut inside its colour", insidelink, inlastline(insidelink, "Missing field 'Blue'.\n")},
      {"no workstation table", upto("0,Handlebar set,230,150,0,n,Manual,-1,0,*;*;*;!*\n"),
       "box:No Workstations Information.\n"},
      {"no workstation count", upto(";Number Of Workstation\n"), "box:Could not nbr of workstations.\n"},
      {"workstations cut short", upto("4,Robot cell 2,Robotized,\"*;*;*;!*\",1,60,70,1,\n"),
       "box:Problem while reading WS attributes.\n"},
      {"a workstation line cut inside its times", insidestation,
       inlastline(insidestation, "Missing field 'Max PeakTime'.\n")},
      {"no parameters line", upto(";Optimization Parameters\n"), "Could not read Parameters"},
      {"a memo not closed", upto("Line planning\n"), "Could not read Memo"},
  };
  for (const cutcase& c : cases) {
    SCOPED_TRACE(c.name);
    host.clear();
    EXPECT_FALSE(parse(c.text));
    const auto log = host.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().text, "Could not fill structure.\n");
    // The same two ways to compare as for the malformed texts: the whole list of boxes, or a part
    // of the log and no box.
    if (c.message.rfind("box:", 0) == 0) {
      EXPECT_EQ(host.messages(), std::vector<std::string>{c.message.substr(4)}) << host.logtext();
    } else {
      EXPECT_NE(host.logtext().find(c.message), std::string::npos) << host.logtext();
      EXPECT_TRUE(host.messages().empty());
    }
  }

  // Parameters and memo may be missing, so the text that ends with the last workstation must give
  // the same 40 operations and 8 stations as the whole file.
  for (const std::string& accepted : {upto("7,Final station,Manual,\"*;*;*;!*\",1,60,70,1,\n"), whole}) {
    host.clear();
    EXPECT_TRUE(parse(accepted)) << host.logtext();
    EXPECT_TRUE(host.messages().empty());
    ASSERT_NE(orgfile, nullptr);
    EXPECT_EQ(orgfile->nops, 40);
    ASSERT_NE(orgfile->workstations, nullptr);
    EXPECT_EQ(orgfile->workstations->count, 8);
  }
}

// The text with every LF replaced by another line end.
std::string withlineend(const std::string& lf, const std::string& end)
{
  std::string text;
  // The text is built anew rather than changed in place, since a line end may be two characters
  // long.
  for (char c : lf)
    text += c == '\n' ? end : std::string(1, c);
  return text;
}

TEST_F(CsvLineFile, LineEndsReadAlike)
{
  const std::string lf = linefixture("example.csv");
  ASSERT_TRUE(parse(lf)) << host.logtext();
  // The line read with plain line feeds is kept as the standard; clearing the global leaves the
  // later parses to fill records of their own.
  const std::unique_ptr<orgfileclass> expected(orgfile);
  orgfile = nullptr;
  const std::string expectedlog = host.logtext();

  // A refused text names the same line whatever its line ends.
  std::string refused = lf;
  // Changes only the type letter, R to X. The 10 characters replaced by 10 others leave the length
  // and the line structure as they were.
  refused.replace(refused.find(",R,0,15,0,"), 10, ",X,0,15,0,");
  host.clear();
  ASSERT_FALSE(parse(refused));
  const std::string refusedlog = host.logtext();
  ASSERT_NE(refusedlog.find("Bad operation type 'X'.\n  in line 10.\n"), std::string::npos) << refusedlog;

  // A pair of either order must count as one line end. If it counted as two, the line numbers in
  // the refused case would come out too high.
  for (const char* end : {"\r\n", "\n\r", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    host.clear();
    ASSERT_TRUE(parse(withlineend(lf, end))) << host.logtext();
    expectsameline(*expected, *orgfile);
    ASSERT_NE(orgfile->memo.text, nullptr);
    // The memo keeps line feeds whatever ends the lines of the text.
    EXPECT_STREQ(orgfile->memo.text, expected->memo.text);
    EXPECT_EQ(host.logtext(), expectedlog);

    host.clear();
    EXPECT_FALSE(parse(withlineend(refused, end)));
    EXPECT_EQ(host.logtext(), refusedlog);
  }
}

TEST_F(CsvLineFile, TheExampleLineReadsAlikeInBothForms)
{
  readbothforms(linefixture("example.tsv"), linefixture("example.csv"));
  // Stops here if the helper broke off, since `datainout` and `orgfile` are dereferenced next.
  ASSERT_FALSE(HasFatalFailure());
  // The helper reads the comma-separated form last, so that is the line left in the global.
  const orgfileclass* commas = orgfile;

  // What the example says of itself: 8 operations, two of them linked,
  // cycle time 40 and peak 45, Sedan 60 % and Wagon 40 %.
  const DataInOut& model = *datainout;
  // Two of the 8 operations are linked and count as one in the model, which leaves 7.
  ASSERT_EQ(model.nops, 7);
  // Times in the model are in hundredths: the cycle of 40 becomes 4000, the peak of 45 becomes
  // 4500 and a time of 12 becomes 1200.
  EXPECT_EQ(model.cycletime, 4000);
  EXPECT_EQ(model.maxpeak, 4500);
  EXPECT_EQ(model.ops[3].lineop, 3);
  EXPECT_EQ(model.ops[3].times[0], 1200u);
  EXPECT_EQ(model.ops[2].kind, 1);
  EXPECT_EQ(model.ops[2].zoning, "(1:1)");
  EXPECT_EQ(model.variants->percents, (std::vector<float>{60.0f, 40.0f}));
  // One bit per variant, the first in the lowest place: 0b10 is Wagon alone and 0b01 is Sedan
  // alone. Two variants fit into one byte.
  EXPECT_EQ(model.variants->masks[4].mask, std::vector<uint8_t>{0b10});
  EXPECT_EQ(model.variants->masks[5].mask, std::vector<uint8_t>{0b01});
  EXPECT_EQ(commas->workstations->count, 3);
  EXPECT_STREQ(commas->memo.text, "1.0\nAdministrator\nSmall test line: 8 operations; 3 workstations; 2 variants.\n");
}

TEST_F(CsvLineFile, TheBundledMixedLineReadsAlikeInBothForms)
{
  readbothforms(sourcefile("examples/mixedline.tsv"), sourcefile("examples/mixedline.csv"));
  ASSERT_FALSE(HasFatalFailure());
  const orgfileclass* commas = orgfile;

  // What the line says of itself: 40 operations, two of them linked into
  // one, 368 units of work, 8 stations of which two are robot cells, City
  // 50 %, Sport 30 % and Cargo 20 %, the battery operations zoned to the
  // two electrics stations.
  const DataInOut& model = *datainout;
  EXPECT_EQ(commas->nops, 40);
  EXPECT_EQ(model.nops, 39);
  // Adds the three time columns of each operation over the 39 left after linking. The total must
  // still be the full 368 units, 36800 in hundredths, so the joined operation has to carry the
  // time of both its parts.
  uint64_t work = 0;
  for (const Operation& op : model.ops)
    work += static_cast<uint64_t>(op.times[0]) + op.times[1] + op.times[2];
  EXPECT_EQ(work, 36800u);
  EXPECT_EQ(commas->varnames, (std::vector<std::string>{"City", "Sport", "Cargo"}));
  EXPECT_EQ(model.variants->percents, (std::vector<float>{50.0f, 30.0f, 20.0f}));
  const WSProperties& stations = *commas->workstations;
  EXPECT_EQ(stations.count, 8);
  // Counts only the first 8 entries, the stations this line has.
  EXPECT_EQ(std::count(stations.kinds.begin(), stations.kinds.begin() + 8, kindrobotized), 2);
  EXPECT_EQ(commas->links->count, 1);
  // Workstations are numbered from 0, so these are the third and the fourth.
  EXPECT_EQ(commas->ops[13].zoningrestriction, "(2:3)");
  // The name holds a comma and comes through whole from the comma-separated file.
  EXPECT_EQ(commas->ops[39].name, "Fold, bag and pack");
}

} // namespace
