/*
 * Calls the functions the engine uses to reach its host and checks both the return codes and what
 * is left in the caller's buffers. Dialogs never wait for a user: a script supplies the answers in
 * order, or, for text input, a prompts object that also records what it was asked. Tests that use
 * a script check in the end that it did not fail or was used up. The run, hold and closing flags
 * are globals shared by all tests, so a test that sets them puts them back.
 */
#include "ui/hostcallbacks.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/ui/qtapp.h"
#include "tests/ui/recordingprompts.h"
#include "tests/ui/scriptedtest.h"
#include "platform/prompts/scriptedprompts.h"
#include "ui/uiglobals.h"

namespace {

using ScriptedCallbacks = ScriptedTest;

TEST(MMIGgaState, AnswersByTheRunAndHoldFlags)
{
  // The hold flag counts only during a run: on hold without a run is still 0, and both together
  // give 2.
  struct {
    bool running, onhold;
    int32_t state;
  } cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 1}, {true, true, 2}};
  for (const auto& c : cases) {
    GARunning = c.running;
    GAOnHold = c.onhold;
    EXPECT_EQ(MMIGgaState(), c.state) << "running " << c.running << " on hold " << c.onhold;
  }
  GARunning = GAOnHold = false;
}

TEST_F(ScriptedCallbacks, QuestionsAndMessagesRaiseTheirFlagsAndPassWhileClosing)
{
  ScriptedPrompts& answers = script("confirmation | yes | Go on?\n"
                                    "confirmation | no | Really?\n"
                                    "information | ok | Done.\n");
  EXPECT_EQ(MMIYesNo("Go on?", 0, 0), 1);
  EXPECT_EQ(MMIYesNo("Really?", 0, 0), 0);
  MMIMsg("Done.", 0, 0);
  // While the main window closes: yes without a box, messages dropped.
  ShuttingDown = true;
  EXPECT_EQ(MMIYesNo("Quit?", 0, 0), 1);
  MMIMsg("Lost.", 0, 0);
  ShuttingDown = false;
  EXPECT_FALSE(answers.failed());
  EXPECT_TRUE(answers.finished());
  // Both flags mark an open box and must be down again once the calls have returned.
  EXPECT_FALSE(HostDialogOpen.load());
  EXPECT_FALSE(MsgBoxOpen.load());
}

TEST(AskText, ReadsAndWritesAtMost255Bytes)
{
  auto recording = std::make_unique<RecordingPrompts>();
  // Ownership moves into installprompts on the next line; this reference lets the test keep
  // steering and reading the object while it is installed.
  RecordingPrompts& prompts = *recording;
  auto previous = installprompts(std::move(recording));

  // A buffer of 256 bytes without a terminator; a prompt of 200 characters.
  char buffer[TextBufferBytes + 8];
  std::memset(buffer, 'a', sizeof buffer);
  const std::string prompt(200, 'p');
  prompts.answer = QString(300, 'z');
  EXPECT_EQ(MMIGetText(prompt.c_str(), buffer), 1);
  EXPECT_EQ(prompts.caption, "User input");
  // The three limits differ: the 200-character prompt is cut to 128, the unterminated initial text
  // is read up to 255 bytes, and the 300-character answer is cut to 255 so that the terminator
  // fits into the 256th byte.
  EXPECT_EQ(prompts.label, QString(128, 'p'));
  EXPECT_EQ(prompts.initial, QString(255, 'a'));
  EXPECT_EQ(std::string(buffer), std::string(255, 'z'));
  EXPECT_EQ(buffer[TextBufferBytes], 'a') << "written past the 256-byte buffer";

  // The answer is Unicode text, but the buffer receives Latin-1: the accented letter becomes the
  // single byte E9.
  prompts.answer = QString::fromUtf8("caf\u00e9");
  EXPECT_EQ(MMIGetText("Name:", buffer), 1);
  EXPECT_STREQ(buffer, "caf\xe9");

  // An answer without a value stands for a cancelled dialog.
  prompts.answer.reset();
  EXPECT_EQ(MMIGetText("Name:", buffer), 0);
  EXPECT_STREQ(buffer, "") << "a cancelled input empties the buffer";
  EXPECT_EQ(MMIGetText("Name:", nullptr), 0);
  installprompts(std::move(previous));
}

TEST_F(ScriptedCallbacks, MultiSelectAcceptsAtMost32AndEmptiesTheBufferAfterTheLast)
{
  QString many;
  // Makes 33 names, one over the limit, with ";" between them and none in front. The refusal is
  // then a message followed by the same dialog again.
  for (int i = 0; i < 33; ++i)
    many += QString("%1/f%2").arg(i ? ";" : "").arg(i);
  ScriptedPrompts& answers = script("openmany | =" + many + " | Pick\n"
                                    "information | ok | 32 files at most, please.\n"
                                    "openmany | =/x/a;/x/b | Pick\n");
  static char storage[34][PathBufferBytes];
  char* paths[34];
  // Filling every buffer with "old" tells an emptied buffer from an untouched one: with two files
  // chosen, the third is emptied as the end mark and the fourth keeps "old".
  for (int i = 0; i < 34; ++i) {
    std::strcpy(storage[i], "old");
    paths[i] = storage[i];
  }
  // The count of 40 does not raise the limit; the message still speaks of 32.
  EXPECT_EQ(MMIFname2ReadMul(paths, 40, "Pick files"), 1);
  EXPECT_STREQ(paths[0], "/x/a");
  EXPECT_STREQ(paths[1], "/x/b");
  EXPECT_STREQ(paths[2], "");
  EXPECT_STREQ(paths[3], "old");
  EXPECT_FALSE(answers.failed());
  EXPECT_TRUE(answers.finished());
}

TEST_F(ScriptedCallbacks, FileDialogsSpeakTheFileSystemsEncodingOfNames)
{
  // The engine opens the bytes it gets: a name the user chose reaches it as
  // the file system spells it, and the engine's path opens the dialog there.
  ScriptedPrompts& answers = script(QString::fromUtf8("open | =/data/L\u00e4nge.tsv\n"
                                                      "save | =/data/\u0160roub \u010d.6.tsv\n"));
  // The buffer serves both ways: it holds the starting path on entry and the chosen name on
  // return, so the save dialog below starts from the name just opened.
  char path[PathBufferBytes] = "/data/";
  EXPECT_EQ(MMIFname2Read(path), 1);
  EXPECT_STREQ(path, "/data/L\xc3\xa4nge.tsv");
  EXPECT_EQ(MMIFname2Write(path, nullptr), 1);
  EXPECT_STREQ(path, "/data/\xc5\xa0roub \xc4\x8d.6.tsv");
  EXPECT_TRUE(answers.finished());
  EXPECT_FALSE(answers.failed());
}

TEST_F(ScriptedCallbacks, FileDialogsCopyAFittingPathAndLeaveTheBufferOtherwise)
{
  // With the leading slash this is PathBufferBytes + 1 characters, too long even without a
  // terminator. Such an answer returns 0 like a cancel and leaves the old path.
  const std::string toolong = "/" + std::string(PathBufferBytes, 'l');
  ScriptedPrompts& answers = script("open | =/data/line.tsv\n"
                                    "open | cancel\n"
                                    "save | =" + QString::fromStdString(toolong) + "\n"
                                    "save | =/data/out.txt\n");
  char path[PathBufferBytes] = "/data/";
  EXPECT_EQ(MMIFname2Read(path), 1);
  EXPECT_STREQ(path, "/data/line.tsv");
  EXPECT_EQ(MMIFname2Read(path), 0);
  EXPECT_STREQ(path, "/data/line.tsv");
  EXPECT_EQ(MMIFname2Write(path, "txt"), 0);
  EXPECT_STREQ(path, "/data/line.tsv");
  EXPECT_EQ(MMIFname2Write(path, nullptr), 1);
  EXPECT_STREQ(path, "/data/out.txt");
  EXPECT_TRUE(answers.finished());
}

TEST(MMILocalFile, WritesAndReadsBackAndAnswers0ForAMissingFile)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("data.bin").toStdString();
  // The zero byte and the byte FF show that contents are handled by length, neither as a
  // terminated string nor as text to be converted.
  const char bytes[] = {'a', '\0', '\xff', 'b'};
  EXPECT_EQ(MMIWriteLocalFile(path.c_str(), bytes, 4), 4);
  char back[8] = {};
  EXPECT_EQ(MMIReadLocalFile(path.c_str(), back, 8), 4);
  EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
  // A buffer smaller than the file gets just its first bytes, and the result is the number read.
  // Below, a missing file, a missing folder and a negative size all give 0.
  EXPECT_EQ(MMIReadLocalFile(path.c_str(), back, 2), 2);
  EXPECT_EQ(MMIReadLocalFile((path + ".missing").c_str(), back, 8), 0);
  EXPECT_EQ(MMIWriteLocalFile(dir.filePath("no/such/folder").toStdString().c_str(), bytes, 4), 0);
  EXPECT_EQ(MMIReadLocalFile(path.c_str(), back, -1), 0);
}

TEST(MMIClipboard, TextGoesRoundAsLatin1WithinTheBuffer)
{
  MMITxt2Clipboard("caf\xe9 au lait");
  // Five bytes hold four characters and the terminator, so the longer clipboard text is cut after
  // the accented letter and the result, 4, leaves the terminator out.
  char buffer[5];
  EXPECT_EQ(MMIClipboard2Txt(buffer, 5), 4);
  EXPECT_STREQ(buffer, "caf\xe9");
  EXPECT_EQ(MMIClipboard2Txt(nullptr, 5), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the hourglass stays";
}

TEST_F(ScriptedCallbacks, ColourChoiceInCOLORREF)
{
  script("colour | =#102030\ncolour | cancel\n");
  uint32_t chosen = 7;
  EXPECT_EQ(MMIAsk4Color(0x0000FF, &chosen), 1);
  // COLORREF keeps red in the lowest byte, so #102030 comes back as 0x302010. The cancelled choice
  // afterwards must not touch it.
  EXPECT_EQ(chosen, 0x302010u);
  EXPECT_EQ(MMIAsk4Color(0x0000FF, &chosen), 0);
  EXPECT_EQ(chosen, 0x302010u);
}

TEST(MMISetCursor, SetsAndClearsTheScreenCursor)
{
  MMISetCursor(-11);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // The second cursor replaces the first instead of being stacked on it; otherwise the single call
  // with 0 below would leave the hourglass in place.
  MMISetCursor(-21);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
  MMISetCursor(0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
