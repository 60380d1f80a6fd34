/*
 * Checks a writer that appends comma-separated fields to a growable text, by literal comparison
 * and by cutting the written text back into fields with csvfields. The writer tests bind a
 * csvwriter to an empty QMString, write through it and then read the QMString's own buffer. Commas
 * between single values come from the caller, while percents closes its own line. The last test
 * leaves the writer out and covers writetextfile alone.
 */
#include "engine/linefile/csvwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/text/csvfields.h"
#include "tests/support/recordinghost.h"

namespace {

TEST(CsvWriter, ValuesReadBackThroughTheFieldCutter)
{
  const std::vector<std::string> values = {"Load body", "Seat bolts, pair", "\"Quoted\" start", "in \"side\"", ",",
                                           "\"",        "\"\"",               ";comment-like",  "@separator-like",
                                           "*banner",   "",                   "a,\"b\",c"};
  QMString text;
  csvwriter out(text);
  for (const std::string& v : values) {
    out.value(v);
    out.add(",");
  }
  ASSERT_FALSE(out.failed());
  std::vector<std::string> read = csvfields(text.text);
  ASSERT_EQ(read.size(), values.size() + 1);
  read.pop_back(); // after the last comma
  EXPECT_EQ(read, values);
}

// The first field of a line must not make the line a comment or a
// separator.
TEST(CsvWriter, AFirstFieldIsQuotedWhereItWouldEndTheLine)
{
  struct {
    const char* value;
    const char* written;
  } cases[] = {
      {";Sedan", "\";Sedan\""}, {"@memo", "\"@memo\""}, {"*Banner", "*Banner"}, {"plain", "plain"}, {"", ""},
      {"a,b", "\"a,b\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    QMString text;
    csvwriter out(text);
    out.firstvalue(c.value);
    out.add("\n");
    EXPECT_EQ(std::string(text.text), std::string(c.written) + "\n");
  }
}

TEST(CsvWriter, AValueIsCutToItsRoomBeforeItIsQuoted)
{
  QMString text;
  csvwriter out(text);
  // The cut comes first, so the comma at place 301 is gone before the need for quotes is judged,
  // and 255 plain letters remain. Below, "ab,cd" cut to 3 keeps its comma and gets quotes, which
  // do not count against the room.
  out.value(std::string(300, 'x') + ",y", csvwriter::linktextroom);
  EXPECT_EQ(std::string(text.text), std::string(255, 'x'));
  QMString quoted;
  csvwriter again(quoted);
  again.value("ab,cd", 3);
  EXPECT_STREQ(quoted.text, "\"ab,\"");
}

// Shares that sum to 100 are written so that the written decimals sum to
// exactly 100, each within a thousandth of its share.
TEST(CsvWriter, PercentsReadBackSummingToAHundred)
{
  // Rounding each share alone would miss the sum: three times 33.333 is 99.999, so the first third
  // takes the missing thousandth. Of the 1024 shares of 0.09765625, 672 must be written as 0.098
  // and 352 as 0.097 to reach 100.000.
  struct {
    const char* name;
    std::vector<float> shares;
    std::string written; // empty: only the sum is checked
  } cases[] = {
      {"whole shares", {60.0f, 40.0f}, "60.000,40.000,\n"},
      {"thirds", {100.0f / 3, 100.0f / 3, 100.0f / 3}, "33.334,33.333,33.333,\n"},
      {"sevenths", std::vector<float>(7, 100.0f / 7), ""},
      {"many small shares", std::vector<float>(1024, 100.0f / 1024), ""},
      {"a share of zero", {0.0f, 99.9996f, 0.0004f}, "0.000,100.000,0.000,\n"},
      {"one variant", {100.0f}, "100.000,\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QMString text;
    csvwriter out(text);
    out.percents(c.shares);
    ASSERT_FALSE(out.failed());
    if (!c.written.empty()) {
      EXPECT_EQ(std::string(text.text), c.written);
    }
    std::string line(text.text);
    line.pop_back();
    std::vector<std::string> fields = csvfields(line);
    ASSERT_EQ(fields.size(), c.shares.size() + 1);
    long long thousandths = 0;
    for (size_t v = 0; v < c.shares.size(); ++v) {
      const double read = std::strtod(fields[v].c_str(), nullptr);
      EXPECT_NEAR(read, c.shares[v], 0.0011) << "share " << v;
      thousandths += std::llround(read * 1000.0);
    }
    EXPECT_EQ(thousandths, 100000);
  }
}

TEST(CsvWriter, SharesThatDoNotSumToAHundredAreWrittenAsThey)
{
  QMString text;
  csvwriter out(text);
  out.percents({50.0f, 20.0f});
  EXPECT_STREQ(text.text, "50.000,20.000,\n");
}

TEST(CsvWriter, LinesBeyondTheReadersRoomAreFound)
{
  recordinghost host;
  QMString text;
  csvwriter out(text);
  out.add("first\n%s\n", std::string(csvwriter::lineroom, 'x').c_str());
  EXPECT_TRUE(out.linesfit());
  out.add("%s", std::string(csvwriter::lineroom + 1, 'y').c_str());
  EXPECT_FALSE(out.linesfit());
  EXPECT_NE(host.logtext().find("Line 3 of the text holds 3072 characters, more than 3071.\n"), std::string::npos);
}

TEST(CsvWriter, AFailedWriteIsReported)
{
  QMString text;
  ASSERT_TRUE(text.addtext("some text\n"));
  // Writes to this Linux device fail for want of space. Ten bytes can wait in the stream's buffer,
  // so the failure shows only if the buffer is flushed before the answer is given.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(writetextfile(full, text));
  std::fclose(full);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(writetextfile(file, text));
  EXPECT_EQ(std::ftell(file), 10);
  std::fclose(file);
  EXPECT_FALSE(writetextfile(nullptr, text));
}

} // namespace
