/*
 * Tests the reader of tagged, tab-separated sections, which works inside the caller's own text. A
 * section is opened by name, its lines are fetched one by one, and a line is split into fields
 * after startfields. Since the reader cuts the text while it walks, several tests compare the
 * whole text afterwards to see that the cuts were undone. The helpers sectionlines and linefields
 * run these calls in the required order and collect the answers.
 */
#include "engine/text/tsvreader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recordinghost.h"

namespace {

// A section that cannot be opened gives an empty list, whereas an opened one begins with the rest
// of its tag's line, normally "".
std::vector<std::string> sectionlines(tsvreader& reader, const char* name)
{
  std::vector<std::string> lines;
  if (!reader.opensection(name))
    return lines;
  for (const char* line = reader.nextline(); line != nullptr; line = reader.nextline())
    lines.emplace_back(line);
  reader.closesection();
  return lines;
}

// Wraps one line in a section of its own and records n + 4 answers of nextfield, going on after a
// null. For "a", two tabs and n = 3 they begin with "a", "", "" and "(null)".
std::vector<std::string> linefields(const char* linetext, unsigned n)
{
  std::string text = std::string("<S>\n") + linetext + "\n</S>\n";
  tsvreader reader(text.data(), 1);
  reader.opensection("S");
  // Skips the empty rest of the opening tag's line; the line under test is the second one.
  reader.nextline();
  const char* line = reader.nextline();
  std::vector<std::string> fields;
  if (line == nullptr || !reader.startfields())
    return fields;
  // A null answer is written as "(null)"; padding may follow an early null,
  // so a few more calls than fields are recorded.
  for (unsigned i = 0; i < n + 4; ++i) {
    const char* field = reader.nextfield(n);
    fields.emplace_back(field == nullptr ? "(null)" : field);
  }
  return fields;
}

TEST(TsvReader, FindsSectionsByTheirWholeTags)
{
  std::string text = "<OPERATION STATION TABLE>\n0\t1\n</OPERATION STATION TABLE>\n"
                     "<OPERATION TABLE>\n//comment\n0\tA\n1\tB\n</OPERATION TABLE>\n";
  tsvreader reader(text.data(), 1);
  // The body begins at the line end after the opening tag.
  EXPECT_EQ(sectionlines(reader, "OPERATION TABLE"), (std::vector<std::string>{"", "0\tA", "1\tB"}));
  // This section stands before the one just read, so opensection must find it without regard to
  // where the last search ended.
  EXPECT_EQ(sectionlines(reader, "OPERATION STATION TABLE"), (std::vector<std::string>{"", "0\t1"}));
  EXPECT_TRUE(sectionlines(reader, "LINK TABLE").empty());
}

TEST(TsvReader, AClosingTagBeforeTheOpeningTagEndsNothing)
{
  // With no closing tag after the opening one, the section runs to the end of the text.
  std::string text = "</S>\nbefore\n<S>\nafter\n";
  tsvreader reader(text.data(), 0);
  EXPECT_EQ(sectionlines(reader, "S"), (std::vector<std::string>{"", "after"}));
  EXPECT_EQ(text, "</S>\nbefore\n<S>\nafter\n");
}

TEST(TsvReader, RestoresTheTextAfterEveryStep)
{
  std::string text = "<A>\r\nx\t\"q\"\ty\t\t\r\n</A>\r\n<B>\nz\n</B>";
  tsvreader reader(text.data(), 1);
  // Normalising shortens the text in place, but the std::string keeps its old size. Going through
  // c_str() stops at the new NUL and leaves out the stale bytes behind it.
  const std::string normalised = text.c_str();
  EXPECT_EQ(normalised, "<A>\nx\t\"q\"\ty\n</A>\n<B>\nz\n</B>");

  ASSERT_TRUE(reader.opensection("A"));
  reader.nextline();
  reader.nextline();
  reader.startfields();
  reader.nextfield(0);
  reader.nextfield(0);
  // Stops halfway through a line, with the section, the line and a field still open; closeall has
  // to undo the cuts of all three.
  reader.closeall();
  EXPECT_EQ(std::string(text.c_str()), normalised);

  const auto readfields = [](tsvreader& r, void*) -> int8_t {
    while (r.nextline() != nullptr) {
      r.startfields();
      while (r.nextfield(3) != nullptr) {
      }
    }
    return 5;
  };
  // The callback's own answer is passed on, and readsection puts the text back although the
  // callback closes nothing. For a missing section the answer is 0, as the last check shows.
  EXPECT_EQ(reader.readsection("A", readfields, nullptr), 5);
  EXPECT_EQ(std::string(text.c_str()), normalised);
  EXPECT_EQ(reader.readsection("C", readfields, nullptr), 0);
}

TEST(TsvReader, LineEndsReadAlike)
{
  const std::vector<std::string> expected{"", "a\tb", "", "c"};
  // The doubled line end must give exactly one empty line, so "\n\r\n\r" has to be read as two
  // pairs.
  for (const char* end : {"\n", "\r\n", "\n\r", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    std::string text = std::string("<S>") + end + "a\tb" + end + end + "c" + end + "</S>" + end;
    tsvreader reader(text.data(), 1);
    EXPECT_EQ(sectionlines(reader, "S"), expected);
  }
}

TEST(TsvReader, Fields)
{
  using fields = std::vector<std::string>;
  struct {
    const char* name;
    const char* line;
    unsigned n;
    fields expected;
  } cases[] = {
      {"trailing tabs are dropped, padding follows", "a\t\t", 3, {"a", "", "", "(null)"}},
      {"quotes around a field are dropped", "a\t\"b c\"\td", 0, {"a", "b c", "d"}},
      {"a lone quote is an empty field", "\"\tx", 0, {"", "x", "(null)"}},
      {"an inner quote stays", "a\"b", 0, {"a\"b", "(null)"}},
      {"an empty inner field", "a\t\tb", 0, {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fields got = linefields(c.line, c.n);
    // Drops the recorded answers beyond those the case describes.
    got.resize(c.expected.size());
    EXPECT_EQ(got, c.expected);
  }
}

TEST(TsvReader, AnEmptyLineAnswersNullBeforeThePadding)
{
  std::string text = "<S>\n\n</S>";
  tsvreader reader(text.data(), 1);
  ASSERT_TRUE(reader.opensection("S"));
  ASSERT_NE(reader.nextline(), nullptr);
  ASSERT_TRUE(reader.startfields());
  // A loop that stops at the first null sees no fields in an empty line; the two padding fields
  // for n = 2 come only to a caller that goes on.
  EXPECT_EQ(reader.nextfield(2), nullptr);
  EXPECT_STREQ(reader.nextfield(2), "");
  EXPECT_STREQ(reader.nextfield(2), "");
  EXPECT_EQ(reader.nextfield(2), nullptr);
}

TEST(TsvReader, SectionValueTakesOnlyTheFirstOccurrence)
{
  std::string text = "<FILE INFO>\nName\tMySeed\nSeed\t12\nCT\t40\n</FILE INFO>";
  tsvreader reader(text.data(), 1);
  ASSERT_TRUE(reader.opensection("FILE INFO"));
  // "Seed" is first met inside the value "MySeed", and the search does not go on to the row that
  // begins with it.
  EXPECT_EQ(reader.sectionvalue("Seed"), nullptr);
  ASSERT_NE(reader.sectionvalue("CT"), nullptr);
  // The value is not cut at its line end; it runs to where the section stops.
  EXPECT_EQ(std::string(reader.sectionvalue("CT")), "40\n");
  EXPECT_EQ(reader.sectionvalue("Missing"), nullptr);
}

TEST(TsvReader, ASectionNameOf125CharactersIsRefusedWithItsMessage)
{
  recordinghost host;
  const std::string allowed(124, 'N');
  const std::string toolong(125, 'N');
  std::string text = "<" + allowed + ">\nrow\n</" + allowed + ">\n";
  tsvreader reader(text.data(), 1);
  // 124 characters is the longest name accepted; one more is refused before any search can
  // succeed.
  EXPECT_TRUE(reader.opensection(allowed.c_str()));
  EXPECT_FALSE(reader.opensection(toolong.c_str()));
  EXPECT_EQ(host.logtext(), "Section name too long.\n");
  EXPECT_EQ(host.log().at(0).style, 0xFFu);
}

TEST(TsvReader, LineNumbersCountFromOne)
{
  std::string text = "<S>\r\none\r\ntwo\r\n</S>";
  tsvreader reader(text.data(), 1);
  ASSERT_TRUE(reader.opensection("S"));
  reader.nextline();
  reader.nextline();
  const char* two = reader.nextline();
  EXPECT_EQ(reader.linenumber(two), 3u);
  // Asks for an earlier position and then the later one again, so an answer must not depend on the
  // question before it.
  EXPECT_EQ(reader.linenumber(reader.text()), 1u);
  EXPECT_EQ(reader.linenumber(two), 3u);
}

} // namespace
