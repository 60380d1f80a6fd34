/*
 * Tests three text helpers: the growing QMString buffer, the line readers for streams and for
 * memory, and the quoting of text for display. The stream cases run through streamlines, which
 * collects lines until the chosen reader answers null; the memory cases call readmemline directly,
 * because they also check where its cursor stops. The buffer tests look at capacity, length and
 * end pointer as well as the characters, since these must agree after each append.
 */
#include "engine/text/linereaders.h"
#include "engine/text/qmstring.h"
#include "engine/text/quotetext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(QMString, GrowsTo1024ThenByQuarters)
{
  // The capacity counts the closing NUL: 1023 characters still fit the first block of 1024, while
  // 1000 + 100 need 1101 bytes and take one step to 1280. Growth by a quarter repeats until the
  // text fits, so 3000 characters pass through 1280, 1600, 2000 and 2500 to 3125.
  struct {
    const char* name;
    std::vector<size_t> appends;
    int32_t capacity;
  } cases[] = {
      {"an empty text allocates the first block", {0}, 1024},
      {"3000 characters at once", {3000}, 3125},
      {"a second append that no longer fits", {1000, 100}, 1280},
      {"exactly filling the first block", {1023}, 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QMString buffer;
    std::string expected;
    for (size_t n : c.appends) {
      const std::string piece(n, 'x');
      ASSERT_TRUE(buffer.addtext(piece.c_str()));
      expected += piece;
    }
    EXPECT_EQ(buffer.capacity, c.capacity);
    EXPECT_EQ(buffer.length, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(buffer.end, buffer.text + buffer.length);
    EXPECT_STREQ(buffer.text, expected.c_str());
  }
}

TEST(QMString, FormattedPiecesHaveNoLengthLimit)
{
  QMString buffer;
  const std::string name(2000, 'n');
  ASSERT_TRUE(buffer.addtextf("%d,%s,%.3f\n", 7, name.c_str(), 0.5));
  EXPECT_EQ(std::string(buffer.text), "7," + name + ",0.500\n");
  // The lineend pointer lands on the last line feed itself, not behind it.
  EXPECT_STREQ(buffer.lineend, "\n");
}

TEST(QMString, AFailedGrowthLeavesTheBufferAsItWas)
{
  QMString buffer;
  ASSERT_TRUE(buffer.addtext("kept"));
  // A length near the 32-bit limit makes the next growth impossible; the
  // append must refuse before it touches anything.
  buffer.length = std::numeric_limits<int32_t>::max() - 2;
  // 2147483645 + 4 exceeds the largest int32_t, 2147483647.
  EXPECT_FALSE(buffer.addtext("more"));
  EXPECT_EQ(buffer.capacity, 1024);
  // The forged length is put back by hand, so that the checks below compare the buffer with its
  // state after the first append.
  buffer.length = 4;
  EXPECT_STREQ(buffer.text, "kept");
  EXPECT_EQ(buffer.end, buffer.text + 4);
}

std::vector<std::string> streamlines(const std::string& content, int room, bool comments)
{
  std::vector<char> copy(content.begin(), content.end());
  // The copy has no closing NUL; its size alone bounds the stream.
  std::FILE* stream = fmemopen(copy.data(), copy.size(), "r");
  std::vector<std::string> lines;
  std::vector<char> line(static_cast<size_t>(room));
  while ((comments ? readfileline(line.data(), room, stream) : readrawline(line.data(), room, stream)) != nullptr)
    lines.emplace_back(line.data());
  std::fclose(stream);
  return lines;
}

TEST(LineReaders, StreamLines)
{
  using lines = std::vector<std::string>;
  // The room includes the NUL, so a room of 4 holds three characters. The comment ";abc" therefore
  // fills it and comes back as ";ab" and "c", while ";ab" in a room of 5 is recognised whole and
  // skipped. When a line fills the room exactly, as "abc" does, its line end is consumed with it
  // and no empty line follows. A room of 1 answers null at once.
  struct {
    const char* name;
    std::string content;
    int room;
    bool comments;
    lines expected;
  } cases[] = {
      {"comment lines are skipped", "A\r\n;comment\r\nB", 80, true, {"A", "B"}},
      {"a comment shorter than the room is skipped", ";ab\nB", 5, true, {"B"}},
      {"a comment that fills the room comes back", ";abc\nB", 4, true, {";ab", "c", "B"}},
      {"CR LF keeps empty lines", "A\r\n\r\nB", 80, false, {"A", "", "B"}},
      {"LF CR is one line end", "A\n\rB\n\r", 80, false, {"A", "B"}},
      {"lone CR and LF", "A\rB\nC", 80, false, {"A", "B", "C"}},
      {"two lone LF keep the empty line", "A\n\nB", 80, false, {"A", "", "B"}},
      {"a long line comes back whole in pieces", "abcdefg\nh", 4, false, {"abc", "def", "g", "h"}},
      {"a line that fills the room ends at its own line end", "abc\r\nd", 4, false, {"abc", "d"}},
      {"no room", "abc", 1, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(streamlines(c.content, c.room, c.comments), c.expected);
  }
}

TEST(LineReaders, MemoryLines)
{
  char text[] = "A\n\rB\r\n;comment\nC";
  char* cursor = text;
  char line[8];
  std::vector<std::string> lines;
  while (readmemline(line, sizeof line - 1, &cursor) != nullptr)
    lines.emplace_back(line);
  // Both pair orders, LF CR and CR LF, count as one line end here, and the last line needs none.
  // The reader advances only the cursor; the text keeps its bytes.
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(*cursor, '\0');
  EXPECT_EQ(std::string(text), "A\n\rB\r\n;comment\nC");

  char empty[] = "";
  cursor = empty;
  EXPECT_EQ(readmemline(line, sizeof line - 1, &cursor), nullptr);
}

TEST(LineReaders, AnOverLongMemoryLineLeavesItsMark)
{
  // The length given to readmemline does not count the NUL, hence the extra byte in the buffer.
  // With 3071 characters the byte at index 3071 stays zero; with 3072 it holds an 'x', which is
  // how a caller can tell that the room was filled. The cursor passes the line end in both cases.
  constexpr size_t len = 3072;
  for (size_t length : {len - 1, len}) {
    SCOPED_TRACE(length);
    std::string text(length, 'x');
    text += "\nnext";
    char* cursor = text.data();
    std::vector<char> line(len + 1, '\0');
    ASSERT_NE(readmemline(line.data(), len, &cursor), nullptr);
    EXPECT_EQ(line[len - 1] != '\0', length >= len);
    EXPECT_STREQ(cursor, "next");
  }
}

// Expected quotes, by the default length and by 4 bytes at most.
TEST(QuoteText, ControlBytesAreEscapedAndLongTextsCut)
{
  // The limit counts bytes of the source, not of the quote: four control bytes become sixteen
  // characters and still fit a limit of 4. The dots appear only when something was left out.
  struct {
    const char* name;
    std::string text;
    size_t most;
    std::string quote;
  } cases[] = {
      {"plain", "Seed", 64, "Seed"},
      {"empty", "", 64, ""},
      {"Latin-1 letters stay", "Fa\xE7" "ade \xA0\xFF", 64, "Fa\xE7" "ade \xA0\xFF"},
      {"control bytes", std::string("a\0b\r\n\t\x1F", 7), 64, "a\\x00b\\x0D\\x0A\\x09\\x1F"},
      {"delete and the C1 bytes", "\x7F\x80\x9F\xA0", 64, "\\x7F\\x80\\x9F\xA0"},
      {"cut", "abcdef", 4, "abcd..."},
      {"exactly the room", "abcd", 4, "abcd"},
      {"escaped within the room", "\x01\x02\x03\x04\x05", 4, "\\x01\\x02\\x03\\x04..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quotetext(c.text, c.most), c.quote);
  }
  EXPECT_EQ(quotetext(std::string(65, 'x')), std::string(64, 'x') + "...");
}

} // namespace
