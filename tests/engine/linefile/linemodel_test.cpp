/*
 * Checks how the text of a line file becomes the model the solver works on. Most conversion tests
 * parse tab-separated tables into the global orgfile, then call convertlinemodel, which returns
 * the model and leaves the same pointer in the global datainout; without a parsed line the
 * conversion fails. The tests therefore look at both sides: the file's rows in orgfile and the
 * merged, renumbered operations in the model. Messages pile up in host, so loops over several
 * cases clear it between runs. The later tests write real files and go through loadlinemodel,
 * which reads, parses and converts in one call.
 */
#include "engine/linefile/linemodel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/linefile/lineload.h"
#include "engine/linefile/orgfile.h"
#include "tests/engine/linefile/linetesting.h"

namespace {

std::vector<int16_t> predsof(const Operation& op) { return op.preds; }

// The checked at() calls make a missing mask throw and fail the test instead of reading past the
// end.
std::vector<uint8_t> maskof(const DataInOut& model, size_t op) { return model.variants->masks.at(op).mask; }

using LineModel = LineTest;

TEST_F(LineModel, TheFullFixtureConverts)
{
  ASSERT_TRUE(parse(linefixture("full.tsv"))) << host.logtext();
  DataInOut* model = convertlinemodel(nullptr);
  ASSERT_NE(model, nullptr) << host.logtext();
  EXPECT_EQ(model, datainout);
  EXPECT_EQ(model->seed, 4711);
  EXPECT_EQ(model->cycletime, 5000);
  EXPECT_EQ(model->maxpeak, 6000);
  // This stays 0 although the workstations vector holds five entries, so the vector's size is what
  // tells how many there are.
  EXPECT_EQ(model->nworkstations, 0);
  // Rows 1 and 3 share the link "Bolts": five solver operations.
  ASSERT_EQ(model->nops, 5);
  ASSERT_EQ(model->workstations.size(), 5u);
  EXPECT_EQ(model->workstations[4].ops.size(), 5u);

  // One entry per solver operation, in model order. lineop is the operation's first file row,
  // while preds holds solver numbers: row 4 follows rows 2 and 3, and row 3 was merged into
  // operation 1, which gives {2, 1}. times has a column per kind of work, and just the column of
  // the operation's own kind is filled, in hundredths: 15 in kind 1 is {0, 1500, 0}. A link or
  // station of -1 means none.
  struct {
    int32_t lineop;
    int32_t link;
    uint8_t kind;
    std::vector<uint32_t> times;
    std::vector<int16_t> preds;
    int32_t station;
    uint8_t movable;
    const char* zoning;
    uint8_t mask;
  } expected[] = {
      {0, -1, 0, {1000, 0, 0}, {}, 0, 1, "{}", 0b11},
      // 12 in both variants and 6 in the wagon only, weighted 70/30:
      // 12 + 6 x 0.3 = 13.8. The member's precedence on row 1 lies inside
      // the link and vanishes.
      {1, 0, 0, {1380, 0, 0}, {0}, -1, 1, "{}", 0b11},
      {2, -1, 1, {0, 1500, 0}, {0}, 1, 0, "(1:1)", 0b01},
      {4, -1, 0, {700, 0, 0}, {2, 1}, -1, 1, "{}", 0b11},
      {5, 1, 1, {0, 400, 0}, {2}, -1, 1, "{}", 0b11},
  };
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Operation& op = model->ops[i];
    EXPECT_EQ(op.number, static_cast<int32_t>(i));
    EXPECT_EQ(op.lineop, expected[i].lineop);
    EXPECT_EQ(op.link, expected[i].link);
    EXPECT_EQ(op.kind, expected[i].kind);
    EXPECT_EQ(std::vector<uint32_t>(op.times, op.times + 3), expected[i].times);
    // The comparison is by order too, so the predecessors must come in the order the conversion
    // gives them, not merely as the same set.
    EXPECT_EQ(predsof(op), expected[i].preds);
    EXPECT_EQ(op.npreds, static_cast<int16_t>(expected[i].preds.size()));
    EXPECT_EQ(op.station, expected[i].station);
    EXPECT_EQ(op.movable, expected[i].movable);
    EXPECT_EQ(op.zoning, expected[i].zoning);
    EXPECT_EQ(op.merged, 0);
    // Bit 0 stands for the first variant and bit 1 for the second. Operation 2 has 0b01, so it
    // belongs to the 70 percent variant alone, which agrees with the 70 in its average duration
    // below.
    EXPECT_EQ(maskof(*model, i), std::vector<uint8_t>{expected[i].mask});
    EXPECT_EQ(model->variants->masks[i].number, static_cast<int32_t>(i));
  }
  EXPECT_EQ(model->variants->percents, (std::vector<float>{70.0f, 30.0f}));
  EXPECT_EQ(model->variants->nvariants, 2);
  EXPECT_EQ(model->variants->nops, 5);
  // The lookup goes by solver number and not by file row: row 3 lies in operation 1, yet 3 finds
  // the operation made from row 4. An unknown number gives 0xFFFF, which must be tested for before
  // it is used as an index.
  EXPECT_EQ(findoperation(*model, 3), 3);
  EXPECT_EQ(findoperation(*model, 9), 0xFFFF);

  // Average durations: (sum of times) x 100 x (share of the row's variants).
  const orgfileclass& r = *orgfile;
  // The shares stay in percent here, so these values are 100 times the weighted hundredths: 10
  // becomes 1000 hundredths, times 100 percent is 100000.
  EXPECT_FLOAT_EQ(r.ops[0].averageduration, 10 * 100 * 100.0f);
  EXPECT_FLOAT_EQ(r.ops[2].averageduration, 15 * 100 * 70.0f);
  EXPECT_FLOAT_EQ(r.ops[3].averageduration, 6 * 100 * 30.0f);
  // This is 120000 + 18000 = 138000, a hundred times the 1380 in the solver operation. Per variant
  // the link takes 1200 and 1200 + 600 = 1800, and 0.7 x 1200 + 0.3 x 1800 gives 1380 again.
  EXPECT_FLOAT_EQ(r.links->linktimes[0], 1200 * 100.0f + 600 * 30.0f);
  EXPECT_EQ(r.links->variantlinktimes[0], (std::vector<float>{1200.0f, 1800.0f}));
}

TEST_F(LineModel, PredecessorListsAreTheInverseOfTheSuccessorLists)
{
  ASSERT_TRUE(parse(linefixture("full.tsv")));
  ASSERT_NE(convertlinemodel(nullptr), nullptr) << host.logtext();
  const orgfileclass& r = *orgfile;
  // Both lists hold pairs of (earlier row, later row). Sorting removes the order in which they
  // were collected, and since vectors keep duplicates, a pair stored twice on one side would still
  // show. The numbers are file rows, so linked rows count separately here.
  std::vector<std::pair<int, int>> forward;
  std::vector<std::pair<int, int>> backward;
  for (int k = 0; k < r.nops; ++k) {
    const precedence& preds = r.oppreds[static_cast<size_t>(k)];
    for (uint16_t i = 0; i < preds.count; ++i)
      forward.emplace_back(preds.numbers[i], k);
    const precedence& succs = r.opsuccs[static_cast<size_t>(k)];
    for (uint16_t i = 0; i < succs.count; ++i)
      backward.emplace_back(k, succs.numbers[i]);
  }
  std::sort(forward.begin(), forward.end());
  std::sort(backward.begin(), backward.end());
  EXPECT_EQ(forward, backward);
  // Row 4 lists 3 twice in the file: once in the list.
  EXPECT_EQ(r.oppreds[4].count, 2);
  EXPECT_EQ(r.opsuccs[2].count, 2);
}

TEST_F(LineModel, ASelfPrecedenceIsReportedAndTheLineConverts)
{
  // A precedence line gives the row first and its predecessor second. Row 1 has a valid
  // predecessor as well as itself, and row 2 follows row 1, so the test also shows that neither
  // neighbour is blamed for row 1's entry.
  ASSERT_TRUE(parse(section("OPERATION TABLE", {"0\tA\tA\tM\t1", "1\tB\tB\tM\t2", "2\tC\tC\tM\t3"}) +
                    section("WORKSTATION TABLE", {"0\tW\tM"}) +
                    section("PRECEDENCE CONSTRAINTS", {"1\t0", "1\t1", "2\t1"})));
  ASSERT_NE(convertlinemodel(nullptr), nullptr) << host.logtext();
  const std::string log = host.logtext();
  EXPECT_NE(log.find("Operation 1 names itself as its predecessor: that precedence is ignored.\n"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("Operation 0 names itself"), std::string::npos);
  EXPECT_EQ(log.find("Operation 2 names itself"), std::string::npos);
}

TEST_F(LineModel, LinkedRowsBecomeOneOperationWithTheSummedTime)
{
  ASSERT_TRUE(parse(section("OPERATION TABLE", {"0\tIn\tI\tM\t1", "1\tA\tA\tM\t10\tL", "2\tB\tB\tM\t20\tL",
                                                "3\tC\tC\tM\t0\tL", "4\tOut\tO\tM\t1"}) +
                    section("WORKSTATION TABLE", {"0\tW\tM"}) + section("LINK TABLE", {"0\tL\tM"}) +
                    section("PRECEDENCE CONSTRAINTS", {"2\t0", "3\t1", "4\t3"})));
  DataInOut* model = convertlinemodel(nullptr);
  ASSERT_NE(model, nullptr) << host.logtext();
  // Five rows less the two that merge into row 1 leave three operations, and Out moves from row 4
  // to number 2.
  ASSERT_EQ(model->nops, 3);
  EXPECT_EQ(model->ops[1].lineop, 1);
  // 10 + 20 + 0 = 30, that is 3000 hundredths. Row C has no time of its own, but the link as a
  // whole does, so the check for "Warning" below must find nothing.
  EXPECT_EQ(model->ops[1].times[0], 3000u);
  // The member B's predecessor outside the link joins; C's inside does not.
  EXPECT_EQ(predsof(model->ops[1]), std::vector<int16_t>{0});
  // Out needs C, which is merged into the linked operation.
  EXPECT_EQ(predsof(model->ops[2]), std::vector<int16_t>{1});
  EXPECT_EQ(host.logtext().find("Warning"), std::string::npos);
}

// A linked operation does the kinds of work its rows allow, whatever the
// link's own type, and takes their times in those kinds; a link without
// time in them is warned about, one whose rows allow no kind together
// fails the conversion.
TEST_F(LineModel, ALinkedOperationTakesItsRowsKindsAndTimes)
{
  struct {
    const char* name;
    const char* linktype;
    const char* rowtypes[2];
    int32_t times[2];
    int kind;        // -1: the conversion fails
    uint32_t time;   // in the kind's column
    const char* log; // a log line expected, or null for no warning
  } cases[] = {
      {"a robotized link over manual rows", "R", {"M", "M"}, {10, 5}, 0, 1500, nullptr},
      {"a manual link over robotized rows", "M", {"R", "R"}, {4, 6}, 1, 1000, nullptr},
      {"rows without time", "M", {"M", "M"}, {0, 0}, 0, 0, "************ Warning, no time for linked operation 1.\n"},
      {"a robotized and a manual row", "M", {"R", "M"}, {4, 6}, -1, 0,
       "Link 1 ('L') joins operations of kinds of work that no workstation takes together.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a warning from an earlier case would still be in the log and spoil the
    // searches below.
    host.clear();
    const std::string rows[2] = {std::string("0\tA\tA\t") + c.rowtypes[0] + "\t" + std::to_string(c.times[0]) + "\tL",
                                 std::string("1\tB\tB\t") + c.rowtypes[1] + "\t" + std::to_string(c.times[1]) + "\tL"};
    // The link under test is the second one, so its number 1 differs from the index 0 of the
    // solver operation made from it. Were both 0, a message that named the wrong one would pass
    // unnoticed.
    ASSERT_TRUE(parse(section("OPERATION TABLE", {rows[0], rows[1]}) + section("WORKSTATION TABLE", {"0\tW\tR"}) +
                      section("LINK TABLE", {"0\tFirst\tM", std::string("1\tL\t") + c.linktype})));
    DataInOut* model = convertlinemodel(nullptr);
    if (c.kind < 0) {
      EXPECT_EQ(model, nullptr);
    } else {
      ASSERT_NE(model, nullptr) << host.logtext();
      EXPECT_EQ(model->ops[0].kind, c.kind);
      // The sum lands in the column of the rows' kind, not of the link's type: 4 + 6 over
      // robotized rows is 1000 in column 1, although the link says M.
      EXPECT_EQ(model->ops[0].times[c.kind], c.time);
    }
    if (c.log != nullptr)
      EXPECT_NE(host.logtext().find(c.log), std::string::npos) << host.logtext();
    else
      EXPECT_EQ(host.logtext().find("Warning"), std::string::npos) << host.logtext();
  }
}

// The three times of an operation with implicit variants (bill-of-material
// nodes, no models): the file time weighted by its node's percentage, in
// hundredths like every solver time, rounded half up.
TEST_F(LineModel, ImplicitVariantTimesAreHundredthsRoundedHalfUp)
{
  ASSERT_TRUE(parse(section("FILE INFO", {"VariantModel\t1"}) +
                    section("OPERATION TABLE", {"0\tA\tA\tM\t1", "1\tB\tB\tM\t1\tL", "2\tC\tC\tM\t1\tL"}) +
                    section("WORKSTATION TABLE", {"0\tW\tM"}) + section("LINK TABLE", {"0\tL\tM"}) +
                    section("IMPLICIT VARIANTS TABLE", {"0\tEighth\t12.5"}) +
                    section("IMPLICIT VARIANT OPERATION TABLE", {"0\t0", "1\t0", "2\t0"})));
  ASSERT_EQ(orgfile->implicitvariants, 1);
  DataInOut* model = convertlinemodel(nullptr);
  ASSERT_NE(model, nullptr) << host.logtext();
  // 12.5 % of 1 is 0.125, that is 12.5 hundredths: 13.
  EXPECT_EQ(model->ops[0].times[0], 13u);
  EXPECT_EQ(model->ops[0].times[1], 0u);
  // The linked pair: 0.25, 25 hundredths.
  EXPECT_EQ(model->ops[1].times[0], 25u);
  // No variants table is given, so the model has a single variant with the full 100 percent, and
  // the operations carry empty masks. Code that reads a mask must allow for that.
  EXPECT_EQ(model->variants->percents, std::vector<float>{100.0f});
  EXPECT_TRUE(model->variants->masks[0].mask.empty());
}

// With implicit variants a row's average duration already carries its
// node's percentage: a row of a link and a free row of the same time and
// node end with the same duration.
TEST_F(LineModel, ImplicitVariantsGiveLinkedAndFreeRowsTheSameDuration)
{
  ASSERT_TRUE(parse(section("FILE INFO", {"VariantModel\t1"}) +
                    section("OPERATION TABLE", {"0\tA\tA\tM\t5", "1\tB\tB\tM\t5\tL"}) +
                    section("WORKSTATION TABLE", {"0\tW\tM"}) + section("LINK TABLE", {"0\tL\tM"}) +
                    section("IMPLICIT VARIANTS TABLE", {"0\tQuarter\t25"}) +
                    section("IMPLICIT VARIANT OPERATION TABLE", {"0\t0", "1\t0"})));
  ASSERT_EQ(orgfile->implicitvariants, 1);
  ASSERT_NE(convertlinemodel(nullptr), nullptr) << host.logtext();
  // Weighting the linked row a second time would leave it at a quarter of the free row's duration.
  // The link has one member, so its own time must match as well.
  EXPECT_FLOAT_EQ(orgfile->ops[1].averageduration, orgfile->ops[0].averageduration);
  EXPECT_FLOAT_EQ(orgfile->links->linktimes[0], orgfile->ops[0].averageduration);
}

// Builds the two variant tables as file text. Variants and rows are numbered by their position in
// the vectors, and each membership string already holds the row's tab-separated flags, one column
// per variant.
std::string variantstext(const std::vector<std::string>& percents, const std::vector<std::string>& membership)
{
  std::string text = "<VARIANTS TABLE>\n";
  for (size_t v = 0; v < percents.size(); ++v)
    text += std::to_string(v) + "\tV" + std::to_string(v) + "\t" + percents[v] + "\n";
  text += "</VARIANTS TABLE>\n<OPERATION VARIANTS TABLE>\n";
  for (size_t k = 0; k < membership.size(); ++k)
    text += std::to_string(k) + "\t" + membership[k] + "\n";
  return text + "</OPERATION VARIANTS TABLE>\n";
}

TEST_F(LineModel, VariantChecks)
{
  struct {
    const char* name;
    std::vector<std::string> percents;
    std::vector<std::string> membership;
    std::string message; // empty: accepted
  } cases[] = {
      {"60 and 40", {"60", "40"}, {"1\t1", "0\t1"}, ""},
      {"60 and 39", {"60", "39"}, {"1\t1", "0\t1"}, "Sum of percents = 99.000000 .\n"},
      {"a row in no variant", {"60", "40"}, {"1\t1", "0\t0"}, "Operation 1 has no variant.\n"},
      {"1025 variants", std::vector<std::string>(1025, "0.1"), {"1", "1"}, "More variants than 1024.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(parse(smallline() + variantstext(c.percents, c.membership))) << host.logtext();
    // Cleared after the parse, so that the exact comparison below sees the conversion's messages
    // alone.
    host.clear();
    DataInOut* model = convertlinemodel(nullptr);
    if (c.message.empty()) {
      EXPECT_NE(model, nullptr) << host.logtext();
      continue;
    }
    EXPECT_EQ(model, nullptr);
    // The first case leaves a model in datainout, so null here shows that a failed conversion does
    // not leave the earlier model in place.
    EXPECT_EQ(datainout, nullptr);
    EXPECT_EQ(host.logtext(), c.message + "Problem reading file (variants).\n");
    EXPECT_EQ(host.log().back().style, 0x10000FFu);
  }
}

// With 8 variants or more the masks need a second byte.
TEST_F(LineModel, VariantMasksHaveABitForEveryVariant)
{
  const std::vector<std::string> percents(10, "10");
  ASSERT_TRUE(
      parse(smallline() + variantstext(percents, {"0\t0\t0\t0\t0\t0\t0\t0\t1", "1\t0\t0\t0\t0\t0\t0\t0\t0\t1"})));
  // Row 0 has its flag in column 8, which is bit 0 of the second byte: {0x00, 0x01}. Row 1 has
  // columns 0 and 9, bit 0 of the first byte and bit 1 of the second: {0x01, 0x02}. Row 0 lists
  // nine columns for ten variants, and the one left out counts as not a member.
  DataInOut* model = convertlinemodel(nullptr);
  ASSERT_NE(model, nullptr) << host.logtext();
  // Eight variants still fill exactly one byte; the ninth starts the next.
  EXPECT_EQ(variantmaskbytes(8), 1);
  EXPECT_EQ(variantmaskbytes(9), 2);
  EXPECT_EQ(maskof(*model, 0), (std::vector<uint8_t>{0x00, 0x01}));
  EXPECT_EQ(maskof(*model, 1), (std::vector<uint8_t>{0x01, 0x02}));
}

TEST_F(LineModel, ConversionNeedsAParsedLine)
{
  EXPECT_EQ(convertlinemodel(nullptr), nullptr);
  EXPECT_EQ(host.logtext(), "No line to convert.\n");
}

TEST_F(LineModel, ANewConversionReplacesThePreviousModel)
{
  ASSERT_TRUE(parse(linefixture("full.tsv")));
  ASSERT_NE(convertlinemodel(nullptr), nullptr);
  ASSERT_TRUE(parse(linefixture("minimal.tsv")));
  DataInOut* second = convertlinemodel(nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(datainout, second);
  EXPECT_EQ(second->nops, 2);
  // The values of the second file, rather than the 5000 of the first, show that nothing was
  // carried over.
  EXPECT_EQ(second->cycletime, 100000);
}

TEST(SetAvgTime, MeanOfTheNonzeroTimesTruncated)
{
  // Starts at a value no case expects, so that a call that wrote nothing would be noticed.
  uint32_t average = 99;
  const int32_t times[] = {0, 7, 4};
  // Zeros count neither in the sum nor in the divisor: (7 + 4) / 2 = 5.5, cut to 5, where dividing
  // by three would give 3. With no nonzero time the result is 0 and there is no division by zero.
  setavgtime(average, times, 3);
  EXPECT_EQ(average, 5u);
  const int32_t none[] = {0, 0, 0};
  setavgtime(average, none, 3);
  EXPECT_EQ(average, 0u);
}

class LineLoad : public LineTest {
protected:
  std::string write(const std::string& name, const std::string& text)
  {
    const std::string path = testing::TempDir() + name;
    // Binary mode keeps the line ends as given, which the CR LF test depends on. The stream is a
    // temporary, so the file is flushed and closed before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

TEST_F(LineLoad, CrLfAndLfFilesLoadAlike)
{
  const std::string lf = linefixture("full.tsv");
  std::string crlf;
  for (char c : lf)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

  DataInOut* first = loadlinemodel(nullptr, write("line_lf.tsv", lf).c_str());
  ASSERT_NE(first, nullptr) << host.logtext();
  // Text and times are copied out by value because the second load replaces the globals; otherwise
  // the comparison could end up setting the new load against itself.
  const std::string lfcopy = orgfile->textcopy;
  const std::vector<uint32_t> times{first->ops[1].times[0], first->ops[3].times[0], first->ops[4].times[1]};

  host.clear();
  DataInOut* second = loadlinemodel(nullptr, write("line_crlf.tsv", crlf).c_str());
  ASSERT_NE(second, nullptr) << host.logtext();
  // The kept text is the same for both files, so the carriage returns are gone from it, while the
  // logged size below still counts them as bytes of the file.
  EXPECT_EQ(orgfile->textcopy, lfcopy);
  EXPECT_EQ(std::vector<uint32_t>({second->ops[1].times[0], second->ops[3].times[0], second->ops[4].times[1]}), times);
  EXPECT_EQ(host.log().at(0).text, "File size " + std::to_string(crlf.size()) + ".\n");
  EXPECT_EQ(host.log().at(0).style, 0x1FF0000u);
}

TEST_F(LineLoad, AMissingFileIsReported)
{
  const std::string path = testing::TempDir() + "no_such_line.tsv";
  // A file left by an earlier run would make the test fail; removing one that does not exist is no
  // error.
  std::filesystem::remove(path);
  EXPECT_FALSE(loadlinefile(path.c_str()));
  EXPECT_EQ(host.messages(), std::vector<std::string>{"Cannot open '" + path + "'. "});
  EXPECT_EQ(loadlinemodel(nullptr, path.c_str()), nullptr);
}

// A name that is no regular file is refused by what it is, and nothing is
// read from it. The fifo is held open by the test, so that a reader that
// opened it anyway would not wait but read from it.
TEST_F(LineLoad, WhatIsNoRegularFileIsRefused)
{
  const std::string dir = testing::TempDir() + "notregular";
  // Leftovers have to go first, since mkfifo fails on a name that already exists.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string fifo = dir + "/line.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opened for reading and writing, the fifo has both ends in this process, so the open does not
  // wait for a partner. O_NONBLOCK lets the read at the end fail at once, instead of hanging, if
  // the byte had been taken.
  const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::write(held, "<", 1), 1);
  const std::string linked = dir + "/linked.tsv";
  std::filesystem::create_symlink(fifo, linked);
  const std::string folder = dir + "/folder.tsv";
  std::filesystem::create_directories(folder);
  // The symlink is judged by the fifo it points to, but the message names the path as it was
  // passed in. /dev/null adds a character device.
  for (const std::string& path : {fifo, linked, folder, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    host.clear();
    EXPECT_FALSE(loadlinefile(path.c_str()));
    EXPECT_EQ(host.messages(), std::vector<std::string>{"'" + path + "' is not a regular file. "});
    // The refusal goes out as a message, and the log stays empty: not even the line with the file
    // size is written.
    EXPECT_TRUE(host.log().empty()) << host.logtext();
  }
  char left = 0;
  // The byte written above is still there, which proves that no loader call consumed it.
  EXPECT_EQ(::read(held, &left, 1), 1);
  EXPECT_EQ(left, '<');
  ::close(held);
  std::filesystem::remove_all(dir);
}

} // namespace
