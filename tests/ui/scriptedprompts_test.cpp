/*
 * Checks a prompt service that answers from a script instead of a user, and the width of the
 * toolkit's real box. A script line holds a prompt kind, an answer and optionally a piece of the
 * expected text, and prompts use up the lines in order. A prompt that doesn't fit is answered as
 * if cancelled and marks the service as failed, while the transcript keeps what was asked. The
 * last test reaches the same service through the environment, so the variables have to be set
 * before the service is first used.
 */
#include "platform/prompts/scriptedprompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "tests/ui/qtapp.h"

namespace {

TEST(ScriptedPrompts, AnswersInOrderAndKeepsATranscript)
{
  // The comment line and the empty line take no prompt: seven answers remain, matching the seven
  // transcript entries below. The doubled backslash leaves a backslash and an r in the script,
  // which has to match a real carriage return in the prompt.
  ScriptedPrompts script(
      "# the close of a run\n"
      "confirmation | yes | return the results?\n"
      "\n"
      "warning | no | Abort immediately\\r\n"
      "text | =42 | threads\n"
      "text | cancel\n"
      "openmany | =/a/one;/a/two | Pick\n"
      "save | =/tmp/out.txt\n"
      "colour | =#ff8000\n");
  EXPECT_EQ(script.message(BoxKind::confirmation, "End the optimization and\nreturn the results?", ButtonYes | ButtonNo),
            ButtonYes);
  EXPECT_EQ(script.message(BoxKind::warning, "The algorithm is still running.\rAbort immediately and lose all data?",
                           ButtonYes | ButtonNo),
            ButtonNo);
  EXPECT_EQ(script.text("User input", "Number of threads to run:", "", 255), QString("42"));
  // A cancelled input gives no value at all, which callers can tell from an empty text.
  EXPECT_FALSE(script.text("User input", "Operation to show :", "7", 255).has_value());
  FileRequest many;
  many.mode = FileRequest::Mode::openmany;
  many.title = "Pick files";
  EXPECT_EQ(script.file(many), (QStringList{"/a/one", "/a/two"}));
  FileRequest save;
  // The title stays empty, which fits because the script's save line names no text; its transcript
  // entry therefore ends after the bar.
  save.mode = FileRequest::Mode::save;
  EXPECT_EQ(script.file(save), QStringList{"/tmp/out.txt"});
  EXPECT_EQ(script.colour(Qt::black), QColor(255, 128, 0));

  EXPECT_FALSE(script.failed());
  EXPECT_TRUE(script.finished());
  // The transcript holds the prompt's full text, not the script's fragment, with line breaks
  // escaped so that an entry stays on one line. For the colour prompt, the text is the initial
  // colour, black.
  EXPECT_EQ(script.transcript(), (QStringList{
                                     "confirmation | yes | End the optimization and\\nreturn the results?",
                                     "warning | no | The algorithm is still running.\\rAbort immediately and lose all data?",
                                     "text | =42 | Number of threads to run:",
                                     "text | cancel | Operation to show :",
                                     "openmany | =/a/one;/a/two | Pick files",
                                     "save | =/tmp/out.txt | ",
                                     "colour | =#ff8000 | #000000",
                                 }));
}

// The toolkit's box is wide enough for its caption beside the title bar's
// icon and buttons, also when its text is short.
TEST(QtPrompts, ABoxIsWideEnoughForItsCaption)
{
  testapp();
  for (const QString& caption : {QApplication::applicationName(), QString("Error: Invalid Value"),
                                 QString("A caption much longer than the text of its box")}) {
    SCOPED_TRACE(caption.toStdString());
    int width = 0;
    // The message call below blocks in the box's own event loop, so the measurement is queued
    // first and runs once that loop turns.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      // The width is read before the box is ended, while it is still laid out on the screen.
      width = box->width();
      box->done(QMessageBox::Ok);
    });
    QtPrompts prompts;
    EXPECT_EQ(prompts.captionedmessage(BoxKind::warning, caption, "Failed.", ButtonOk), ButtonOk);
    // Measured in bold, with 120 pixels added for what shares the title bar with the caption.
    QFont font = QApplication::font();
    font.setBold(true);
    EXPECT_GE(width, QFontMetrics(font).horizontalAdvance(caption) + 120);
  }
}

TEST(ScriptedPrompts, AnUnexpectedPromptFailsAndIsAnsweredAsCancelled)
{
  // Table: the script, the prompt that comes, its answer.
  struct {
    const char* name;
    const char* script;
    BoxKind kind;
    const char* text;
    unsigned buttons;
    // With Yes and No offered, cancelling means No; a box with only Ok can give nothing but Ok.
    PromptButton answer;
  } cases[] = {
      {"after the last line", "", BoxKind::confirmation, "Sure?", ButtonYes | ButtonNo, ButtonNo},
      {"another kind", "error | ok", BoxKind::information, "Note", ButtonOk, ButtonOk},
      {"another text", "confirmation | yes | Quit", BoxKind::confirmation, "Sure?", ButtonYes | ButtonNo, ButtonNo},
      {"a button the box lacks", "information | yes", BoxKind::information, "Note", ButtonOk, ButtonOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPrompts script(c.script);
    EXPECT_EQ(script.message(c.kind, c.text, c.buttons), c.answer);
    EXPECT_TRUE(script.failed());
    ASSERT_FALSE(script.transcript().isEmpty());
    EXPECT_TRUE(script.transcript().last().startsWith("unexpected"));
  }
}

TEST(ScriptedPrompts, TheEnvironmentNamesTheScriptAndTheTranscriptFile)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString scriptpath = dir.filePath("answers.txt"), transcriptpath = dir.filePath("transcript.txt");
  QFile scriptfile(scriptpath);
  ASSERT_TRUE(scriptfile.open(QIODevice::WriteOnly));
  scriptfile.write("information | ok | Hello\n");
  // Closed before the service is chosen, so that the buffered line is in the file when the script
  // is read.
  scriptfile.close();

  qputenv("KV_PROMPT_SCRIPT", scriptpath.toLocal8Bit());
  qputenv("KV_PROMPT_TRANSCRIPT", transcriptpath.toLocal8Bit());
  auto previous = installprompts(nullptr); // the next use chooses again
  PromptService& chosen = prompts();
  EXPECT_EQ(chosen.message(BoxKind::information, "Hello there", ButtonOk), ButtonOk);
  chosen.message(BoxKind::information, "Surprise", ButtonOk);
  // The service displaced here is dropped at once, so `chosen` must not be used after this line.
  installprompts(std::move(previous));
  // Both variables go again, or a later choice of service in this process would pick up the
  // script.
  qunsetenv("KV_PROMPT_SCRIPT");
  qunsetenv("KV_PROMPT_TRANSCRIPT");

  QFile transcript(transcriptpath);
  ASSERT_TRUE(transcript.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(transcript.readAll()),
            "information | ok | Hello there\nunexpected information | Surprise\n");
}

} // namespace
