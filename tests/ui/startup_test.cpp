#include "ui/startup.h"

#include <QInputDevice>
#include <QKeyEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/api/tavumgga.h"
#include "tests/support/threadcount.h"
#include "tests/ui/qtapp.h"
#include "tests/ui/runstate.h"
#include "ui/argtable.h"
#include "ui/dialogs/copyrght.h"
#include "ui/graphs/grwins.h"
#include "ui/mainform.h"
#include "ui/runglobals.h"
#include "platform/prompts/scriptedprompts.h"
#include "ui/synccall.h"
#include "ui/txtlog.h"
#include "ui/txtlogform.h"
#include "ui/uiglobals.h"

namespace {

// One start-up as jlibmain makes it, on the test's window thread, for one
// argument vector; every setting back at its value at load first.
class StartUp : public testing::Test {
protected:
  // Shift held as `modifiers` say: the application takes the keyboard's
  // state from the key events the platform delivers.
  static void holdkeys(Qt::KeyboardModifiers modifiers)
  {
    QWidget target;
    // A keyboard of our own: the toolkit's default one outlives the
    // application object and fails in its clean-up at exit.
    const QInputDevice keyboard("test keyboard", 1, QInputDevice::DeviceType::Keyboard);
    QKeyEvent key(modifiers ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift, modifiers, 0, 0, 0, QString(),
                  false, 1, &keyboard);
    QSpontaneKeyEvent::setSpontaneous(&key);
    QApplication::instance()->notify(&target, &key);
  }

  void start(std::vector<std::string> arguments, Qt::KeyboardModifiers held = Qt::NoModifier)
  {
    holdkeys(held);
    storehostarguments(std::move(arguments));
    pump_ = std::make_unique<SyncCallPump>();
    form_ = new TForm1;
    txtlog_ = new TTxtLogForm;
    startup_ = new TStartupFormMustBeLast;
    holdkeys(Qt::NoModifier);
  }

  void SetUp() override
  {
    testapp();
    // No prompt is expected; one that comes is answered at once.
    auto owned = std::make_unique<ScriptedPrompts>("");
    prompts_ = owned.get();
    previous_ = installprompts(std::move(owned));
    ApplicationCreated = EngineStarted = StartupComplete = false;
    StartOnLoad = LoopOption = QuitAfterRun = ShuttingDown = QuitRequested = CloseWithoutAsking = false;
    ExternalMode = ThreadsHeld = false;
    GAPriority = -2;
    LoopCount = 0;
    RunCommand = rcNone;
  }

  void TearDown() override
  {
    if (form_)
      ShutDownMainWindow(form_, {txtlog_, startup_});
    form_ = nullptr;
    pump_.reset();
    installprompts(std::move(previous_));
  }

  std::string log() const { return txtlog_->pane()->toPlainText().toStdString(); }
  // Answers the prompts from `text` instead of expecting none.
  ScriptedPrompts& script(const QString& text)
  {
    auto owned = std::make_unique<ScriptedPrompts>(text);
    prompts_ = owned.get();
    installprompts(std::move(owned));
    return *prompts_;
  }

  TForm1* form_ = nullptr;
  TTxtLogForm* txtlog_ = nullptr;
  ScriptedPrompts* prompts_ = nullptr;

private:
  std::unique_ptr<PromptService> previous_;
  std::unique_ptr<SyncCallPump> pump_;
  TStartupFormMustBeLast* startup_ = nullptr;
};

TEST_F(StartUp, SettingsOfTheSecondPass)
{
  struct {
    const char* name;
    std::vector<std::string> arguments;
    bool startonload, loop;
    int32_t priority;
    std::string logged; // empty: no line of the start-up
  } cases[] = {
      {"start on load", {"-r"}, true, false, -2, ""},
      {"toggled twice", {"-r", "-r"}, false, false, -2, ""},
      {"priority in range", {"-y1"}, false, false, 1, ""},
      {"priority -1", {"-y-1"}, false, false, -1, ""},
      {"priority 2 refused", {"-y1", "-y2"}, false, false, 1, "GA priority (-y) must be between -2 and 1"},
      {"loop", {"-L3"}, false, true, -2, ""},
      {"after @ no option", {"@", "-r", "-y1", "-x"}, false, false, -2, ""},
      {"unknown letter", {"-x"}, false, false, -2, "Bad param \"-x\"."},
      {"no such file", {"/nonexistent/line.tsv"}, false, false, -2, "Bad param \"/nonexistent/line.tsv\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    start(c.arguments);
    EXPECT_EQ(StartOnLoad.load(), c.startonload);
    EXPECT_EQ(LoopOption.load(), c.loop);
    EXPECT_EQ(GAPriority.load(), c.priority);
    if (c.logged.empty()) {
      EXPECT_EQ(log().find("Bad param"), std::string::npos) << log();
      EXPECT_EQ(log().find("GA priority"), std::string::npos) << log();
    } else {
      EXPECT_NE(log().find(c.logged), std::string::npos) << log();
    }
    // What was not taken is shown in the log window.
    EXPECT_EQ(txtlog_->isVisible(), !c.logged.empty());
    EXPECT_TRUE(StartupComplete.load());
    EXPECT_FALSE(prompts_->failed()) << prompts_->transcript().join("\n").toStdString();
    TearDown();
  }
}

TEST_F(StartUp, ShiftHeldAndSafeModeChosenGiveTheFixedGeometry)
{
  ScriptedPrompts& answers = script("warning | yes | Pressed shift key(s) detected.\\rStart up in safe mode?\n");
  start({}, Qt::ShiftModifier);
  EXPECT_TRUE(answers.finished());
  EXPECT_FALSE(answers.failed()) << answers.transcript().join("\n").toStdString();
  // The layout that follows gives the main form its width. The engine's
  // control window then hides the text log again.
  EXPECT_EQ(form_->geometry(), QRect(8, 8, 381, 216));
  EXPECT_EQ(txtlog_->geometry(), QRect(10, 539, 689, 199));
  EXPECT_FALSE(txtlog_->isVisible());
  EXPECT_TRUE(ControlDesignated.load());
}

// Answers as scripted and notes whether the splash was in sight when the
// question came.
class SplashWatch : public ScriptedPrompts {
public:
  using ScriptedPrompts::ScriptedPrompts;
  PromptButton message(BoxKind kind, const QString& text, unsigned buttons) override
  {
    splashshown = CopyRightForm != nullptr && CopyRightForm->isVisible();
    return ScriptedPrompts::message(kind, text, buttons);
  }
  bool splashshown = true;
};

// The splash stays above every window: the safe-mode question, which would
// come up behind it unseen, has it out of the way while it is asked.
TEST_F(StartUp, TheSafeModeQuestionIsNotHiddenBehindTheSplash)
{
  auto owned = std::make_unique<SplashWatch>("warning | no | Start up in safe mode?\n");
  SplashWatch& answers = *owned;
  installprompts(std::move(owned));
  TCopyRightForm about;
  about.show();
  start({}, Qt::ShiftModifier);
  EXPECT_TRUE(answers.finished());
  EXPECT_FALSE(answers.splashshown);
}

TEST_F(StartUp, TheMaximumAgeIsInForceAndRememberedAsTheInitialOne)
{
  start({"-a250", "@", "-a7"});
  EXPECT_EQ(getmaxage(), 250);
  EXPECT_EQ(InitialMaxAge.load(), 250);
}

TEST_F(StartUp, ALoadAndAPopulationLoadStartOneRunThread)
{
  ASSERT_TRUE(passathread());
  const int before = threadcount();
  // The first run thread waits for the window thread's loop, so it is still
  // there when "-P" asks for a second one.
  start({"-lx", "-Py"});
  EXPECT_EQ(threadcount(), before + 1);
  EXPECT_EQ(RunCommand.load(), rcLoadFile);
  EXPECT_EQ(RunFileName, "x");
  EXPECT_TRUE(form_->runthreadbusy());
}

} // namespace
