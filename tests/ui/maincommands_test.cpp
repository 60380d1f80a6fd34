/*
 * Triggers the main window's menu commands through their actions, shortcuts and handlers, then
 * checks what follows: the recorded engine calls in order, the run globals, the recent-file list,
 * the dialogs and the status panels. A test first hands `script()` the prompts it expects, then
 * calls `start()`, which builds the forms and starts the engine. From there `calls()` clears the
 * engine record, runs a command, waits for the run thread and returns what was recorded. The run
 * settings and `RecentFiles` are globals that outlive a window, so the fixture resets them on both
 * sides of a test.
 */
#include "ui/maincommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "engine/api/tavumgga.h"
#include "platform/prompts/scriptedprompts.h"
#include "tests/ui/enginerecord.h"
#include "tests/ui/qtapp.h"
#include "tests/ui/runstate.h"
#include "tests/ui/scriptedtest.h"
#include "ui/dialogs/copyrght.h"
#include "ui/dialogs/magnify.h"
#include "ui/dialogs/prgressw.h"
#include "ui/dialogs/rparams.h"
#include "ui/dialogs/runprefs.h"
#include "ui/formcallbacks.h"
#include "ui/hostcallbacks.h"
#include "ui/graphs/grcallbacks.h"
#include "ui/graphs/graphevents.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/graphs/mouserepeat.h"
#include "ui/layoutini.h"
#include "ui/mainform.h"
#include "ui/recentfiles.h"
#include "ui/recentmenu.h"
#include "ui/runglobals.h"
#include "ui/synccall.h"
#include "ui/txtlog.h"
#include "ui/txtlogform.h"
#include "ui/uiglobals.h"

namespace {

using Calls = std::vector<std::string>;

// `KV_SOURCE_DIR` has to expand to a string literal, since it is joined to the rest of the path at
// compile time. Tests give the commands copies made by `linecopy()`, not this file itself.
const QString bundled = KV_SOURCE_DIR "/examples/mixedline.tsv";

// Runs in `SetUp` as well as in `TearDown`, so a test starts from the same values even when
// another suite in the same process ran before it. A new test that changes a further global has to
// see to it that it is put back here or in `resetrunflags()`.
void resetflags()
{
  resetrunflags();
  LoopCount = 0;
  LoopsDone = 0;
  RecentFiles.clear();
  RunFileName.clear();
}

// Keeps the file dialogs' requests and cancels them.
class FileRequestPrompts : public ScriptedPrompts {
public:
  FileRequestPrompts() : ScriptedPrompts(QString()) {}
  std::optional<QStringList> file(const FileRequest& request) override
  {
    // Copied, because the requests are read only after the commands that made them have returned.
    requests.push_back(request);
    return std::nullopt;
  }
  // In the order asked, so index 0 is the first dialog opened.
  std::vector<FileRequest> requests;
};

// The main window on the engine, shown and active so that its shortcuts
// work, with a text-log window and the prompts answered from a script.
class Commands : public ScriptedTest {
protected:
  void SetUp() override
  {
    // A fatal failure here skips the test body, but `TearDown` still runs, then with `form` null.
    ASSERT_TRUE(folder.isValid());
    resetflags();
    savedcache = qgetenv("XDG_CACHE_HOME");
    // The clipboard command writes its temporary file below the cache folder. With the variable
    // pointing into `folder`, that file gets a path the test can predict and goes away with the
    // folder.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder.path()));
  }

  void TearDown() override
  {
    // The windows go first: the shut-down ends a run that is still going, and deletes the forms in
    // `others` before the main window. Resetting the flags earlier would change them under a live
    // run thread.
    ShutDownMainWindow(form, others);
    form = nullptr;
    qputenv("XDG_CACHE_HOME", savedcache);
    ScriptedTest::TearDown();
    resetflags();
  }

  // Call it after `script()`, as a command can ask its first question at once. The forms and the
  // engine made here last until `ShutDownMainWindow`, which `TearDown` calls; a test that wants a
  // second start must shut the first one down itself.
  TForm1& start()
  {
    form = new TForm1;
    logwindow = new TTxtLogForm;
    others = {logwindow, new TCopyRightForm, new TMagnifyForm, new TProgressWindow, new TRunPrefsForm,
              new TRunParamsForm};
    form->setaboutbox(CopyRightForm);
    setpopulationsize(16);
    // The value is ten times the number of worker threads, so 0 asks for none.
    setthreadconfig(0);
    ga_startup();
    // Workers are held between runs. `ThreadsHeld` records that, so the call and the flag have to
    // stay together.
    SuspendAllThreads();
    ThreadsHeld = true;
    // Taken before a command can change the limit, so it holds the engine's starting value.
    InitialMaxAge = getmaxage();
    form->show();
    form->activateWindow();
    // Shortcuts work only in the active window. The check is an EXPECT because the ASSERT macros
    // cannot be used in a function that returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    return *form;
  }

  // Looks the action up by its object name, at any depth below the window. An unknown name is
  // reported with its text and null is returned, so a caller that uses the result directly relies
  // on the name being right.
  QAction* action(const char* name) const
  {
    QAction* found = form->findChild<QAction*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // The engine calls that a command made, the run it started included.
  Calls calls(const std::function<void()>& command)
  {
    // Drops what the start-up or an earlier command recorded, so the result belongs to this
    // command alone.
    clearenginecalls();
    command();
    // A command may return while its run is still to come; reading the record before the run
    // thread is done would miss calls such as `readinstance4ext`.
    form->waitrunthread();
    return enginecalls();
  }

  // A key on the main window, made the active one first (a run's boxes
  // and windows may have taken that).
  void key(const QKeySequence& sequence)
  {
    form->activateWindow();
    // A failure leaves only this helper: the key is not sent, and the test goes on to its next
    // check.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // Sent to the native window rather than to a widget, so the key takes the route on which Qt
    // matches shortcuts.
    QTest::keySequence(form->windowHandle(), sequence);
  }

  // Only builds the name; the file need not exist, which is why it also serves for files a command
  // is to write.
  std::string path(const QString& name) const { return folder.filePath(name).toStdString(); }

  // A copy of the bundled line under `name` in the test's folder.
  std::string linecopy(const QString& name) const
  {
    // `QFile::copy` does not overwrite, so a copy left under the same name would make it fail.
    QFile::remove(folder.filePath(name));
    EXPECT_TRUE(QFile::copy(bundled, folder.filePath(name)));
    return path(name);
  }

  QTemporaryDir folder;
  QByteArray savedcache;
  SyncCallPump pump;
  // Null until `start()`, and set back to null after a shut-down, so that `TearDown` does not
  // touch a deleted window.
  TForm1* form = nullptr;
  TTxtLogForm* logwindow = nullptr;
  // Windows that `ShutDownMainWindow` deletes along with the main one. A test can add a window of
  // its own here instead of deleting it.
  std::vector<QWidget*> others;
};

// All rows run in one window, in order, and build on each other: NewParamsOpt expects the path
// that Open1 loaded just before it. The script is used up in the same order, so a row that is
// moved or added needs its prompts moved or added too.
TEST_F(Commands, EveryCommandReachesTheEngineWithItsReasonByItsShortcutOrItsName)
{
  const std::string line = linecopy("line.tsv");
  const std::string population = linecopy("run.pop");
  // Lies under the cache folder that `SetUp` redirected.
  const std::string clip = folder.filePath("Kestrava/ClipbTmp.tsv").toStdString();
  // The four paths are filled in by one `arg` call, which replaces in a single pass, so a path
  // that contains a percent sign and a digit is not expanded again. Of the three age answers, 250
  // is taken, while "abc" and 4294967296 (2 to the power 32, one more than 32 bits hold) each
  // bring an error box. The last use of %1 offers the line file as a browser, which is refused as
  // no program.
  ScriptedPrompts& prompts =
      script(QString("warning | ok | The procedure failed.\r\rCall Rand Instance\n"
                     "warning | ok | The procedure failed.\r\rCall Rand Instance\n"
                     "open | =%1 | Read Data\n"
                     "open | =%2 | Load Population State\n"
                     "save | =%3 | Save Data\n"
                     "warning | ok | The procedure failed.\n"
                     "save | =%4 | Save Population State\n"
                     "information | ok | Tried to save population\n"
                     "warning | ok | The procedure failed.\n"
                     "text | =250 | Maximum generational age\n"
                     "text | =abc | Maximum generational age\n"
                     "error | ok | 'abc' is not a valid integer value.\n"
                     "text | =4294967296 | Maximum generational age\n"
                     "error | ok | '4294967296' is not a valid integer value.\n"
                     "text | =7 | Generational step\n"
                     "text | =3 | Population Save Step\n"
                     "text | =0 | Population Save Step\n"
                     "warning | no | Sure to update now?\n"
                     "warning | yes | Sure to update now?\n"
                     "menu | =2 | Kestrava\n"
                     "open | =/bin/sh | Specify your Web Browser\n"
                     "open | =%1 | Specify your Web Browser\n"
                     "error | ok | is not a program.\n"
                     "information | ok | The help browser is not installed.\n"
                     "information | ok | The Welcome message will appear\n")
                 .arg(QString::fromStdString(line), QString::fromStdString(population), folder.filePath("data.dta"),
                      folder.filePath("saved.pop")));
  TForm1& window = start();
  // These two registrations are what Tool0Opt and HelpOpt1 run. The engine is given index 0 for
  // both, though the help action's name counts from 1.
  MMIRegisterTool("A tool");
  MMIRegisterHelp("A help");

  // An empty `expected` is a check as well: the command must not reach the engine at all.
  struct Row {
    const char* command;
    std::function<void()> trigger;
    Calls expected;
  };
  // The action is looked up when the row runs, not when the table is built. The captured pointer
  // stays valid because the names are string literals.
  auto named = [this](const char* name) { return [this, name] { action(name)->trigger(); }; };
  auto shortcut = [this](const char* sequence) { return [this, sequence] { key(QKeySequence(sequence)); }; };
  // The first number after `ga_canclose` is the reason the command gives. The engine is asked
  // before `MMIreset`, and the reset comes before any reading, so a refusal leaves the engine's
  // state as it was. NewParamsOpt reads the current file again with no reset in between.
  const std::vector<Row> rows = {
      {"Generate1", shortcut("Ctrl+N"), {"ga_canclose 3", "MMIreset 0", "randinstance4ext"}},
      {"FetchNewData1", named("FetchNewData1"), {"ga_canclose 3", "MMIreset 0", "randinstance4ext"}},
      {"Open1", shortcut("Ctrl+O"), {"ga_canclose 1 " + line, "MMIreset 0", "readinstance4ext " + line}},
      {"NewParamsOpt", named("NewParamsOpt"), {"ga_canclose 2 " + line, "readinstance4ext " + line}},
      {"Reruncurrent1", named("Reruncurrent1"), {"ga_canclose 4", "MMIreset 0"}},
      {"LoadPopulation1", shortcut("Ctrl+L"), {"ga_canclose 9 " + population, "MMIreset 0"}},
      {"Getdatafromclipboard1",
       [&] {
         // Decoded as Latin-1, which maps each byte to one character, so no byte of the file is
         // lost or refused on its way to the clipboard.
         QFile text(bundled);
         ASSERT_TRUE(text.open(QIODevice::ReadOnly));
         QApplication::clipboard()->setText(QString::fromLatin1(text.readAll()));
         key(QKeySequence("Ctrl+Alt+G"));
       },
       {"getdatafromclipboard", "ga_canclose 6 " + clip, "MMIreset 0", "readinstance4ext " + clip}},
      {"Save1", named("Save1"), {"saveinstance " + path("data.dta")}},
      {"SavePopulation1", named("SavePopulation1"), {"savepopulation " + path("saved.pop")}},
      {"AgeOption", named("AgeOption"), {"setmaxage 250"}},
      {"AgeOption refused", named("AgeOption"), {}},
      {"AgeOption past 32 bits", named("AgeOption"), {}},
      {"StepOption", named("StepOption"), {"setstep 7"}},
      {"PopsavestepOpt", named("PopsavestepOpt"), {"setpopsavestep 3"}},
      {"Popsavestep1", named("Popsavestep1"), {"setpopsavestep 0"}},
      {"IrqOpt", named("IrqOpt"), {"interruptrequest"}},
      {"UpdateInstanceOption no", named("UpdateInstanceOption"), {}},
      {"UpdateInstanceOption yes", named("UpdateInstanceOption"), {"MMIreset 0"}},
      {"UserFunctOption", named("UserFunctOption"), {"calluserfunc"}},
      {"ShowPopOption", shortcut("Ctrl+P"), {"showpop"}},
      {"GrDepth16Opt", named("GrDepth16Opt"), {"setgrdepth16 16"}},
      {"GrDepth15Opt", named("GrDepth15Opt"), {"setgrdepth16 15"}},
      {"GrDepth32Opt", named("GrDepth32Opt"), {"setgrdepth16 0"}},
      {"Tool0Opt", named("Tool0Opt"), {"runtool 0"}},
      {"HelpOpt1", named("HelpOpt1"), {"runhelp 0"}},
      {"WebBrowserOption", named("WebBrowserOption"), {"setwebbrowserexe /bin/sh"}},
      {"WebBrowserOption not a program", named("WebBrowserOption"), {}},
      {"UsageOption", named("UsageOption"), {}},
      {"ShowWelcomeOpt", named("ShowWelcomeOpt"), {}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(calls(row.trigger), row.expected) << row.command;
  }

  // What the commands left: the run values, the recent files, the saves.
  EXPECT_EQ(MaxAgeSetting.load(), 250);
  EXPECT_EQ(GenStepSetting.load(), 7);
  // The newest entry comes first, and a population carries the prefix ".POP ". The clipboard's
  // temporary file and the two saved files are not listed.
  EXPECT_EQ(RecentFiles, (std::vector<std::string>{".POP " + population, line}));
  EXPECT_EQ(WebBrowserPath, "/bin/sh");
  // The setting keeps 32 although the engine was told 0 for that depth.
  EXPECT_EQ(PixelDepth.load(), 32);
  EXPECT_TRUE(action("GrDepth32Opt")->isChecked());
  EXPECT_FALSE(action("GrDepth16Opt")->isChecked());

  // The dialogs' commands show their forms; F7 and F8 switch them.
  key(QKeySequence(Qt::Key_F7));
  EXPECT_TRUE(MagnifyForm->isVisible());
  key(QKeySequence(Qt::Key_F7));
  EXPECT_FALSE(MagnifyForm->isVisible());
  // Triggered by name, because the action is hidden in this product and its key does nothing.
  action("MonitorOnOff1")->trigger();
  EXPECT_TRUE(ProgressWindow->isVisible());
  action("MonitorOnOff1")->trigger();
  EXPECT_FALSE(ProgressWindow->isVisible());
  key(QKeySequence("Ctrl+R"));
  EXPECT_TRUE(RunPrefsForm->isVisible());
  RunPrefsForm->hide();
  action("RunParamsOpt")->trigger();
  EXPECT_TRUE(RunParamsForm->isVisible());
  RunParamsForm->hide();
  action("AboutOption")->trigger();
  EXPECT_TRUE(CopyRightForm->isVisible());
  CopyRightForm->hide();

  // Ctrl+0 shows the log; the two run options show in status panel 1.
  key(QKeySequence("Ctrl+0"));
  EXPECT_TRUE(logwindow->isVisible());
  action("RunafterLoad1")->trigger();
  EXPECT_TRUE(StartOnLoad.load());
  EXPECT_EQ(window.status(1).toStdString(), "R");
  action("ExecLoopOption")->trigger();
  EXPECT_TRUE(LoopOption.load());
  EXPECT_EQ(window.status(1).toStdString(), "L");
  // With a count of 0 the panel shows a bare "L"; with a count of 3 and two loops done it shows "L
  // 2/3". Writing the globals does not repaint the panel, hence the explicit refresh.
  LoopCount = 3;
  LoopsDone = 2;
  window.refreshRLpanel();
  EXPECT_EQ(window.status(1).toStdString(), "L 2/3");
  // Loop goes off first, then the start on load, which leaves the panel empty although `LoopCount`
  // is still 3.
  action("ExecLoopOption")->trigger();
  action("RunafterLoad1")->trigger();
  EXPECT_EQ(window.status(1).toStdString(), "");

  // Quit asks the engine to close, and the window goes.
  EXPECT_EQ(calls([&] { key(QKeySequence("Ctrl+Q")); }), (Calls{"ga_canclose 0"}));
  // The window object itself lives on until `TearDown`, so it can still be asked.
  EXPECT_TRUE(window.terminating());
  EXPECT_TRUE(AnsweredAsScripted(prompts));
}

// The list holds nine paths, newest first. Opening a listed path moves it to the top instead of
// adding it twice, and each row starts from the list the row before it left.
TEST_F(Commands, RecentFilesFollowTheirRulesInTheMenuAndThePopup)
{
  std::vector<std::string> files;
  // One file more than the nine entries, so that the tenth pushes one out.
  for (int k = 1; k <= 10; ++k)
    files.push_back(linecopy(QString("f%1.tsv").arg(k)));
  const std::string ampersand = linecopy("a&b.tsv");
  const std::string population = linecopy("run.pop");
  // The only dialog of the test: Open1Click in the second row, answered with the tenth file.
  ScriptedPrompts& prompts = script(QString("open | =%1 | Read Data\n").arg(QString::fromStdString(files[9])));
  TForm1& window = start();
  RecentMenu& menu = window.commands().recentmenu();
  EXPECT_FALSE(menu.separator()->isVisible());
  // Added from 9 down to 1, because each new path goes on top; f1 ends up as entry 1 and f9 as
  // entry 9.
  for (int k = 9; k >= 1; --k)
    window.AddRecentFile(files[static_cast<size_t>(k - 1)]);

  // The states the command itself shows before its run starts.
  std::vector<int> shown;
  QObject::connect(&window.wizard(), &TWizardPanel::stateshown, [&](int state) { shown.push_back(state); });
  // Reads what the menu shows and checks on the way that each entry and its popup twin agree in
  // text and visibility. The path comes from the action's data, since the text has a number in
  // front and doubled ampersands.
  auto entries = [&] {
    std::vector<std::string> texts;
    for (int k = 1; k <= 9; ++k) {
      QAction* entry = menu.entry(k);
      QAction* twin = menu.popupentry(k);
      EXPECT_EQ(entry->isVisible(), twin->isVisible()) << k;
      EXPECT_EQ(entry->text(), twin->text()) << k;
      if (entry->isVisible())
        texts.push_back(entry->data().toByteArray().toStdString());
    }
    return texts;
  };
  // Counts from 1 like the file names: f(5) is `files[4]`.
  const auto f = [&](int k) { return files[static_cast<size_t>(k - 1)]; };
  struct Row {
    const char* what;
    std::function<void()> open;
    Calls expected;
    // None: the key's delivery may run the run's first step too.
    std::optional<std::vector<int>> states;
    std::vector<std::string> after;
  };
  // Traced for the first two rows: from f1 to f9, opening entry 5 puts f5 on top and moves f1 to
  // f4 down one place, while f6 to f9 stay. Then f10 goes on top, all others move down, and f9
  // falls off the end.
  const std::vector<Row> rows = {
      {"entry 5 moves to the top", [&] { menu.entry(5)->trigger(); },
       {"ga_canclose 1 " + f(5), "MMIreset 0", "readinstance4ext " + f(5)}, std::vector<int>{3},
       {f(5), f(1), f(2), f(3), f(4), f(6), f(7), f(8), f(9)}},
      {"a tenth path drops entry 9", [&] { window.Open1Click(); },
       {"ga_canclose 1 " + f(10), "MMIreset 0", "readinstance4ext " + f(10)}, std::vector<int>{3},
       {f(10), f(5), f(1), f(2), f(3), f(4), f(6), f(7), f(8)}},
      {"entry 1 again (F4) changes nothing", [&] { key(QKeySequence(Qt::Key_F4)); },
       {"ga_canclose 1 " + f(10), "MMIreset 0", "readinstance4ext " + f(10)}, std::nullopt,
       {f(10), f(5), f(1), f(2), f(3), f(4), f(6), f(7), f(8)}},
      {"a population entry loads a population",
       [&] {
         // Adding puts the entry at number 1, which is the one triggered below. The engine gets
         // the path without its prefix.
         window.AddRecentFile(".POP " + population);
         shown.clear();
         menu.popupentry(1)->trigger();
       },
       {"ga_canclose 9 " + population, "MMIreset 0"}, std::vector<int>{},
       {".POP " + population, f(10), f(5), f(1), f(2), f(3), f(4), f(6), f(7)}},
      {"a data entry loads data without state 3",
       [&] {
         // The prefix makes this a different entry from the plain f3, so both stay in the list and
         // f7 drops out.
         window.AddRecentFile(".DTA " + f(3));
         shown.clear();
         menu.entry(1)->trigger();
       },
       {"ga_canclose 1 " + f(3), "MMIreset 0", "readinstance4ext " + f(3)}, std::vector<int>{},
       {".DTA " + f(3), ".POP " + population, f(10), f(5), f(1), f(2), f(3), f(4), f(6)}},
      {"a path with an ampersand", [&] {
         window.AddRecentFile(ampersand);
         shown.clear();
         menu.entry(1)->trigger();
       },
       {"ga_canclose 1 " + ampersand, "MMIreset 0", "readinstance4ext " + ampersand}, std::vector<int>{3},
       {ampersand, ".DTA " + f(3), ".POP " + population, f(10), f(5), f(1), f(2), f(3), f(4)}},
  };
  for (const Row& row : rows) {
    shown.clear();
    clearenginecalls();
    row.open();
    // Only the command's own states: the run's come once the loop runs.
    if (row.states) {
      // Checked before the wait below, during which the run would add states of its own.
      EXPECT_EQ(shown, *row.states) << row.what;
    }
    window.waitrunthread();
    EXPECT_EQ(enginecalls(), row.expected) << row.what;
    EXPECT_EQ(entries(), row.after) << row.what;
  }
  EXPECT_TRUE(menu.separator()->isVisible());
  // A single ampersand marks the menu's access key, here the digit, so one in the path is doubled
  // to show as itself. The engine still got the path with a single one.
  EXPECT_EQ(menu.entry(1)->text().toStdString(), "&1 " + folder.filePath("a&&b.tsv").toStdString());
  EXPECT_EQ(menu.entry(1)->shortcut(), QKeySequence(Qt::Key_F4));
  EXPECT_EQ(menu.entry(2)->text().toStdString(), "&2 .DTA " + f(3));
  EXPECT_TRUE(AnsweredAsScripted(prompts));
}

// When the reset fails after the engine agreed to close, the command must stop there: the last
// call is the reset, and the file is not read.
TEST_F(Commands, AFailedResetSaysSoAndEndsTheApplicationByItsShutDownPath)
{
  ScriptedPrompts& prompts = script(QString("open | =%1 | Read Data\n"
                                            "error | ok | Environment initialization failed.\n")
                                        .arg(QString::fromStdString(linecopy("line.tsv"))));
  TForm1& window = start();
  // Set after `start()`, so that it hits the reset of the Open command.
  failnextreset();
  EXPECT_EQ(calls([&] { key(QKeySequence("Ctrl+O")); }).back(), "MMIreset 0");
  // No run starts, the event loop is told to end, the process lives on.
  EXPECT_FALSE(window.runthreadbusy());
  EXPECT_TRUE(window.terminating());
  EXPECT_EQ(RunCommand.load(), rcNone);
  EXPECT_TRUE(AnsweredAsScripted(prompts));
}

// The generation the search has reached, told by the engine after every
// generation on the run thread.
std::atomic<int32_t> generation{0};
// Called on the run thread while the test thread polls the value, so it only stores into an atomic
// and touches no window.
void countgeneration(uint8_t, int32_t reached, int32_t)
{
  generation = reached;
}

// Takes one loaded line through two searches: an endless loop that is held, released and stopped,
// then a single search after the question is answered no.
TEST_F(Commands, HoldStopAndLoopWithARunAndContinueTheLoopAnsweredNo)
{
  ScriptedPrompts& prompts = script("confirmation | no | Continue the loop?\n");
  TForm1& window = start();
  // Hold with no run command does nothing.
  key(QKeySequence(Qt::Key_F9));
  EXPECT_FALSE(GAOnHold.load());
  window.HoldButtClick();
  EXPECT_FALSE(GAOnHold.load());
  EXPECT_EQ(window.status(0).toStdString(), "Ready for data");

  // Start on load is off, so this loads the line without searching it; state 5 is the loaded, idle
  // state the rest of the test depends on.
  window.LoadWithCommand(rcLoadFile, linecopy("line.tsv"));
  window.waitrunthread();
  ASSERT_EQ(window.wizardstate(), 5);
  action("ExecLoopOption")->trigger();
  ASSERT_TRUE(LoopOption.load());
  generation = 0;
  setcallbackfunc(countgeneration);
  // The search of a loop goes on until Stop; F9 holds it and lets it go.
  key(QKeySequence("Ctrl+E"));
  // The hold must meet a search that is already under way. `qWaitFor` handles events while it
  // waits, and the minute is only an upper limit.
  ASSERT_TRUE(QTest::qWaitFor([] { return generation.load() > 0; }, 60000));
  key(QKeySequence(Qt::Key_F9));
  EXPECT_TRUE(GAOnHold.load());
  EXPECT_EQ(window.status(0).toStdString(), "On Hold");
  EXPECT_EQ(window.wizardstate(), 13);
  key(QKeySequence(Qt::Key_F9));
  EXPECT_FALSE(GAOnHold.load());
  EXPECT_EQ(window.status(0).toStdString(), "Running");
  window.StopButtClick();
  // Stop also switches the Loop option off, or the next round would start.
  EXPECT_FALSE(LoopOption.load());
  EXPECT_FALSE(action("ExecLoopOption")->isChecked());
  // The first run has to be over before the step is changed and the next search begins.
  window.waitrunthread();

  // Go again: "Continue the loop?" No leaves Loop off, and the search ends
  // by itself at its generational step.
  setstep(3);
  generation = 0;
  key(QKeySequence("Ctrl+E"));
  EXPECT_FALSE(LoopOption.load());
  window.waitrunthread();
  // Removed only once the run thread is done with it.
  setcallbackfunc(nullptr);
  EXPECT_EQ(RunResult.load(), TAVU_STOP_GENSTEP);
  EXPECT_FALSE(action("ExecLoopOption")->isChecked());
  EXPECT_EQ(window.status(1).toStdString(), "");
  EXPECT_TRUE(AnsweredAsScripted(prompts));
}

TEST_F(Commands, TheDepthConvertsEveryBackBitmapAndTellsTheEngine)
{
  ScriptedPrompts& prompts = script("");
  TForm1& window = start();
  auto* main = new Tgraphwin(0);
  // Window number 3 belongs at index 2, one below its number.
  auto* second = new Tgraphwin(3);
  MainGrWin = main;
  GrWins[2] = second;
  // Pure red survives the narrower formats: 255 becomes 31 in five bits and is widened back to
  // 255, so the colour can be compared exactly.
  main->backbitmap().fill(Qt::red);
  // `bits` is the storage per pixel, which is why depth 15 also expects 16: RGB555 leaves one bit
  // unused.
  struct Case {
    int depth;
    QImage::Format format;
    int bits;
    Calls told;
  };
  const std::vector<Case> cases = {
      {16, QImage::Format_RGB16, 16, {"setgrdepth16 16"}},
      {15, QImage::Format_RGB555, 16, {"setgrdepth16 15"}},
      {32, QImage::Format_RGB32, 32, {"setgrdepth16 0"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(calls([&] { EXPECT_EQ(window.setgrimagedepth(c.depth), 1); }), c.told) << c.depth;
    for (Tgraphwin* w : {main, second}) {
      EXPECT_EQ(w->backbitmap().format(), c.format) << c.depth;
      EXPECT_EQ(w->backbitmap().depth(), c.bits) << c.depth;
    }
    // What the bitmap showed stays.
    EXPECT_EQ(main->backbitmap().pixelColor(5, 5), QColor(Qt::red)) << c.depth;
    EXPECT_EQ(PixelDepth.load(), c.depth);
  }
  // A depth the windows do not know changes nothing and tells nothing.
  EXPECT_EQ(calls([&] { EXPECT_EQ(window.setgrimagedepth(8), 1); }), Calls{});
  // Still the value of the last case. The call returned 1 for the unknown depth too, so its result
  // does not tell a refusal from a change.
  EXPECT_EQ(PixelDepth.load(), 32);
  delete second;
  delete main;
  EXPECT_TRUE(AnsweredAsScripted(prompts));
}

TEST_F(Commands, PrintTextWritesTheLogWithItsColoursToAPdf)
{
  const QString pdf = folder.filePath("log.pdf");
  // Two answers for two print commands: the cancelled one must leave no file behind, the second
  // names the PDF.
  ScriptedPrompts& prompts = script("print | cancel\nprint | =" + pdf + "\n");
  TForm1& window = start();
  for (int k = 0; k < 20; ++k)
    WriteTxtLog(0x10000FF, "A red line of the log, written bold and large enough to show.\n");
  action("Print1")->trigger();
  EXPECT_FALSE(QFile::exists(pdf));
  action("Print1")->trigger();
  ASSERT_TRUE(QFile::exists(pdf));
  (void)window;

  // The first page rendered: not blank, and red where the text is.
  QProcess render;
  // Needs the Poppler tool `pdftoppm` on the search path. It draws page 1 at 50 dots per inch, and
  // `-singlefile` keeps the page number out of the name, giving page.png.
  render.start("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", pdf, folder.filePath("page")});
  ASSERT_TRUE(render.waitForFinished(60000));
  ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
  const QImage page(folder.filePath("page.png"));
  ASSERT_FALSE(page.isNull());
  // The limits leave a gap for smoothed edges: a full red pixel (255, 0, 0) counts as red, while a
  // half-blended one (255, 128, 128) counts as neither.
  int red = 0, white = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (c.red() > 160 && c.green() < 90 && c.blue() < 90)
        ++red;
      else if (c.red() > 240 && c.green() > 240 && c.blue() > 240)
        ++white;
    }
  EXPECT_GT(red, 50);
  EXPECT_GT(white, page.width() * page.height() / 2);
  EXPECT_TRUE(AnsweredAsScripted(prompts));
}

TEST_F(Commands, TheRecentFilesSurviveFromOneRunToTheNextThroughTheLayoutFile)
{
  ScriptedPrompts& prompts = script("");
  const QByteArray savedconfig = qgetenv("XDG_CONFIG_HOME");
  // Sends the layout file into the test's folder, so the user's own settings are neither read nor
  // overwritten. It has to stay in place until the second window has read the file.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
  const std::string first = linecopy("first.tsv"), second = linecopy("se&cond.tsv");
  {
    TForm1& window = start();
    window.AddRecentFile(first);
    window.AddRecentFile(".POP " + second);
    // A normal close writes the layout file.
    EXPECT_TRUE(window.close());
    // The first window and its dialogs are gone after this, so `form` and `others` are emptied
    // before `start()` fills them again.
    ShutDownMainWindow(form, others);
    form = nullptr;
    others.clear();
  }
  // The next run of the library begins with no list of its own.
  RecentFiles.clear();
  // Both runs share one process, so the globals the first one left are set back by hand.
  ApplicationCreated = false;
  TForm1& window = start();
  RecentMenu& menu = window.commands().recentmenu();
  EXPECT_FALSE(menu.entry(1)->isVisible());
  // `start()` does not read the layout file, as the hidden entry above shows. Reading it fills the
  // list, and the refresh then brings the menus up to date.
  readinifile(window);
  window.commands().refreshrecentfiles();
  EXPECT_TRUE(menu.separator()->isVisible());
  // Order, prefix and the ampersand in the name all have to come through the file unchanged.
  EXPECT_EQ(menu.entry(1)->data().toByteArray().toStdString(), ".POP " + second);
  EXPECT_EQ(menu.entry(2)->data().toByteArray().toStdString(), first);
  EXPECT_EQ(menu.popupentry(2)->text().toStdString(), "&2 " + first);
  EXPECT_FALSE(menu.entry(3)->isVisible());
  qputenv("XDG_CONFIG_HOME", savedconfig);
  EXPECT_TRUE(AnsweredAsScripted(prompts));
}

TEST_F(Commands, InExternalModeTheRecentFilesStayHiddenAndNothingIsAdded)
{
  script("");
  // Set before the window is built, as in a process that starts in this mode.
  ExternalMode = true;
  // A list kept by the layout file from an earlier session.
  PushRecentFile(linecopy("kept.tsv"));
  TForm1& window = start();
  window.commands().refreshrecentfiles();
  // Tries both ways in, the window's own method and the engine's callback; neither may change the
  // list.
  window.AddRecentFile(linecopy("new.tsv"));
  MMIAddOneRecentMenu(path("other.tsv").c_str());
  RecentMenu& menu = window.commands().recentmenu();
  EXPECT_EQ(RecentFiles, (std::vector<std::string>{path("kept.tsv")}));
  for (int k = 1; k <= 9; ++k)
    EXPECT_FALSE(menu.entry(k)->isVisible() || menu.popupentry(k)->isVisible()) << k;
  EXPECT_FALSE(menu.separator()->isVisible());
  for (const char* name : {"Open1", "NewCreate", "Getdatafromclipboard1", "LoadPopulation1", "SavePopulation1"})
    EXPECT_FALSE(action(name)->isVisible()) << name;
}

TEST_F(Commands, TheEngineAddsARecentFileFromAnyThread)
{
  script("");
  TForm1& window = start();
  std::thread engine([&] { MMIAddOneRecentMenu(path("from the engine.tsv").c_str()); });
  // The wait keeps this thread handling events, so that a call handed over from the other thread
  // can be carried out here. The join comes after it, since joining first would stop the event
  // handling.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !RecentFiles.empty(); }, 10000));
  engine.join();
  EXPECT_EQ(window.commands().recentmenu().entry(1)->data().toByteArray().toStdString(), path("from the engine.tsv"));
}

// The graph switches of the Window menu are entries of the Execution menu
// too: the same actions, so a switch used in one menu shows in the other.
TEST_F(Commands, TheGraphSwitchesStandInBothMenus)
{
  script("");
  TForm1& window = start();
  for (const char* name : {"GraphOnOff1", "SecondarygraphOnOff1", "All2ndrygraphsOnOpt", "MagniOnOff", "MonitorOnOff1"}) {
    SCOPED_TRACE(name);
    // Both menus are searched for this very object, so a second action with the same text would
    // not pass.
    QAction* entry = action(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(window.executionmenu()->actions().contains(entry));
    EXPECT_TRUE(window.windowmenu()->actions().contains(entry));
  }
}

// While the population is viewed, the main graph window's popup offers
// "Save Solution": it saves the member shown to the file the user names,
// through the run thread; after the view the entry is gone again.
TEST_F(Commands, SaveSolutionDuringThePopulationViewSavesTheMemberShown)
{
  const std::string saved = path("member.txt");
  script(QString("save | =%1 | Save Currently Displayed Solution\n").arg(QString::fromStdString(saved)));
  TForm1& window = start();
  MainGrWin = new Tgraphwin(0);
  // Handed to the fixture, which deletes the graph window with the other forms.
  others.push_back(MainGrWin);
  QAction* entry = MainGrWin->findChild<QAction*>("GrSaveSolution");
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->isVisible());
  bool offered = false;
  // Runs in place of the engine's population view. The timer is queued before the view begins and
  // its lambda runs in the thread of the graph window, so it acts while the view is up.
  setshowpop([&] {
    QTimer::singleShot(0, MainGrWin, [&] {
      // After one step forward, the member saved is number 2 of the 3, as the expected call shows.
      MainGrWin->populationnext();
      offered = entry->isVisible();
      // Must come before the view ends, because the entry is hidden again from then on.
      entry->trigger();
      MainGrWin->populationend();
    });
    MainGrWin->populationview(3);
  });
  const Calls made = calls([&] { window.ShowPopOptionClick(); });
  // The hook refers to local variables, so it is taken out before they go.
  setshowpop({});
  EXPECT_TRUE(offered);
  EXPECT_FALSE(entry->isVisible());
  // Searched for rather than compared as a whole, as the record holds the other calls of the view
  // too.
  EXPECT_NE(std::find(made.begin(), made.end(), "savesolindi 2 " + saved), made.end()) << testing::PrintToString(made);
}

// The commands this product does not offer are hidden in every menu, so
// are their shortcuts; those it offers instead are shown.
TEST_F(Commands, TheProductShowsItsOwnCommandsOnly)
{
  script("");
  start();
  const char* hidden[] = {"UserFunctOption", "RunParamsOpt", "MonitorOnOff1", "Save1", "IrqOpt", "ExecLoopOption",
                          "Reruncurrent1", "NewCreate", "Print1", "UsageOption", "UpdateInstanceOption"};
  for (const char* name : hidden) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(action(name)->isVisible());
  }
  for (const char* name : {"Generate1", "FetchNewData1", "Open1", "MagniOnOff"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(action(name)->isVisible());
  }
  // The ampersand marks the access key, so the check covers G and N as well as the wording.
  EXPECT_EQ(action("Generate1")->text(), "&Generate");
  EXPECT_EQ(action("FetchNewData1")->text(), "Fetch &New Data");
  // F8 no longer switches the progress monitor.
  key(QKeySequence(Qt::Key_F8));
  // A hidden action's shortcut is inactive, so the key must leave the window closed.
  EXPECT_FALSE(ProgressWindow->isVisible());
}

// The open and save-data dialogs offer the product's line files first.
TEST_F(Commands, TheDataDialogsOfferTheLineFilesFirst)
{
  script("");
  auto recording = std::make_unique<FileRequestPrompts>();
  // Stays valid through the move below: ownership changes hands, the object does not.
  FileRequestPrompts& requests = *recording;
  // Returns the service that was installed before, which is kept to be put back afterwards.
  auto scripted = installprompts(std::move(recording));
  start();
  action("Open1")->trigger();
  // No data is loaded, and triggering a disabled action would do nothing.
  action("Save1")->setEnabled(true);
  action("Save1")->trigger();
  // The recording service is kept until its requests are read.
  const auto recorded = installprompts(std::move(scripted));
  // Qt separates filters with ";;" and selects the first one to begin with, so the order is part
  // of what is checked.
  const QString lines = "Kestrava files (*.tsv *.csv);;Tab-separated Values (*.tsv);;Comma-separated Values (*.csv);;"
                        "Data Files (*.dta *.dat);;All Files (*)";
  // Fatal, because the checks below index both requests.
  ASSERT_EQ(requests.requests.size(), 2u);
  EXPECT_EQ(requests.requests[0].title, "Read Data");
  EXPECT_EQ(requests.requests[0].filter, lines);
  EXPECT_EQ(requests.requests[1].title, "Save Data");
  EXPECT_EQ(requests.requests[1].filter, lines);
}

// Each key stays down across the checks after it, and the modifiers passed are those that hold
// once the event has happened: Shift goes down while Control is still held. Both are released at
// the end, so no pressed key carries over into a later test.
TEST_F(Commands, TheKeyStateIsTheKeyboardsNow)
{
  script("");
  TForm1& window = start();
  QTest::keyPress(window.windowHandle(), Qt::Key_Control, Qt::ControlModifier);
  EXPECT_TRUE(CtrlDown());
  EXPECT_FALSE(ShiftDown());
  QTest::keyPress(window.windowHandle(), Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(ShiftDown());
  EXPECT_FALSE(AltDown());
  QTest::keyRelease(window.windowHandle(), Qt::Key_Shift, Qt::ControlModifier);
  QTest::keyRelease(window.windowHandle(), Qt::Key_Control, Qt::NoModifier);
  EXPECT_FALSE(CtrlDown());
  EXPECT_FALSE(ShiftDown());
}

} // namespace
