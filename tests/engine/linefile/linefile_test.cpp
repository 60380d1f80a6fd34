/*
 * Feeds line texts to the parser and checks the record it fills, the log it writes and its answer.
 * A text comes from a fixture file or is put together with section(), goes through parse(), and
 * its data then stand in orgfile, while host collects log entries and message boxes. A new parse
 * replaces orgfile, so a reference to the record serves only until then. Tests that loop over
 * cases clear the host first where they look for messages. The abort flags and the text callback
 * are globals outside the record and have to be put back by hand.
 */
#include "engine/linefile/linefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/callbacks.h"
#include "engine/api/runflags.h"
#include "engine/linefile/orgfile.h"
#include "engine/linefile/variantsections.h"
#include "tests/engine/linefile/linetesting.h"

namespace {

// Copies the first count entries into a vector, so that a precedence list compares and prints as a
// whole.
std::vector<uint16_t> numbers(const precedence& list) { return {list.numbers, list.numbers + list.count}; }

using LineFile = LineTest;

TEST_F(LineFile, TheFullFixtureFillsEveryField)
{
  ASSERT_TRUE(parse(linefixture("full.tsv"))) << host.logtext();
  ASSERT_NE(orgfile, nullptr);
  const orgfileclass& r = *orgfile;

  EXPECT_EQ(r.nops, 6);
  EXPECT_EQ(r.fileversion, 6);
  EXPECT_EQ(r.seed, 4711);
  EXPECT_EQ(r.preferredct, 50);
  EXPECT_EQ(r.preferredmp, 60);
  EXPECT_FLOAT_EQ(r.AverageOptimization, 0.25f);
  EXPECT_EQ(r.IncludeSolution, 1);
  EXPECT_EQ(r.IncludeSolution2, 1);
  EXPECT_FLOAT_EQ(r.MaxFitPercentage, 2.5f);
  EXPECT_EQ(r.StopWhenAllFits, 1);
  EXPECT_EQ(r.VariantModel, 0);
  EXPECT_EQ(r.bominuse, 0);
  EXPECT_EQ(r.implicitvariants, 0);

  // The expected rows, one for each operation. A station or link of -1 means none. "Final check"
  // expects "3;2;3;": predecessors are neither sorted nor freed of duplicates. "Weld roof" is the
  // one operation that may not leave its station.
  struct {
    const char* name;
    const char* code;
    int8_t kind;
    int32_t time;
    int32_t link;
    uint8_t fixed;
    uint8_t operators;
    const char* position;
    const char* precedences;
    const char* zoning;
    int32_t station;
    uint8_t movable;
  } rows[] = {
      {"Load body", "OP00", 0, 10, -1, 0, 1, "*;*;paint;!L;R", "", "{}", 0, 1},
      {"Fit harness", "OP01", 0, 12, 0, 0, 2, "*;*;*;!*", "0;", "{}", -1, 1},
      {"Weld roof", "OP02", 1, 15, -1, 1, 0, "*;*;*;!*", "0;", "(1:1)", 1, 0},
      {"Bolt left", "OP03", 0, 6, 0, 0, 1, "*;*;*;!*", "1;", "{}", -1, 1},
      {"Final check", "OP04", 0, 7, -1, 0, 1, "", "3;2;3;", "{}", -1, 1},
      {"Glue seam", "OP05", 1, 4, 1, 0, 1, "", "2;", "{}", -1, 1},
  };
  for (int32_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const orgoptype& op = r.ops[static_cast<size_t>(k)];
    const auto& want = rows[k];
    EXPECT_EQ(op.name, want.name);
    EXPECT_EQ(op.code, want.code);
    EXPECT_EQ(op.kind, want.kind);
    EXPECT_EQ(op.typetext, want.kind == 0 ? "M" : "R");
    // The set has one bit for each kind, so M (0) gives 1 and R (1) gives 2.
    EXPECT_EQ(op.kindset, 1 << want.kind);
    for (int j = 0; j < 3; ++j) {
      // The time goes only into the slot of the operation's own kind. "Weld roof" of kind 1 with
      // time 15 must read 0, 15, 0, and without a BOM in use bomtimes repeats these numbers.
      EXPECT_EQ(op.times[j], j == want.kind ? want.time : 0);
      EXPECT_EQ(op.bomtimes[j], op.times[j]);
    }
    EXPECT_EQ(op.link, want.link);
    EXPECT_EQ(op.fixed, want.fixed);
    EXPECT_EQ(op.operators, want.operators);
    EXPECT_EQ(op.positiontext, want.position);
    EXPECT_EQ(op.precedences, want.precedences);
    EXPECT_EQ(op.zoningrestriction, want.zoning);
    EXPECT_EQ(op.station, want.station);
    EXPECT_EQ(op.movable, want.movable);
    EXPECT_EQ(op.driftnext, nodrift);
    EXPECT_EQ(op.driftprevious, nodrift);
  }

  // Graph positions scaled between the extremes X 20..200, Y 40..160.
  EXPECT_FLOAT_EQ(r.ops[1].graphy, 60.5f);
  // X is spread over 2 to 368 and Y over 25 to 588, the smallest position landing on the lower
  // bound. Operation 1 at Y 60.5 lies 20.5 above the least of 40, in a span of 120, so it is drawn
  // at 20.5 * 563 / 120 + 25, about 121.18.
  EXPECT_FLOAT_EQ(r.ops[0].drawx, 2.0f);
  EXPECT_FLOAT_EQ(r.ops[4].drawx, 368.0f);
  EXPECT_FLOAT_EQ(r.ops[3].drawy, 25.0f);
  EXPECT_FLOAT_EQ(r.ops[5].drawy, 588.0f);
  EXPECT_FLOAT_EQ(r.ops[1].drawy, 20.5f * 563.0f / 120.0f + 25.0f);

  ASSERT_NE(r.workstations, nullptr);
  const WSProperties& ws = *r.workstations;
  EXPECT_EQ(ws.count, 3);
  EXPECT_EQ(ws.names[1], "Robot cell");
  EXPECT_EQ((std::vector<int>{ws.kinds[0], ws.kinds[1], ws.kinds[2]}), (std::vector<int>{0, 1, 0}));
  // For these stations the number is 1 << kind, the same bit that kindset holds for an operation.
  EXPECT_EQ((std::vector<int>{ws.kindnumbers[0], ws.kindnumbers[1], ws.kindnumbers[2]}), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ((std::vector<int>{ws.cycletimes[0], ws.cycletimes[1], ws.peaktimes[1]}), (std::vector<int>{50, 55, 65}));
  EXPECT_EQ((std::vector<int>{ws.operators[0], ws.operators[1], ws.operators[2]}), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(ws.positiontexts[0], "*;*;*;!L;R");
  EXPECT_EQ(ws.positiontexts[2], "");

  ASSERT_NE(r.links, nullptr);
  const LinkProperties& links = *r.links;
  EXPECT_EQ(links.count, 2);
  EXPECT_EQ(links.names[1], "Glue");
  EXPECT_EQ(links.kinds[0], 0);
  EXPECT_EQ(links.kinds[1], 1);
  EXPECT_EQ(links.fixed[1], 1);
  EXPECT_EQ(links.colors[0], 0x00A000);
  EXPECT_EQ(links.colors[1], 0x8000FF);
  EXPECT_EQ(links.positiontexts[0], "*;*;*;!*");
  EXPECT_STREQ(linktypename(links, 1), "Robotized");
  // Index 7 lies beyond the two links. The name function answers "Manual" for it, so callers may
  // pass an index that no link has.
  EXPECT_STREQ(linktypename(links, 7), "Manual");

  EXPECT_EQ(r.nzones, 2);
  EXPECT_EQ(r.zones.at(1).name, "Robot cell only");

  EXPECT_EQ(r.nvariants, 2);
  EXPECT_EQ(r.varnames, (std::vector<std::string>{"Sedan", "Wagon"}));
  EXPECT_EQ(r.varpercents, (std::vector<float>{70.0f, 30.0f}));
  EXPECT_EQ(r.varcolors, (std::vector<int32_t>{0xC8, 0xC80000}));
  EXPECT_EQ(variantsof(r, 0), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(variantsof(r, 2), (std::vector<int32_t>{0}));
  EXPECT_EQ(variantsof(r, 3), (std::vector<int32_t>{1}));

  // The record keeps a copy of the text it was read from, beginning with the first tag.
  EXPECT_EQ(r.textcopy.rfind("<FILE INFO>\nFileVersion\t6\n", 0), 0u);
  EXPECT_NE(host.logtext().find("6 operations.\n3 workstations.\n"), std::string::npos);
  EXPECT_EQ(host.log().at(0).style, 0x1000000u);
}

TEST_F(LineFile, TheBomFixtureMakesVariantsFromTheModels)
{
  ASSERT_TRUE(parse(linefixture("bom.tsv"))) << host.logtext();
  const orgfileclass& r = *orgfile;
  EXPECT_EQ(r.VariantModel, 1);
  EXPECT_EQ(r.bominuse, 1);
  EXPECT_EQ(r.implicitvariants, 0);

  EXPECT_EQ(r.nbomnodes, 3);
  EXPECT_EQ(r.bomnodes[1].name, "Sunroof");
  EXPECT_EQ(r.bomnodes[1].number, 1);
  EXPECT_FLOAT_EQ(r.bomnodes[1].secondpercentage, 35.5f);
  EXPECT_EQ(r.bomnodes[1].nodetype, 'O');
  EXPECT_EQ(r.bomnodepercents, (std::vector<float>{100.0f, 40.0f, 25.0f}));
  EXPECT_EQ(numbers(r.bomsuccs[0]), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(numbers(r.bompreds[1]), (std::vector<uint16_t>{0}));
  EXPECT_EQ(r.bomsuccs[2].count, 0);

  // Operation 3 has no node, and operation 4 names a bad one. Both end with -1, but only the bad
  // one is logged, and it does not make the parse fail.
  const int32_t nodes[] = {0, 1, 2, -1, -1};
  const float durations[] = {100000.0f, 20000.0f, 20000.0f, 40000.0f, 20000.0f};
  for (int32_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(r.ops[static_cast<size_t>(k)].bomnode, nodes[k]);
    EXPECT_FLOAT_EQ(r.ops[static_cast<size_t>(k)].averageduration, durations[k]);
  }

  EXPECT_EQ(r.modellistsread, 1);
  ASSERT_EQ(r.nmodels, 2);
  EXPECT_EQ(r.models[0].name, "Comfort");
  EXPECT_FLOAT_EQ(r.models[0].frequency, 40.0f);
  EXPECT_EQ(r.models[0].optionnodes, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(r.models[1].optionnames, (std::vector<std::string>{"Base", "Towbar"}));
  // The unknown option "Spoiler" of this model is logged and dropped, so the count covers just the
  // two options that match a BOM node.
  EXPECT_EQ(r.models[1].noptions, 2);
  EXPECT_EQ(r.models[1].optionlistread, 1);

  // The models take 40 and 20 percent, and the 40 left over go to a "Custom models" variant. It is
  // put in front, so model m becomes variant m + 1.
  EXPECT_EQ(r.custommodels, 1);
  EXPECT_EQ(r.varnames, (std::vector<std::string>{"Custom models", "Comfort", "Sport"}));
  EXPECT_EQ(r.varpercents, (std::vector<float>{40.0f, 40.0f, 20.0f}));
  EXPECT_EQ(r.varcolors, (std::vector<int32_t>{0, 0xFFFFFF, 0xFFFFFF}));
  // An operation belongs to the variants whose model has its BOM node, and to the custom variant 0
  // as well. Node 1 is an option of Comfort alone, which gives 0 and 1; node 2 is an option of
  // Sport alone, which gives 0 and 2. Operation 3 has no node and so belongs to all three.
  EXPECT_EQ(variantsof(r, 0), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(variantsof(r, 1), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(variantsof(r, 2), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(variantsof(r, 3), (std::vector<int32_t>{0, 1, 2}));

  const std::string log = host.logtext();
  EXPECT_NE(log.find("Bad BOM node for op 4.\n"), std::string::npos);
  EXPECT_NE(log.find("Unknown option 'Spoiler' ignored in model Sport\n"), std::string::npos);
  EXPECT_NE(log.find("Implicit variants (BOM) in use, 3 BOM nodes.\n"), std::string::npos);
}

TEST_F(LineFile, AbsentSectionsGiveTheDefaults)
{
  ASSERT_TRUE(parse(linefixture("minimal.tsv"))) << host.logtext();
  const orgfileclass& r = *orgfile;
  EXPECT_EQ(r.seed, 5761);
  EXPECT_EQ(r.preferredct, 1000);
  EXPECT_EQ(r.preferredmp, 1000);
  EXPECT_EQ(r.links->count, 0);
  EXPECT_EQ(r.nzones, 0);
  // The zone list holds an entry even when nzones is 0, so that operations without a zone still
  // have zone 0 to refer to. The count and the size of the list differ here.
  ASSERT_EQ(r.zones.size(), 1u);
  EXPECT_EQ(r.zones[0].name, "All stations");
  // Without a variants table one variant with the full 100 percent is made, and the operations
  // belong to it. Code that walks over variants thus finds at least one.
  EXPECT_EQ(r.nvariants, 1);
  EXPECT_EQ(r.varnames[0], "UniqueModel");
  EXPECT_EQ(r.varpercents[0], 100.0f);
  for (const orgoptype& op : r.ops) {
    EXPECT_EQ(op.link, -1);
    EXPECT_EQ(op.zoningrestriction, "{}");
    EXPECT_EQ(op.operators, 1);
    EXPECT_EQ(op.station, -1);
    EXPECT_EQ(op.positiontext, "");
  }
  EXPECT_EQ(variantsof(r, 1), (std::vector<int32_t>{0}));

  // Keys absent from a FILE INFO keep the defaults too.
  ASSERT_TRUE(parse(section("FILE INFO", {"FileVersion\t5", "PreferredCT\t\t"}) + smallline()));
  // PreferredCT is present here with an empty value and gives the same 1000 as a missing key. The
  // checks go through orgfile again, because the reference above was bound to the record of the
  // first parse.
  EXPECT_EQ(orgfile->seed, 5761);
  EXPECT_EQ(orgfile->preferredct, 1000);
  EXPECT_EQ(orgfile->fileversion, 5);
}

// A summary of a record, to compare parses of texts that should read alike.
std::string summary(const orgfileclass& r)
{
  std::string text = std::to_string(r.nops) + "/" + std::to_string(r.seed) + "/" + std::to_string(r.nvariants) + "/" +
                     std::to_string(r.workstations->count) + "/" + std::to_string(r.links->count);
  for (const orgoptype& op : r.ops)
    text += "|" + op.name + "," + op.positiontext + "," + op.precedences + "," + std::to_string(op.link) + "," +
            op.zoningrestriction + "," + std::to_string(op.station) + "," + std::to_string(op.drawy);
  // The kept text is part of the summary. The texts compared differ in their line ends, so the
  // summaries can agree only if the parser stores its copy with one form of line end.
  return text + "|" + r.textcopy;
}

TEST_F(LineFile, LineEndsReadAlike)
{
  const std::string lf = linefixture("full.tsv");
  ASSERT_TRUE(parse(lf));
  const std::string expected = summary(*orgfile);
  // Each of these must count as a single line end. If "\n\r" were taken for two, a blank line
  // would follow every row and the kept text would no longer match.
  for (const char* end : {"\r\n", "\n\r", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    std::string text;
    for (char c : lf)
      text += c == '\n' ? std::string(end) : std::string(1, c);
    ASSERT_TRUE(parse(text)) << host.logtext();
    EXPECT_EQ(summary(*orgfile), expected);
  }
}

TEST_F(LineFile, MalformedTextsAreRefusedWithTheirMessage)
{
  const std::string ws = section("WORKSTATION TABLE", {"0\tW0\tM\t0\t10\t12", "1\tW1\tR\t0\t10\t12"});
  const std::string ops = section("OPERATION TABLE", {"0\tA\tA0\tM\t3", "1\tB\tB0\tM\t4"});
  std::string manyops = "<OPERATION TABLE>\n";
  for (int k = 0; k <= 5000; ++k)
    manyops += std::to_string(k) + "\tOp\tC\tM\t1\n";
  manyops += "</OPERATION TABLE>\n";
  std::string manyws = "<WORKSTATION TABLE>\n";
  for (int w = 0; w <= 256; ++w)
    manyws += std::to_string(w) + "\tW\tM\t0\t10\t12\n";
  manyws += "</WORKSTATION TABLE>\n";
  // Three shares of 33.34 sum to 100.02. The table itself must be accepted, since the case that
  // uses it expects the complaint about the operation rows after it.
  std::string manyvariants = "<VARIANTS TABLE>\n";
  for (int v = 0; v < 3; ++v)
    manyvariants += std::to_string(v) + "\tV\t33.34\n";
  manyvariants += "</VARIANTS TABLE>\n";

  // One fault for each case, with the message it must give. Links, zones and stations may be
  // defined after the operations that name them, so such references can be judged only once the
  // later table is read, yet the message still gives the line of the operation. In the case of the
  // variant column the 0 for variant 1 passes, although only variant 0 exists; the 1 for variant 2
  // is what gets refused.
  struct {
    const char* name;
    std::string text;
    std::string message; // a log text, or a message box text after "box:"
  } cases[] = {
      {"missing closing tag of the operations", "<OPERATION TABLE>\n0\tA\tA0\tM\t3\n" + ws,
       "No or ill-formed operations in file.\n"},
      {"missing closing tag of the workstations", ops + "<WORKSTATION TABLE>\n0\tW\tM\t0\t10\t12\n",
       "No or ill-formed workstations in file.\n"},
      {"first row numbered 1", section("OPERATION TABLE", {"1\tA\tA0\tM\t3"}) + ws,
       "Operation number out of sequence.\n  in OPERATION TABLE, line 2.\n"},
      {"a row out of sequence after a blank line",
       section("OPERATION TABLE", {"0\tA\tA0\tM\t3", "", "2\tB\tB0\tM\t4"}) + ws,
       "Operation number out of sequence.\n  in OPERATION TABLE, line 4.\n"},
      {"bad time", section("OPERATION TABLE", {"0\tA\tA0\tM\t1O"}) + ws,
       "Bad number '1O' in column 5.\n  in OPERATION TABLE, line 2.\n"},
      {"negative time", section("OPERATION TABLE", {"0\tA\tA0\tM\t-4"}) + ws,
       "Number -4 in column 5 lies outside 0 to"},
      {"a decimal time", section("OPERATION TABLE", {"0\tA\tA0\tM\t2.5"}) + ws, "Bad number '2.5' in column 5.\n"},
      {"bad operation type", section("OPERATION TABLE", {"0\tA\tA0\tA\t3"}) + ws, "Bad operation type 'A'.\n"},
      {"5001 operations", manyops + ws, "box:Instance NBROBJ 5001 greater than 5000. "},
      {"an empty operation table", section("OPERATION TABLE", {"//nothing"}) + ws, "box:Instance NBROBJ 0. "},
      {"257 workstations", ops + manyws, "More than 256 workstations.\n  in WORKSTATION TABLE, line 262.\n"},
      {"bad workstation type", ops + section("WORKSTATION TABLE", {"0\tW\tX\t0\t10\t12"}),
       "Bad workstation type 'X'.\n"},
      {"workstation out of sequence", ops + section("WORKSTATION TABLE", {"0\tW\tM", "0\tW\tM"}),
       "Workstation number out of sequence.\n"},
      {"predecessor beyond the table", ops + ws + section("PRECEDENCE CONSTRAINTS", {"1\t0", "1\t2"}),
       "Predecessor 2 of operation 1 beyond the 2 operations.\n  in PRECEDENCE CONSTRAINTS, line 11.\n"},
      {"operation beyond the table", ops + ws + section("PRECEDENCE CONSTRAINTS", {"-1\t0"}),
       "Operation -1 beyond the 2 operations.\n"},
      {"a precedence without its predecessor", ops + ws + section("PRECEDENCE CONSTRAINTS", {"1"}),
       "Missing number in column 2.\n"},
      {"graph position of no operation", ops + ws + section("PRECEDENCE GRAPH", {"2\t10\t10"}),
       "Operation 2 beyond the 2 operations.\n"},
      {"a link name that no link has", section("OPERATION TABLE", {"0\tA\tA0\tM\t3", "1\tB\tB0\tM\t4\tBolts"}) + ws,
       "Operation 1 names link 'Bolts', which no link has.\n  in OPERATION TABLE, line 3.\n"},
      {"link name too long", ops + ws + section("LINK TABLE", {"0\t" + std::string(128, 'L') + "\tM"}),
       "Link name too long.\n"},
      {"bad link type", ops + ws + section("LINK TABLE", {"0\tL\tA"}), "Bad link type 'A'.\n"},
      {"links out of sequence", ops + ws + section("LINK TABLE", {"1\tL\tM"}), "Links out of sequence.\n"},
      {"a zone beyond the stations", ops + ws + section("ZONE TABLE", {"0\tAll\t{}", "1\tFar\t(1:2)"}),
       "Zone 1 names workstation 2, beyond the 2 workstations.\n  in ZONE TABLE, line 11.\n"},
      {"an operation in a zone beyond the zones",
       section("OPERATION TABLE", {"0\tA\tA0\tM\t3\t\t0\t1\t\t\t\t\t1"}) + ws + section("ZONE TABLE", {"0\tAll\t{}"}),
       "Operation 0 is in zone 1, beyond the 1 zones.\n  in OPERATION TABLE, line 2.\n"},
      {"zones out of sequence", ops + ws + section("ZONE TABLE", {"0\tA\t{}", "3\tB\t{}"}), "Zones out of sequence.\n"},
      {"an operation on a station beyond the stations", ops + ws + section("OPERATION STATION TABLE", {"0\t2\t0"}),
       "Operation 0 on workstation 2, beyond the 2 workstations.\n"},
      {"station rows out of sequence", ops + ws + section("OPERATION STATION TABLE", {"1\t0\t0"}),
       "Operations on workstations out of sequence.\n"},
      {"a variant column beyond the variants",
       ops + ws + section("VARIANTS TABLE", {"0\tV\t100"}) + section("OPERATION VARIANTS TABLE", {"0\t1\t0\t1"}),
       "Operation 0 in variant 2, beyond the 1 variants.\n"},
      {"variants out of sequence", ops + ws + section("VARIANTS TABLE", {"1\tV\t100"}), "Variants out of sequence.\n"},
      {"variant operations out of sequence",
       ops + ws + manyvariants + section("OPERATION VARIANTS TABLE", {"0\t1", "0\t1"}),
       "Variant operations out of sequence.\n"},
      {"a BOM node beyond the nodes",
       section("FILE INFO", {"VariantModel\t1"}) + ops + ws + section("IMPLICIT VARIANTS TABLE", {"0\tBase\t100"}) +
           section("VARIANT PRECEDENCE TABLE", {"0\t1"}),
       "BOM node 1 beyond the 1 BOM nodes.\n"},
      {"a negative share", ops + ws + section("VARIANTS TABLE", {"0\tV\t-5"}), "Negative share -5 in column 3.\n"},
      {"a bad FILE INFO value", section("FILE INFO", {"PreferredCT\t4O"}) + ops + ws,
       "Bad value '4O' of PreferredCT.\n  in FILE INFO, line 2.\n"},
      {"a byte out of range", section("OPERATION TABLE", {"0\tA\tA0\tM\t3\t\t0\t300"}) + ws,
       "Number 300 in column 8 lies outside 0 to 255.\n"},
      {"the operation table twice", ops + ws + section("OPERATION TABLE", {"0\tC\tC0\tM\t5", "1\tD\tD0\tM\t6"}),
       "The section OPERATION TABLE stands twice in the line file.\n  in OPERATION TABLE, line 9.\n"},
      {"the workstation table twice", ops + ws + section("WORKSTATION TABLE", {"0\tW2\tM\t0\t10\t12"}),
       "The section WORKSTATION TABLE stands twice in the line file.\n  in WORKSTATION TABLE, line 9.\n"},
      {"the precedences twice",
       ops + ws + section("PRECEDENCE CONSTRAINTS", {"1\t0"}) + section("PRECEDENCE CONSTRAINTS", {"0\t1"}),
       "The section PRECEDENCE CONSTRAINTS stands twice in the line file.\n  in PRECEDENCE CONSTRAINTS, line 12.\n"},
      {"the variants twice",
       ops + ws + section("VARIANTS TABLE", {"0\tV\t100"}) + section("VARIANTS TABLE", {"0\tW\t100"}),
       "The section VARIANTS TABLE stands twice in the line file.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a message from an earlier case could satisfy the search of a later one.
    host.clear();
    EXPECT_FALSE(parse(c.text));
    // Guards the table itself: a section name mistyped in a case would also make the parse fail,
    // but for the wrong reason.
    EXPECT_EQ(host.logtext().find("Unknown section"), std::string::npos) << "every section is known";
    if (c.message.rfind("box:", 0) == 0) {
      // The whole list is compared, so there must be exactly one message box. Log messages are
      // only searched for as a part of the log, which lets a case leave off the end of its
      // message.
      EXPECT_EQ(host.messages(), std::vector<std::string>{c.message.substr(4)});
    } else {
      EXPECT_NE(host.logtext().find(c.message), std::string::npos) << host.logtext();
      // The refusal must be the last thing logged, in the style 0xFF.
      EXPECT_EQ(host.log().back().style, 0xFFu);
    }
  }
  EXPECT_FALSE(parselinetext(nullptr));
}

// The installation set's example lines are lines the user interface
// reads: each parses and converts into the run-time model.
TEST_F(LineFile, TheExampleLinesOfTheInstallationSetRead)
{
  const std::string list = KV_EXAMPLE_LINES;
  size_t lines = 0;
  // Walks over a comma-separated list of paths. At the last path find gives npos, which min turns
  // into the list's size, and from then moves past the end and stops the loop. An empty list still
  // makes one pass, with an empty path that fails to open, so it cannot slip through as a success.
  for (size_t from = 0; from <= list.size();) {
    const size_t end = std::min(list.find(',', from), list.size());
    const std::string path = list.substr(from, end - from);
    from = end + 1;
    SCOPED_TRACE(path);
    // Binary mode hands the bytes over unchanged, so the parser meets the line ends as the file
    // holds them.
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good());
    std::ostringstream text;
    text << file.rdbuf();
    host.clear();
    EXPECT_TRUE(parse(text.str())) << host.logtext();
    EXPECT_NE(convertlinemodel(nullptr), nullptr) << host.logtext();
    ++lines;
  }
  EXPECT_GE(lines, 1u);
}

// A section the reader does not know is named, with the line it stands in
// and the sections a line file holds, when a section the line needs is
// missing; a name out of a binary file is quoted escaped.
TEST_F(LineFile, AMisspelledSectionIsNamedWithTheSectionsExpected)
{
  const std::string ws = section("WORKSTATION TABLE", {"0\tW0\tM\t0\t10\t12"});
  const std::string ops = section("OPERATION TABLE", {"0\tA\tA0\tM\t3", "1\tB\tB0\tM\t4"});
  // The list is compared word for word and in this order, so a section added to the reader has to
  // be added here too.
  const std::string expected =
      "The sections of a line file: FILE INFO, OPERATION TABLE, PRECEDENCE CONSTRAINTS, PRECEDENCE GRAPH, "
      "WORKSTATION TABLE, LINK TABLE, ZONE TABLE, OPERATION STATION TABLE, VARIANTS TABLE, OPERATION VARIANTS "
      "TABLE, IMPLICIT VARIANTS TABLE, VARIANT PRECEDENCE TABLE, IMPLICIT VARIANT OPERATION TABLE, MODEL LIST, "
      "FILE MEMO, MODEL OPTION LIST <model>.\n";
  struct {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"the operations misspelled",
       section("FILE INFO", {"Seed\t3"}) + "<OPERATIN TABLE>\n0\tA\tA0\tM\t3\n</OPERATIN TABLE>\n" + ws,
       "No or ill-formed operations in file.\nUnknown section <OPERATIN TABLE> in line 4.\n" + expected},
      {"the workstations misspelled", ops + "<WORKSTATIONS>\n0\tW0\tM\t0\t10\t12\n</WORKSTATIONS>\n",
       "No or ill-formed workstations in file.\nUnknown section <WORKSTATIONS> in line 5.\n" + expected},
      {"a tag with control bytes", "<\x01\x02>\n" + ws, "Unknown section <\\x01\\x02> in line 1.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.clear();
    EXPECT_FALSE(parse(c.text));
    EXPECT_NE(host.logtext().find(c.message), std::string::npos) << host.logtext();
  }
  // A section the reader does not know stands unnamed while the line reads.
  host.clear();
  EXPECT_TRUE(parse(ops + ws + section("NOTES", {"anything"}))) << host.logtext();
  EXPECT_EQ(host.logtext().find("Unknown section"), std::string::npos);
}

// A saved result puts its station table before the line's own: the first
// one is read, and the second one is no reason to refuse the line.
TEST_F(LineFile, ASavedResultsStationTableComesFirst)
{
  // The columns are operation, station and whether the operation may move. The first table names
  // operations and stations that are defined only further down, so its rows have to be kept until
  // those tables are known. Of the sections tested for a second copy, this is the one where it is
  // accepted; the others refuse the line.
  const std::string text = section("OPERATION STATION TABLE", {"0\t1\t0", "1\t1\t1"}) +
                           section("OPERATION TABLE", {"0\tA\tA0\tM\t3", "1\tB\tB0\tM\t4"}) +
                           section("WORKSTATION TABLE", {"0\tW0\tM\t0\t10\t12", "1\tW1\tM\t0\t10\t12"}) +
                           section("OPERATION STATION TABLE", {"0\t0\t1", "1\t0\t1"});
  ASSERT_TRUE(parse(text)) << host.logtext();
  EXPECT_EQ(orgfile->ops[0].station, 1);
  EXPECT_EQ(orgfile->ops[0].movable, 0);
  EXPECT_EQ(orgfile->ops[1].station, 1);
}

// Graph positions beyond the window's 16-bit range are held to it; the
// line is read.
TEST_F(LineFile, GraphPositionsAreHeldToSixteenBits)
{
  // Both positions are cut before the extremes are taken, 40000 to 32767 and -50000 to -32768.
  // Decimals such as 20.5 are accepted here, whereas an operation time refuses them.
  const std::string text = section("OPERATION TABLE", {"0\tA\tA0\tM\t3", "1\tB\tB0\tM\t4"}) +
                           section("WORKSTATION TABLE", {"0\tW0\tM\t0\t10\t12"}) +
                           section("PRECEDENCE GRAPH", {"0\t40000\t10", "1\t-50000\t20.5"});
  ASSERT_TRUE(parse(text)) << host.logtext();
  const orgfileclass& r = *orgfile;
  EXPECT_FLOAT_EQ(r.ops[0].graphx, 32767.0f);
  EXPECT_FLOAT_EQ(r.ops[1].graphx, -32768.0f);
  EXPECT_FLOAT_EQ(r.ops[1].graphy, 20.5f);
  // Scaled between the held extremes: X from 2 to 2 + 366.
  EXPECT_FLOAT_EQ(r.ops[0].drawx, 368.0f);
  EXPECT_FLOAT_EQ(r.ops[1].drawx, 2.0f);
  const std::string log = host.logtext();
  EXPECT_NE(log.find("Position X 40000 of operation 0 lies outside -32768 to 32767: 32767 is kept.\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Position X -50000 of operation 1 lies outside -32768 to 32767: -32768 is kept.\n"),
            std::string::npos);
}

TEST_F(LineFile, BlankLinesAndCommentsCarryNoData)
{
  // The numbering of the rows goes on across blank lines and comments: operation 1 follows
  // operation 0 although three lines without data lie between them. Such lines still count for the
  // line numbers in messages.
  ASSERT_TRUE(parse(section("OPERATION TABLE", {"", "0\tA\tA0\tM\t3", "", "//1\tcomment", "1\tB\tB0\tM\t4", ""}) +
                    section("WORKSTATION TABLE", {"", "0\tW\tM\t0\t10\t12"}) +
                    section("PRECEDENCE CONSTRAINTS", {"", "1\t0", ""})))
      << host.logtext();
  EXPECT_EQ(orgfile->nops, 2);
  EXPECT_EQ(orgfile->ops[0].precedences, "");
  EXPECT_EQ(orgfile->ops[1].precedences, "0;");
}

TEST_F(LineFile, LongTextsAreKeptWhole)
{
  const std::string name(3000, 'n');
  const std::string attribute(200, 'a');
  std::string precedences = "<PRECEDENCE CONSTRAINTS>\n";
  std::string expected;
  // All 299 predecessors belong to operation 0, and each must exist, which is why the operation
  // table below gets 300 rows.
  for (int p = 1; p < 300; ++p) {
    precedences += "0\t" + std::to_string(p) + "\n";
    expected += std::to_string(p) + ";";
  }
  precedences += "</PRECEDENCE CONSTRAINTS>\n";
  std::string operations =
      "<OPERATION TABLE>\n0\t" + name + "\tC\tM\t1\t\t0\t1\t" + attribute + "\tany\tany\t" + attribute + "\n";
  for (int k = 1; k < 300; ++k)
    operations += std::to_string(k) + "\tOp\tC\tM\t1\n";
  operations += "</OPERATION TABLE>\n";
  ASSERT_TRUE(parse(operations + section("WORKSTATION TABLE", {"0\tW\tM"}) + precedences)) << host.logtext();
  EXPECT_EQ(orgfile->ops[0].name, name);
  // The four position columns are joined by semicolons. The word "any" becomes "*", and the last
  // column gets a "!" in front.
  EXPECT_EQ(orgfile->ops[0].positiontext, attribute + ";*;*;!" + attribute);
  EXPECT_EQ(orgfile->ops[0].precedences, expected);
}

TEST_F(LineFile, The129thLinkIsIgnoredWithOneMessage)
{
  std::string links = "<LINK TABLE>\n";
  // The table takes 128 links, so the last two rows overflow. They are dropped and the line is
  // still read, unlike other tables, where too many rows refuse it.
  for (int l = 0; l < 130; ++l)
    links += std::to_string(l) + "\tLink" + std::to_string(l) + "\tR\n";
  links += "</LINK TABLE>\n";
  ASSERT_TRUE(parse(smallline() + links)) << host.logtext();
  EXPECT_EQ(orgfile->links->count, 128);
  EXPECT_EQ(orgfile->links->kinds[127], 1);
  const std::string log = host.logtext();
  const std::string message = "Too many links, overflow ignored.\n";
  ASSERT_NE(log.find(message), std::string::npos);
  // The first and the last place found are the same, so two dropped links gave one message.
  EXPECT_EQ(log.find(message), log.rfind(message));
}

TEST_F(LineFile, LinkFixedFlagsTakeNumbersOrLetters)
{
  // 1 and s set the flag; n, 0 and a missing column leave it clear.
  ASSERT_TRUE(
      parse(smallline() + section("LINK TABLE", {"0\tA\tM\t1", "1\tB\tM\ts", "2\tC\tM\tn", "3\tD\tM\t0", "4\tE\tR"})))
      << host.logtext();
  const LinkProperties& links = *orgfile->links;
  EXPECT_EQ((std::vector<int>{links.fixed[0], links.fixed[1], links.fixed[2], links.fixed[3], links.fixed[4]}),
            (std::vector<int>{1, 1, 0, 0, 0}));
}

TEST_F(LineFile, DriftGroupsFormOneChain)
{
  // The parts stand out of order in the table, because the chain must follow the part number in
  // the name and not the row: operation 2 is part 1, operation 0 part 2 and operation 3 part 3.
  // Part numbers start at 1, so "X_DRIFT#0of2" joins no chain.
  ASSERT_TRUE(parse(section("OPERATION TABLE", {"0\tA_DRIFT#2of3\tC\tM\t1", "1\tB\tC\tM\t1", "2\tA_DRIFT#1of3\tC\tM\t1",
                                                "3\tA_DRIFT#3of3\tC\tM\t1", "4\tX_DRIFT#0of2\tC\tM\t1"}) +
                    section("WORKSTATION TABLE", {"0\tW\tM"})))
      << host.logtext();
  const orgfileclass& r = *orgfile;
  EXPECT_EQ(r.ops[2].driftprevious, nodrift);
  EXPECT_EQ(r.ops[2].driftnext, 0);
  EXPECT_EQ(r.ops[0].driftprevious, 2);
  EXPECT_EQ(r.ops[0].driftnext, 3);
  EXPECT_EQ(r.ops[3].driftprevious, 0);
  EXPECT_EQ(r.ops[3].driftnext, nodrift);
  EXPECT_EQ(r.ops[4].driftnext, nodrift);
  // The count is one for the whole chain, not one for each of its three parts.
  EXPECT_NE(
      host.logtext().find("1 drifting operations:\n'A_DRIFT#1of3'(2) -> 'A_DRIFT#2of3'(0) -> 'A_DRIFT#3of3'(3)\n"),
      std::string::npos)
      << host.logtext();
}

TEST_F(LineFile, ModelFrequencies)
{
  // Frequencies of 30 and 50 leave 20 for a custom variant placed in front. 120 and 80 sum to 200,
  // so both are halved to 60 and 40, nothing is left over and no custom variant is made.
  struct {
    const char* name;
    const char* first;
    const char* second;
    std::vector<std::string> names;
    std::vector<float> percents;
    bool scaled;
  } cases[] = {
      {"short of 100: a custom variant", "30", "50", {"Custom models", "M1", "M2"}, {20.0f, 30.0f, 50.0f}, false},
      {"beyond 100: scaled", "120", "80", {"M1", "M2"}, {60.0f, 40.0f}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.clear();
    ASSERT_TRUE(parse(section("FILE INFO", {"VariantModel\t1"}) + smallline() +
                      section("MODEL LIST", {std::string("M1\t") + c.first, std::string("M2\t") + c.second})))
        << host.logtext();
    EXPECT_EQ(orgfile->varnames, c.names);
    EXPECT_EQ(orgfile->varpercents, c.percents);
    EXPECT_EQ(orgfile->custommodels, c.scaled ? 0 : 1);
    EXPECT_EQ(orgfile->implicitvariants, 0);
    EXPECT_EQ(host.logtext().find("Total model frequency 200.000000, normalized to 100.\n") != std::string::npos,
              c.scaled);
  }
}

TEST_F(LineFile, AModelNameTooLongForItsSectionKeepsTheMessage)
{
  // The model's option list would be a section named MODEL OPTION LIST, a space and the 110
  // letters, 128 characters in all. That name is too long to look up, so the model stays without
  // an option list but still becomes a variant. Its frequency of 100 leaves no room for a custom
  // one.
  const std::string name(110, 'm');
  ASSERT_TRUE(parse(section("FILE INFO", {"VariantModel\t1"}) + smallline() + section("MODEL LIST", {name + "\t100"})))
      << host.logtext();
  EXPECT_NE(host.logtext().find("Section name too long.\n"), std::string::npos);
  EXPECT_EQ(orgfile->models.at(0).optionlistread, 0);
  EXPECT_EQ(orgfile->varnames, std::vector<std::string>{name});
}

// Sets the abort request as soon as the operation count is logged: the
// request arrives while the parse runs.
void abortonlog(uint32_t, const char* text)
{
  if (std::string(text).find("operations.") != std::string::npos)
    abortpending = 1;
}

TEST_F(LineFile, AnAbortDuringTheParseAnswersFalse)
{
  // This takes the place of the host's text function, so the log cannot be checked in this part.
  settxtwritefunc(&abortonlog);
  EXPECT_FALSE(parse(linefixture("full.tsv")));
  // The parser notices the request but does not clear it. Whoever sets it must reset it, or the
  // next parse is given up as well.
  EXPECT_EQ(abortpending, 1);
  // Has to come before the last parse, which logs its operation count too and would set the
  // request again through abortonlog.
  resethostcallbacks();
  abortpending = 0;

  // This flag is set before the parse begins, where the request above comes in the middle of it.
  // Either one makes the answer false.
  fastabortflag = 1;
  EXPECT_FALSE(parse(linefixture("full.tsv")));
  fastabortflag = 0;
  EXPECT_TRUE(parse(linefixture("full.tsv")));
}

TEST_F(LineFile, AFailedParseLeavesThePartlyFilledRecord)
{
  // The second row has a bad type. The count is already 2 and the first row is filled in when the
  // parse stops, so a record that is not null does not mean that the line was read; only the
  // answer tells.
  ASSERT_FALSE(parse(section("OPERATION TABLE", {"0\tA\tA0\tM\t3", "1\tB\tB0\tX\t4"}) +
                     section("WORKSTATION TABLE", {"0\tW\tM\t0\t10\t12"})));
  ASSERT_NE(orgfile, nullptr);
  EXPECT_EQ(orgfile->nops, 2);
  EXPECT_EQ(orgfile->ops[0].name, "A");

  // With no operations in the text the record of the former parse is gone and none takes its
  // place, so orgfile must be checked for null after a failure.
  ASSERT_FALSE(parse("<FILE INFO>\n</FILE INFO>\n"));
  EXPECT_EQ(orgfile, nullptr);
}

TEST(TypeCode, KindsOfTheTypeWords)
{
  // The place in this list is the code: single kinds first, then pairs, then all three.
  const char* words[] = {"M", "R", "A", "MR", "MA", "RA", "MRA"};
  for (int8_t code = 0; code < 7; ++code)
    EXPECT_EQ(typecode(words[code]), code);
  // The letters must be capitals in the order M, R, A. Any other word gives -1, which the cast
  // shows as 255.
  EXPECT_EQ(static_cast<uint8_t>(typecode("AM")), 255);
  EXPECT_EQ(static_cast<uint8_t>(typecode("m")), 255);
}

TEST(AddLink, FillsTheTableUpTo128Links)
{
  recordinghost host;
  LinkProperties links;
  // The three colour parts are packed with the first in the lowest byte, so 1, 2, 3 gives
  // 0x030201. The type letter may be small here, while typecode refuses a small letter.
  ASSERT_TRUE(addlink(links, "Spot", 1, 2, 3, 's', 'a', "*;*;*;!*"));
  EXPECT_EQ(links.colors[0], 0x030201);
  EXPECT_EQ(links.fixed[0], 1);
  EXPECT_EQ(links.kinds[0], 2);
  EXPECT_STREQ(linktypename(links, 0), "Automated");
  for (int l = 1; l < 128; ++l)
    ASSERT_TRUE(addlink(links, "L", 0, 0, 0, 'n', 'M', ""));
  // A full table answers false, logs the failure and keeps its count. The caller has to look at
  // the answer to know that the link was not stored.
  EXPECT_FALSE(addlink(links, "Over", 0, 0, 0, 'n', 'R', ""));
  EXPECT_EQ(links.count, 128);
  EXPECT_EQ(host.logtext(), "Could not add link.\n");
  EXPECT_EQ(host.log().at(0).style, 0x10000FFu);
}

} // namespace
