/*
 * Checks the text log pane mostly through its document: the tests write styled pieces of text,
 * then compare the lines and character formats read back with the expected ones. Both reading
 * helpers give one string per text block, so their results match up by index. The tests of the
 * free functions go through a globally registered pane and a global shutdown flag, and put both
 * back before their local pane is gone.
 */
#include "ui/txtlog.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/qtapp.h"
#include "ui/txtlogform.h"
#include "ui/uiglobals.h"

namespace {

// The lowest byte is red and the third byte blue: 0xFF reads back as QColor(255, 0, 0), 0xFF0000
// as QColor(0, 0, 255). Bit 24 asks for bold, so 0x10000FF is bold red.
constexpr uint32_t red = 0xFF, boldred = 0x10000FF, blue = 0xFF0000;

std::vector<QString> linesof(const TxtLogPane& pane)
{
  std::vector<QString> lines;
  for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next())
    lines.push_back(block.text());
  return lines;
}

// One letter per character, read back from the document: '.' plain black,
// 'r'/'R' red regular/bold, 'b'/'B' blue, '?' anything else.
std::vector<std::string> formatsof(const TxtLogPane& pane)
{
  std::vector<std::string> formats;
  for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next()) {
    std::string line;
    // A block's length counts its closing separator too, so "ab" has length 3 and two characters
    // to look at; an empty block gives an empty string.
    for (int i = 0; i < block.length() - 1; ++i) {
      QTextCursor cursor(pane.document());
      // charFormat() describes the character before the cursor, so character i is read from one
      // position further on.
      cursor.setPosition(block.position() + i + 1);
      const QTextCharFormat format = cursor.charFormat();
      const QColor colour = format.foreground().color();
      const bool bold = format.fontWeight() == QFont::Bold;
      char code = '?';
      if (colour == QColor(Qt::black) && !bold)
        code = '.';
      else if (colour == QColor(255, 0, 0))
        code = bold ? 'R' : 'r';
      else if (colour == QColor(0, 0, 255))
        code = bold ? 'B' : 'b';
      line += code;
    }
    formats.push_back(line);
  }
  return formats;
}

struct Write {
  uint32_t style;
  const char* text;
};

TEST(TxtLogPane, WritesAgainstTheDocumentsTextAndFormats)
{
  // Writes in order, then the document's lines and their formats.
  struct {
    const char* name;
    // The pane takes bytes as Latin-1: byte 0xe9 has to come back as U+00E9, while the expected
    // text is spelled in UTF-8.
    std::vector<Write> writes;
    std::vector<const char*> lines; // UTF-8
    std::vector<std::string> formats;
  } cases[] = {
      {"plain line", {{0, "plain\n"}}, {"plain"}, {"....."}},
      {"bold red", {{boldred, "alarm\n"}}, {"alarm"}, {"RRRRR"}},
      {"CR replaces the unfinished line, LF alone completes it",
       {{0, "50%"}, {0, "\r75%"}, {0, "\n"}, {0, "next\n"}},
       {"75%", "next"},
       {"...", "...."}},
      {"CR LF completes as a pair", {{red, "ab\r\n"}, {0, "c\n"}}, {"ab", "c"}, {"rr", "."}},
      {"a final CR does not complete", {{0, "abc\r"}, {blue, "def\n"}}, {"abcdef"}, {"...bbb"}},
      {"runs of several styles, style 0 records none",
       {{red, "ab"}, {red, "cd"}, {0, "ef"}, {blue, "gh\n"}},
       {"abcdefgh"},
       {"rrrr..bb"}},
      {"runs show once the line completes", {{red, "ab"}}, {"ab"}, {".."}},
      {"a replacing write's run covers the old one", {{red, "old"}, {blue, "\rnew\n"}}, {"new"}, {"bbb"}},
      {"Latin-1 bytes", {{0, "caf\xe9 \xb0\n"}}, {"caf\u00e9 \u00b0"}, {"......"}},
      {"an empty line", {{0, "a\n"}, {0, "\n"}, {0, "b\n"}}, {"a", "", "b"}, {".", "", "."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TxtLogPane pane;
    for (const Write& w : c.writes)
      pane.write(w.style, w.text);
    std::vector<QString> expected;
    for (const char* line : c.lines)
      expected.push_back(QString::fromUtf8(line));
    EXPECT_EQ(linesof(pane), expected);
    EXPECT_EQ(formatsof(pane), c.formats);
  }
}

std::string numberedline(int i, int length)
{
  // Adding 1000 gives four digits for every i below 9000, so i = 2 at length 99 is "1002" and 95
  // times 'x'.
  std::string line = std::to_string(1000 + i);
  line.resize(static_cast<size_t>(length), 'x');
  return line;
}

TEST(TxtLogPane, ALineThatPassesTheLimitTakesTheOldestLinesAndKeepsItsRuns)
{
  TxtLogPane pane;
  // 316 lines of 99 characters count 316 * 101 = 31916 with their breaks.
  for (int i = 0; i < 316; ++i)
    pane.write(0, (numberedline(i, 99) + "\n").c_str());
  ASSERT_EQ(pane.loglength(), 31916);
  // 31916 + 200 is past 32000; less the first line 32017, less the second
  // 31918: two lines go.
  pane.write(red, (std::string(200, 'n') + "\n").c_str());
  const auto lines = linesof(pane);
  ASSERT_EQ(lines.size(), size_t{315});
  EXPECT_EQ(lines.front(), QString::fromStdString(numberedline(2, 99)));
  EXPECT_EQ(lines.back(), QString(200, 'n'));
  // Dropping lines at the front shifts the text behind them; a run laid on positions from before
  // the removal would miss part of the new line.
  EXPECT_EQ(formatsof(pane).back(), std::string(200, 'r'));
  EXPECT_LT(pane.loglength(), TxtLogPane::loglimit);
}

TEST(TxtLogPane, RunsBeyondTheTablesRoomStayBlack)
{
  TxtLogPane pane;
  // 129 one-character runs that do not merge: the table holds 128.
  for (int i = 0; i < TxtLogPane::maxruns + 1; ++i)
    pane.write(i % 2 ? blue : red, "x");
  pane.write(0, "\n");
  std::string expected;
  for (int i = 0; i < TxtLogPane::maxruns; ++i)
    expected += i % 2 ? 'b' : 'r';
  // Write 128 finds the table full: its character is kept in the text but its red is not recorded.
  expected += '.';
  EXPECT_EQ(formatsof(pane), std::vector<std::string>{expected});
  // The next line starts with an empty table.
  pane.write(blue, "y\n");
  EXPECT_EQ(formatsof(pane).back(), "b");
}

TEST(TxtLogPane, ALineLongerThanTheLimitIsKeptWholeAndGoesWithTheNextLine)
{
  TxtLogPane pane;
  for (const char* text : {"a\n", "b\n", "c\n"})
    pane.write(0, text);
  // 40000 characters are past the limit of 32000 on their own, so all three older lines go, yet
  // the newest line itself is neither cut nor dropped.
  pane.write(red, (std::string(40000, 'y') + "\n").c_str());
  EXPECT_EQ(linesof(pane), std::vector<QString>{QString(40000, 'y')});
  EXPECT_EQ(formatsof(pane), std::vector<std::string>{std::string(40000, 'r')});
  pane.write(boldred, "z\n");
  EXPECT_EQ(linesof(pane), std::vector<QString>{"z"});
  EXPECT_EQ(formatsof(pane), std::vector<std::string>{"R"});
}

TEST(TxtLogPane, TheEnginesTextIsOnlyRead)
{
  // A text in a read-only page: writing a terminator into it would fault.
  const long page = sysconf(_SC_PAGESIZE);
  void* memory = mmap(nullptr, static_cast<size_t>(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  std::strcpy(static_cast<char*>(memory), "\rline\r\n");
  ASSERT_EQ(mprotect(memory, static_cast<size_t>(page), PROT_READ), 0);
  TxtLogPane pane;
  pane.write(red, static_cast<const char*>(memory));
  pane.write(0, nullptr);
  // The null write accounts for the empty second line, as a completed line alone leaves no empty
  // block behind it. The extra parentheses keep the macro from splitting at the comma.
  EXPECT_EQ(linesof(pane), (std::vector<QString>{"line", ""}));
  munmap(memory, static_cast<size_t>(page));
}

TEST(WriteTxtLog, GoesToTheRegisteredPaneUnlessTheWindowCloses)
{
  WriteTxtLog(0, "nowhere\n"); // no pane: nothing happens
  TxtLogPane pane;
  SetTxtLogPane(&pane);
  WriteTxtLogStr(red, "kept\n");
  ShuttingDown = true;
  WriteTxtLog(0, "dropped\n");
  ShuttingDown = false;
  // The global holds the address of a local pane and must let go of it before the pane is
  // destroyed; the document stays readable meanwhile.
  SetTxtLogPane(nullptr);
  EXPECT_EQ(linesof(pane), std::vector<QString>{"kept"});
  EXPECT_EQ(formatsof(pane), std::vector<std::string>{"rrrr"});
}

TEST(TxtLogPane, WhatCameSinceAMarkIncludesTheLineUnderWayAndSurvivesTheOldestLinesGoing)
{
  TxtLogPane pane;
  EXPECT_EQ(pane.since(pane.mark()), "");
  pane.write(0, "before\n");
  pane.write(0, "unfinished ");
  const int64_t mark = pane.mark();
  pane.write(0, "line\n");
  pane.write(0, "progress 1");
  pane.write(0, "\rprogress 2\n");
  pane.write(red, "reason\n");
  // The mark was taken in mid-line, yet the text starts with that whole line. Line feeds stand
  // between the lines, with none at the end.
  EXPECT_EQ(pane.since(mark), "unfinished line\nprogress 2\nreason");
  // 320 lines of 99 characters push the marked lines out of the log.
  const int64_t late = pane.mark();
  for (int i = 0; i < 320; ++i)
    pane.write(0, (numberedline(i, 99) + "\n").c_str());
  pane.write(0, "last\n");
  // 320 lines count 320 * 101 = 32320, past the limit by themselves, so both marks now lie before
  // the oldest line kept and each yields the whole log.
  EXPECT_EQ(pane.since(mark).split('\n').front(), linesof(pane).front());
  EXPECT_EQ(pane.since(late), pane.since(mark));
  EXPECT_EQ(pane.since(pane.mark()), "");
}

TEST(WriteTxtLog, AFailuresReasonIsTheLastLinesSinceTheMark)
{
  EXPECT_EQ(WithLogReason("Failed.", TxtLogMark()), "Failed."); // no pane
  TxtLogPane pane;
  SetTxtLogPane(&pane);
  WriteTxtLog(0, "earlier\n");
  const int64_t mark = TxtLogMark();
  EXPECT_EQ(WithLogReason("Failed.", mark), "Failed.");
  for (int i = 0; i < 14; ++i)
    WriteTxtLogStr(0, "line " + std::to_string(i) + "\n");
  WriteTxtLog(0, "  why  \n");
  SetTxtLogPane(nullptr);
  // A box holds the last dozen lines, one box line each.
  std::string expected = "Failed.\r\r";
  for (int i = 3; i < 14; ++i)
    expected += "line " + std::to_string(i) + "\r";
  SetTxtLogPane(&pane);
  EXPECT_EQ(WithLogReason("Failed.", mark).toStdString(), expected + "  why");
  SetTxtLogPane(nullptr);
}

} // namespace

TEST(TxtLogForm, ItsTitleNamesTheProductAndTheWindowWithOneBlank)
{
  // Qt allows no widget before the application object exists, so this comes ahead of the form.
  testapp();
  TTxtLogForm form;
  EXPECT_EQ(form.windowTitle().toStdString(), "KesvaMEP Text Log");
}
