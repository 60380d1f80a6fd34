#include "ui/layoutini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputDevice>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/api/tavumgga.h"
#include "platform/prompts/scriptedprompts.h"
#include "tests/ui/qtapp.h"
#include "tests/ui/runstate.h"
#include "tests/ui/scriptedtest.h"
#include "tests/ui/whenpolled.h"
#include "ui/argtable.h"
#include "ui/dialogs/prgressw.h"
#include "ui/graphs/grcallbacks.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/mainform.h"
#include "ui/recentfiles.h"
#include "ui/runglobals.h"
#include "ui/startup.h"
#include "ui/synccall.h"
#include "ui/txtlog.h"
#include "ui/txtlogform.h"
#include "ui/uiglobals.h"

namespace {

std::string readbytes(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return "<no file>";
  return file.readAll().toStdString();
}

void writebytes(const QString& path, const std::string& bytes)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

std::string fixture(const char* name)
{
  return readbytes(QString(KV_SOURCE_DIR "/tests/fixtures/layout/") + name);
}

// The lines of a layout text from its header `section` on, `count` of them.
std::vector<std::string> sectionlines(const std::string& text, const std::string& section, size_t count)
{
  std::vector<std::string> lines;
  size_t at = text.find(section + "\n");
  if (at == std::string::npos || (at != 0 && text[at - 1] != '\n'))
    return lines;
  at += section.size() + 1;
  while (lines.size() < count && at < text.size()) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Shift held or released, as the platform tells the application.
void holdshift(bool held)
{
  QWidget target;
  // A keyboard of our own: the toolkit's default one outlives the
  // application object and fails in its clean-up at exit.
  const QInputDevice keyboard("test keyboard", 1, QInputDevice::DeviceType::Keyboard);
  QKeyEvent key(held ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift,
                held ? Qt::ShiftModifier : Qt::NoModifier, 0, 0, 0, QString(), false, 1, &keyboard);
  QSpontaneKeyEvent::setSpontaneous(&key);
  QApplication::instance()->notify(&target, &key);
}

// The layout globals and the recent files as at load.
void resetlayout()
{
  SavedMainGrWin = {};
  SavedGrWins.fill({});
  SavedMonitorWin = {};
  SavedUsrMenuTop = SavedUsrMenuLeft = 0;
  WebBrowserPath.clear();
  WizardPanelShown = ExplainPanelShown = true;
  GrWinState = std::string(31, '0');
  ReopenSecWins = false;
  SecWinsShown = true;
  PixelDepth = 32;
  RecentFiles.clear();
}

// The windows of one run of the library on a configuration folder of the
// test's own: the main form, the text log, the main graph window and, with
// `startup`, the start-up sequence, as jlibmain makes them. The layout file
// lives in `folder` (the "Kestrava" folder of XDG_CONFIG_HOME), or in the
// current folder with "-w".
class Layout : public ScriptedTest {
protected:
  void SetUp() override
  {
    testapp();
    resetlayout();
    for (auto* flag : {&ApplicationCreated, &EngineStarted, &StartupComplete, &ExternalMode, &ThreadsHeld,
                       &ShuttingDown, &QuitRequested, &CloseWithoutAsking, &GARunning, &GAOnHold, &StartOnLoad,
                       &LoopOption, &QuitAfterRun, &GrShownOnce})
      *flag = false;
    RunCommand = rcNone;
    InstanceText = nullptr;
    ResultOut = nullptr;
    savedconfig_ = qgetenv("XDG_CONFIG_HOME");
    config_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(config_->isValid());
    useconfig(config_->path());
  }

  void TearDown() override
  {
    end();
    qputenv("XDG_CONFIG_HOME", savedconfig_);
    ScriptedTest::TearDown();
    resetlayout();
  }

  // XDG_CONFIG_HOME := `home`; the layout file's folder is "Kestrava" in it.
  void useconfig(const QString& home)
  {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home));
    folder = home + "/Kestrava/";
    path = folder + layoutfilename;
  }

  // A layout file of `bytes` in the folder.
  void place(const std::string& bytes)
  {
    ASSERT_TRUE(QDir().mkpath(folder));
    writebytes(path, bytes);
  }

  void start(std::vector<std::string> arguments, bool startup)
  {
    storehostarguments(std::move(arguments));
    pump_ = std::make_unique<SyncCallPump>();
    form = new TForm1;
    txtlog = new TTxtLogForm;
    MainGrWin = new Tgraphwin(0);
    monitor = new TProgressWindow;
    if (startup)
      startup_ = new TStartupFormMustBeLast;
  }

  void end()
  {
    if (form != nullptr)
      ShutDownMainWindow(form, {txtlog, MainGrWin, monitor, startup_});
    form = nullptr;
    txtlog = nullptr;
    monitor = nullptr;
    startup_ = nullptr;
    pump_.reset();
  }

  QString folder, path;
  TForm1* form = nullptr;
  TTxtLogForm* txtlog = nullptr;
  TProgressWindow* monitor = nullptr;

private:
  std::unique_ptr<QTemporaryDir> config_;
  QByteArray savedconfig_;
  std::unique_ptr<SyncCallPump> pump_;
  TStartupFormMustBeLast* startup_ = nullptr;
};

TEST_F(Layout, TheWindowsStartWhereTheFileSaysAndANormalCloseWritesItBackByteForByte)
{
  const std::string saved = fixture("KValgo.ini");
  place(saved);
  start({}, true);
  ASSERT_TRUE(StartupComplete.load());

  // The main window keeps the width the start-up gives it; the engine's
  // windows keep the sizes it fixes; every window is where it was left.
  EXPECT_EQ(form->pos(), QPoint(40, 30));
  EXPECT_EQ(form->size(), QSize(381, 300));
  EXPECT_EQ(txtlog->pos(), QPoint(20, 520));
  EXPECT_EQ(txtlog->size(), QSize(650, 210));
  EXPECT_EQ(MainGrWin->pos(), QPoint(200, 60));
  ASSERT_NE(GraphWindow(1), nullptr);
  EXPECT_EQ(GraphWindow(1)->pos(), QPoint(900, 40));
  EXPECT_EQ(GraphWindow(1)->size(), QSize(400, 600));
  ASSERT_NE(GraphWindow(2), nullptr);
  EXPECT_EQ(GraphWindow(2)->pos(), QPoint(1310, 40));
  EXPECT_EQ(monitor->pos(), QPoint(30, 700));
  EXPECT_EQ(monitor->size(), QSize(420, 180));
  // What other windows take when they are made, and what the rest keeps.
  EXPECT_EQ(SavedUsrMenuTop, 100);
  EXPECT_EQ(SavedUsrMenuLeft, 120);
  EXPECT_EQ(PixelDepth.load(), 16);
  EXPECT_EQ(WebBrowserPath, "/usr/bin/firefox");
  EXPECT_TRUE(WizardPanelShown);
  EXPECT_FALSE(ExplainPanelShown);
  EXPECT_EQ(GrWinState, "2120000000000000000000000");
  EXPECT_TRUE(ReopenSecWins);
  EXPECT_EQ(RecentFiles, (std::vector<std::string>{"/srv/lines/newest.tsv", ".POP /srv/lines/run.pop",
                                                   "/srv/lines/older line.tsv"}));

  // No line, no question: the engine lets the window close. The monitor,
  // shown, writes its own geometry.
  monitor->show();
  EXPECT_TRUE(form->close());
  EXPECT_EQ(readbytes(path), saved);
}

// A first start, with no layout file: the graph windows come up shown, as
// with a file that saves no window states, so that the charts can be seen
// where the main window stays hidden.
TEST_F(Layout, WithoutAFileTheGraphWindowsComeUpShown)
{
  ASSERT_FALSE(QFile::exists(path));
  start({}, true);
  ASSERT_TRUE(StartupComplete.load());
  EXPECT_EQ(GrWinState, std::string(17, '2'));
  EXPECT_TRUE(ReopenSecWins);
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(QFile::exists(path));
}

TEST_F(Layout, ReadCases)
{
  // A main window placed apart from any file's values.
  // Taller than the wizard panel needs, so that the window can keep it.
  const QRect designed(7, 9, 421, 260);
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> arguments;
    std::function<void(TForm1&)> check;
  };
  const Case cases[] = {
      {"no window-state section: the main window and windows 1 to 16 shown, and reopened",
       "[MainWin]\n300\n381\n40\n30\n",
       {},
       [](TForm1&) {
         EXPECT_EQ(GrWinState, std::string(17, '2'));
         // The secondary windows are made hidden while the engine's control
         // window is still to come; they show when they are reopened.
         EXPECT_TRUE(ReopenSecWins);
         EXPECT_TRUE(SecWinsShown);
       }},
      {"a short state string: a window never shown keeps its character, one shown pads with 0",
       "[GrWinState]\n212\n257\n",
       {},
       [](TForm1&) {
         EXPECT_EQ(GrWinState, "212");
         // The low byte of 257 is 1; the flag is non-zero.
         EXPECT_TRUE(ReopenSecWins);
         EXPECT_TRUE(SecWinsShown);
         MMIWinSize(5, 120, 80);
         ASSERT_NE(GraphWindow(5), nullptr);
         // Made while the engine shows its windows: the program showed it.
         EXPECT_EQ(GrWinState, "212");
         GraphWindow(5)->hide();
         GraphWindow(5)->show();
         EXPECT_EQ(GrWinState, "212002");
       }},
      {"recent files a, b, c: entry 1 is c, written back a, b, c",
       "[LastFiles]\na\nb\nc\n",
       {},
       [this](TForm1& window) {
         EXPECT_EQ(RecentFiles, (std::vector<std::string>{"c", "b", "a"}));
         writeinifile(window);
         EXPECT_EQ(sectionlines(readbytes(path), "[LastFiles]", 4), (std::vector<std::string>{"a", "b", "c"}));
       }},
      {"recent files survive a session in external mode",
       "[LastFiles]\na\nb\n[Other]\nc\n",
       {"-i"},
       [](TForm1&) { EXPECT_EQ(RecentFiles, (std::vector<std::string>{"b", "a"})); }},
      {"a colour depth of 8 is 32-bit", "[GrDepth]\n8\n", {}, [](TForm1&) { EXPECT_EQ(PixelDepth.load(), 32); }},
      {"a main-window width of 0 is ignored, so is a height below 0",
       "[MainWin]\n300\n0\n40\n30\n[GrWin]\n-4\n800\n1\n2\n3\n4\n",
       {},
       [designed](TForm1& window) {
         EXPECT_EQ(QRect(window.pos(), window.size()), designed);
         EXPECT_FALSE(SavedMainGrWin.saved());
       }},
      {"a bad integer in the middle ends the reading and keeps what came before",
       "[MainWin]\n300\n381\n40\n30\n[GrDepth]\n16\n[GrWin]\n400\nwide\n1\n2\n3\n4\n"
       "[GrWinState]\n2222\n1\n[LastFiles]\na\n",
       {},
       [](TForm1& window) {
         EXPECT_EQ(window.pos(), QPoint(40, 30));
         EXPECT_EQ(window.height(), 300);
         EXPECT_EQ(PixelDepth.load(), 16);
         EXPECT_FALSE(SavedMainGrWin.saved());
         EXPECT_EQ(GrWinState, std::string(17, '2'));
         EXPECT_TRUE(RecentFiles.empty());
       }},
      {"CR LF line ends read as LF, values missing at the end keep their defaults",
       "[TxtLogWin]\r\n1\r\n210\r\n650\r\n20\r\n520\r\n[MainWinWizard]\r\n0\r\n",
       {},
       [](TForm1&) {
         ASSERT_NE(TxtLogForm, nullptr);
         EXPECT_TRUE(TxtLogForm->isVisible());
         EXPECT_EQ(QRect(TxtLogForm->pos(), TxtLogForm->size()), QRect(20, 520, 650, 210));
         EXPECT_FALSE(WizardPanelShown);
         EXPECT_TRUE(ExplainPanelShown);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetlayout();
    place(c.text);
    start(c.arguments, false);
    form->move(designed.topLeft());
    form->resize(designed.size());
    readinifile(*form);
    c.check(*form);
    end();
    ExternalMode = false;
  }
}

TEST_F(Layout, TheFolderIsTheConfigurationFolderOfTheDesktopsRules)
{
  const QByteArray home = qgetenv("HOME");
  struct {
    const char* config;
    const char* home;
    QString folder;
  } cases[] = {
      {"/cfg", "/home/p", "/cfg/Kestrava/"},
      {"/cfg/", "/home/p", "/cfg/Kestrava/"},
      // A relative configuration folder is no folder: the home's is taken.
      {"cfg", "/home/p", "/home/p/.config/Kestrava/"},
      {nullptr, "/home/p/", "/home/p/.config/Kestrava/"},
      {nullptr, nullptr, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.toStdString());
    for (auto [name, value] : {std::pair{"XDG_CONFIG_HOME", c.config}, std::pair{"HOME", c.home}}) {
      if (value != nullptr)
        qputenv(name, value);
      else
        qunsetenv(name);
    }
    EXPECT_EQ(LayoutFolder(false), c.folder);
    EXPECT_EQ(LayoutFolder(true), QDir::currentPath() + "/");
  }
  qputenv("HOME", home);
}

// The folder is taken whole, however long its path: a path longer than 256
// characters whose first 256 name a folder too goes to the folder named,
// not to that one.
TEST_F(Layout, TheWorkingFolderOptionKeepsTheFileInTheFolderItNames)
{
  QTemporaryDir working;
  ASSERT_TRUE(working.isValid());
  const QString cut = working.path() + "/" + QString(256 - working.path().size() - 1, 'w');
  const QString deep = cut + "/" + QString(40, 'd');
  ASSERT_EQ(cut.size(), 256);
  ASSERT_TRUE(QDir().mkpath(deep));
  const QString before = QDir::currentPath();
  for (const QString& named : {working.path(), deep}) {
    SCOPED_TRACE(named.toStdString());
    resetlayout();
    place("[GrDepth]\n15\n");
    writebytes(named + "/" + layoutfilename, "[GrDepth]\n16\n");
    start({"-w" + named.toStdString()}, false);
    EXPECT_EQ(QDir::currentPath().toStdString(), named.toStdString());
    readinifile(*form);
    EXPECT_EQ(PixelDepth.load(), 16);
    writeinifile(*form);
    EXPECT_EQ(sectionlines(readbytes(named + "/" + layoutfilename), "[MainWin]", 1).size(), 1u);
    EXPECT_EQ(readbytes(path), "[GrDepth]\n15\n");
    EXPECT_FALSE(QFileInfo::exists(cut + "/" + layoutfilename));
    end();
    ASSERT_TRUE(QDir::setCurrent(before));
  }
}

// A folder that "-w" names and that is not there, or is no folder: the text
// log says so, the run stays in the current folder and the layout file is
// read and written in its usual place, none in the current folder.
TEST_F(Layout, AWorkingFolderThatIsNotThereIsSaidAndTheFileStaysInItsPlace)
{
  const QString before = QDir::currentPath();
  QTemporaryDir current;
  ASSERT_TRUE(current.isValid());
  writebytes(current.filePath("plain"), "x");
  const struct {
    const char* name;
    std::string folder;
    const char* said;
  } cases[] = {
      {"missing", current.path().toStdString() + "/none", "does not exist"},
      {"a file", current.path().toStdString() + "/plain", "cannot be entered"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    place("[GrDepth]\n15\n");
    // The start-up's options run once for each engine started.
    EngineStarted = false;
    start({"-w" + c.folder}, true);
    EXPECT_EQ(QDir::currentPath(), current.path());
    EXPECT_EQ(form->workingfolder(), folder);
    const QString logged = TxtLogSince(0, 20);
    EXPECT_TRUE(logged.contains(QString::fromStdString("The folder \"" + c.folder + "\" of the option -w " + c.said +
                                                       ": the run goes on in \"" + current.path().toStdString() +
                                                       "\" and the layout file stays in \"" +
                                                       folder.toStdString() + "\".")))
        << logged.toStdString();
    EXPECT_EQ(PixelDepth.load(), 15);
    writeinifile(*form);
    EXPECT_EQ(sectionlines(readbytes(path), "[MainWin]", 1).size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(current.filePath(layoutfilename)));
    end();
  }
  QDir::setCurrent(before);
}

TEST_F(Layout, TheWriterKeepsPathsWholeLeavesOutLineBreaksAndTakesNormalGeometry)
{
  start({}, false);
  const std::string longpath = "/srv/" + std::string(200, 'p') + "/line.tsv";
  RecentFiles = {longpath, "/srv/two\nlines.tsv", ".DTA /srv/old.dta"};
  WebBrowserPath = "/usr/bin/browser\r--flag";
  // The windows as the planner left them: the main graph window
  // maximised, window 2 minimised, window 3 shown, the main-graph box off.
  MainGrWin->show();
  QCoreApplication::processEvents();
  MainGrWin->move(30, 40);
  MainGrWin->resize(500, 300);
  MainGrWin->showMaximized();
  QCoreApplication::processEvents();
  ASSERT_TRUE(MainGrWin->isMaximized());
  ASSERT_NE(MainGrWin->size(), QSize(500, 300));
  MMIWinSize(2, 100, 100);
  MMIWinSize(3, 100, 100);
  GraphWindow(2)->statebyte = 1;
  GraphWindow(3)->statebyte = 2;
  form->setmaingraphbox(false);
  GrShownOnce = true;
  SecWinsShown = false;
  writeinifile(*form);

  const std::string text = readbytes(path);
  EXPECT_EQ(text.find("[WebBrowser]"), std::string::npos);
  EXPECT_EQ(text.find("browser"), std::string::npos);
  EXPECT_EQ(sectionlines(text, "[GrWin]", 4), (std::vector<std::string>{"300", "500", "30", "40"}));
  EXPECT_EQ(sectionlines(text, "[GrWinState]", 2),
            (std::vector<std::string>{"0012" + std::string(21, '0'), "0"}));
  EXPECT_FALSE(sectionlines(text, "[MoreGrWin2]", 6).empty());
  EXPECT_TRUE(sectionlines(text, "[MoreGrWin1]", 6).empty());
  EXPECT_EQ(sectionlines(text, "[LastFiles]", 3), (std::vector<std::string>{".DTA /srv/old.dta", longpath}));
  // The file reads back as it was meant.
  RecentFiles.clear();
  readinifile(*form);
  EXPECT_EQ(RecentFiles, (std::vector<std::string>{longpath, ".DTA /srv/old.dta"}));
  EXPECT_EQ(SavedMainGrWin.width, 500);
}

TEST_F(Layout, TheStartUpTakesTheSavedDepthAndSafeModeReadsNoFile)
{
  const struct {
    int32_t saved, started;
  } depths[] = {{15, 15}, {16, 16}, {24, 32}, {8, 32}};
  for (const auto& d : depths) {
    SCOPED_TRACE(d.saved);
    resetlayout();
    place("[GrDepth]\n" + std::to_string(d.saved) + "\n");
    start({}, true);
    EXPECT_EQ(PixelDepth.load(), d.started);
    end();
    EngineStarted = StartupComplete = ThreadsHeld = false;
  }

  // Shift held and safe mode chosen: the fixed geometry, not the file's.
  resetlayout();
  place("[MainWin]\n300\n381\n40\n30\n[GrDepth]\n16\n");
  ScriptedPrompts& answers = script("warning | yes | Start up in safe mode?\n");
  holdshift(true);
  start({}, true);
  holdshift(false);
  EXPECT_TRUE(AnsweredAsScripted(answers));
  EXPECT_EQ(form->pos(), QPoint(8, 8));
  EXPECT_EQ(PixelDepth.load(), 32);
}

// The file a start in safe mode leaves saves the main chart hidden; a
// plain start shows it all the same once the engine shows its windows, and
// only "-g" keeps it off. Safe mode itself starts as a first start.
TEST_F(Layout, TheMainChartComesUpWhateverTheSavedStateSays)
{
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool safemode, shown;
  } cases[] = {
      {"plain start", {}, false, true},
      {"-g", {"-g"}, false, false},
      {"safe mode", {}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetlayout();
    RestoreGrWins = true;
    place(fixture("KValgo-after-safe-mode.ini"));
    if (c.safemode) {
      script("warning | yes | Start up in safe mode?\n");
      holdshift(true);
    }
    start(c.arguments, true);
    holdshift(false);
    ASSERT_TRUE(StartupComplete.load());
    if (c.safemode) {
      EXPECT_EQ(GrWinState, std::string(17, '2'));
      EXPECT_TRUE(ReopenSecWins);
    }
    MMIShowGrWinsNow();
    EXPECT_EQ(MainGrWin->isVisible(), c.shown);
    end();
    EngineStarted = StartupComplete = ThreadsHeld = false;
  }
  RestoreGrWins = true;
}

TEST_F(Layout, AGraphWindowWithScrollBarsTakesAndGivesBackItsScrollPositions)
{
  start({}, false);
  SavedGrWins[3] = {200, 300, 10, 20, 7, 12};
  MMIWinSize(4, 1000, 1000);
  Tgraphwin* window = GraphWindow(4);
  ASSERT_NE(window, nullptr);
  window->setproperties(100, 100, QString(), 0, true, 2000, 2000);
  window->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(QRect(window->pos(), window->size()), QRect(10, 20, 300, 200));
  EXPECT_EQ(window->scrollposition(), QPoint(12, 7));
  // The planner scrolls on: the writer takes the window's own positions.
  auto* scroller = window->findChild<QScrollArea*>();
  ASSERT_NE(scroller, nullptr);
  scroller->verticalScrollBar()->setValue(3);
  writeinifile(*form);
  EXPECT_EQ(sectionlines(readbytes(path), "[MoreGrWin4]", 6),
            (std::vector<std::string>{"200", "300", "10", "20", "3", "12"}));
}

TEST_F(Layout, AnAbortDuringARunLeavesTheFileByteForByte)
{
  ScriptedPrompts& prompts = script("warning | yes | Abort immediately and lose all data?\n");
  const std::string saved = fixture("KValgo.ini");
  place(saved);
  start({}, true);
  // The bundled line as the caller's text, searched on load.
  QFile bundled(KV_SOURCE_DIR "/examples/mixedline.tsv");
  ASSERT_TRUE(bundled.open(QIODevice::ReadOnly));
  const QByteArray bytes = bundled.readAll();
  std::vector<char> line(bytes.begin(), bytes.end());
  line.push_back('\0');
  char* result = nullptr;
  InstanceText = line.data();
  ResultOut = &result;
  ExternalMode = true;
  StartOnLoad = true;
  // A layout that a write would keep.
  form->move(5, 5);
  txtlog->show();
  // The close comes while the population is built; the run thread waits
  // until it has been agreed to. The window thread asks for it once the
  // run thread has reached the first member, which it tells through an
  // atomic flag.
  std::atomic<bool> building{false};
  whenpolled(form, [&building] { return building.load(); }, [this] { form->close(); });
  popinithook = [&building](int32_t, int32_t current) {
    if (current != 0)
      return;
    building = true;
    while (!ShuttingDown.load())
      std::this_thread::yield();
  };
  setpopinitcallback(popinit);
  ASSERT_TRUE(form->startrun(rcExternalData));
  ASSERT_TRUE(runloop());
  popinithook = nullptr;
  setpopinitcallback(nullptr);
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  end();
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(readbytes(path), saved);
}

// Writes the layout file with files limited to `bytes` (and no core file),
// then ends the process.
void writewithin(rlim_t bytes, TForm1& form)
{
  const rlimit nocore{0, 0}, limit{bytes, bytes};
  setrlimit(RLIMIT_CORE, &nocore);
  setrlimit(RLIMIT_FSIZE, &limit);
  writeinifile(form);
  std::_Exit(0);
}

TEST_F(Layout, AWriterKilledMidwayLeavesTheOldFileWhole)
{
  // The child process runs this test again up to the statement below, in
  // a folder both find.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  useconfig(KV_BINARY_DIR "/layoutini-killedwriter");
  QDir(folder).removeRecursively();
  const std::string saved = fixture("KValgo.ini");
  place(saved);
  start({}, false);
  // The file may grow by 64 bytes at most: the write goes past that and
  // the system ends the writer.
  EXPECT_EXIT(writewithin(64, *form), testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(readbytes(path), saved);
  // Not killed, the same writer replaces the file.
  writeinifile(*form);
  EXPECT_NE(readbytes(path), saved);
  EXPECT_EQ(sectionlines(readbytes(path), "[MainWin]", 4).size(), 4u);
}

// Files of more than `bytes` cannot be written while it lives: a write
// beyond fails (EFBIG) as on a full disk, and the process is not ended for
// it.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes)
  {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit()
  {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(Layout, AWriteThatFailsForWantOfRoomLeavesTheOldFileWhole)
{
  const std::string saved = fixture("KValgo.ini");
  place(saved);
  start({}, false);
  // Room for 64 bytes, for a text of several hundred; then for 0 bytes.
  const QString said = "The layout file \"" + path + "\" cannot be written: the windows' layout is not saved.";
  for (rlim_t room : {64, 0}) {
    SCOPED_TRACE(room);
    const int64_t mark = TxtLogMark();
    {
      FileSizeLimit limit(room);
      writeinifile(*form);
    }
    EXPECT_EQ(readbytes(path), saved);
    EXPECT_EQ(TxtLogSince(mark, 5).count(said), 1) << "said once on the text log";
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{layoutfilename})
        << "no temporary file stays behind";
  }
  // With room, the same writer replaces the file and says nothing.
  const int64_t mark = TxtLogMark();
  writeinifile(*form);
  EXPECT_EQ(TxtLogSince(mark, 5).count(said), 0);
  EXPECT_NE(readbytes(path), saved);
  EXPECT_EQ(sectionlines(readbytes(path), "[MainWin]", 4).size(), 4u);
}

TEST_F(Layout, OnlyARegularFileOfALayoutFilesSizeIsRead)
{
  // Each case makes the name, which holds or leads to a depth of 16 where
  // there is a file; what is no regular file is left in place at the close.
  const std::string depth16 = "[GrDepth]\n16\n";
  const QString elsewhere = folder + "elsewhere.ini";
  std::atomic<bool> done{false};
  std::thread writer;
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* why; // in the log; none: the file is read
    bool regular;    // the name is a regular file at the close
  };
  const Case cases[] = {
      {"a fifo",
       [&] {
         ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         // A reader that waits for a writer gets one, which hands it a
         // depth, so that a read shows rather than hangs.
         writer = std::thread([&, name = QFile::encodeName(path)] {
           while (!done.load()) {
             const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
             if (fd >= 0) {
               (void)!::write(fd, depth16.data(), depth16.size());
               ::close(fd);
               return;
             }
             std::this_thread::sleep_for(std::chrono::milliseconds(10));
           }
         });
       },
       "is not a regular file", false},
      {"a link to /dev/zero", [&] { ASSERT_TRUE(QFile::link("/dev/zero", path)); }, "is not a regular file", false},
      {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(path)); }, "is not a regular file", false},
      {"a file longer than any layout file",
       [&] { place(depth16 + std::string(1 << 20, '\n')); }, "holds more than 1048576 bytes", true},
      {"a link to a layout file",
       [&] {
         writebytes(elsewhere, depth16);
         ASSERT_TRUE(QFile::link(elsewhere, path));
       },
       nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetlayout();
    ASSERT_TRUE(QDir().mkpath(folder));
    c.make();
    start({}, false);
    const int64_t mark = TxtLogMark();
    readinifile(*form);
    done = true;
    if (writer.joinable())
      writer.join();
    done = false;
    const QString logged = TxtLogSince(mark, 5);
    writeinifile(*form);
    if (c.why == nullptr) {
      EXPECT_EQ(PixelDepth.load(), 16);
      EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
    } else {
      EXPECT_EQ(PixelDepth.load(), 32) << "the file was read";
      EXPECT_EQ(GrWinState, std::string(17, '2'));
      EXPECT_EQ(logged, "The layout file \"" + path + "\" " + c.why + ": the windows keep their designed layout.");
    }
    end();
    QFileInfo at(path);
    EXPECT_EQ(at.isFile() && !at.isSymLink(), c.regular);
    if (c.regular) {
      EXPECT_EQ(sectionlines(readbytes(path), "[GrDepth]", 1), std::vector<std::string>{"32"});
    }
    if (c.why == nullptr) {
      EXPECT_EQ(sectionlines(readbytes(elsewhere), "[GrDepth]", 1), std::vector<std::string>{"16"})
          << "written through the link";
    }
    QDir(path).removeRecursively();
    QFile::remove(path);
    QFile::remove(elsewhere);
  }
}

// Whether a strip of the title bar of `window` (at the top of its frame, 24
// high, 64 or the window's width wide) lies on a screen.
bool titlebaronascreen(const QWidget& window)
{
  const int64_t left = window.x(), top = window.y(), width = window.width();
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect on = screen->availableGeometry();
    const int64_t shown = std::min<int64_t>(left + width, on.right() + 1) - std::max<int64_t>(left, on.left());
    if (top >= on.top() && top + 24 <= on.bottom() + 1 && shown >= std::min<int64_t>(width, 64))
      return true;
  }
  return false;
}

// The screens together.
QRect screenspan()
{
  QRect span;
  for (const QScreen* screen : QGuiApplication::screens())
    span |= screen->availableGeometry();
  return span;
}

TEST_F(Layout, HugeSavedSizesAndPositionsAreFittedOntoTheScreensAndWrittenSo)
{
  const std::string most = "2147483647\n", least = "-2147483648\n";
  std::string huge = "[MainWin]\n" + most + most + most + most;
  huge += "[TxtLogWin]\n1\n" + most + most + least + least;
  huge += "[UsrMenu]\n" + least + most;
  huge += "[GrWin]\n" + most + most + most + least + most + most;
  huge += "[MoreGrWin1]\n" + most + most + least + most + most + least;
  huge += "[MonitorWin]\n" + most + most + most + most;
  huge += "[MainWinWizard]\n1\n1\n";
  place(huge);
  start({}, true);
  ASSERT_TRUE(StartupComplete.load());
  MMIWinSize(1, 100, 100);
  ASSERT_NE(GraphWindow(1), nullptr);
  const QRect span = screenspan();
  const std::pair<const char*, QWidget*> windows[] = {
      {"main window", form}, {"text log", txtlog}, {"main graph window", MainGrWin},
      {"window 1", GraphWindow(1)}, {"progress window", monitor}};
  for (const auto& [name, window] : windows) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(titlebaronascreen(*window)) << window->x() << ", " << window->y();
    EXPECT_LE(window->width(), std::max(span.width(), window->minimumWidth()));
    EXPECT_LE(window->height(), std::max(span.height(), window->minimumHeight()));
  }
  EXPECT_TRUE(span.contains(QPoint(SavedUsrMenuLeft, SavedUsrMenuTop)));

  // The file takes the fitted values; a second start puts the windows
  // where the first did.
  monitor->show();
  writeinifile(*form);
  const std::string written = readbytes(path);
  // Sizes and positions, not the scroll positions.
  const std::pair<const char*, size_t> sections[] = {{"[MainWin]", 4}, {"[TxtLogWin]", 5}, {"[UsrMenu]", 2},
                                                     {"[GrWin]", 4},   {"[MoreGrWin1]", 4}, {"[MonitorWin]", 4}};
  for (const auto& [section, count] : sections)
    for (const std::string& value : sectionlines(written, section, count)) {
      SCOPED_TRACE(std::string(section) + " " + value);
      EXPECT_LT(std::abs(std::stoll(value)), 10000);
    }
  const QRect main(form->pos(), form->size()), log(txtlog->pos(), txtlog->size());
  end();
  EngineStarted = StartupComplete = ThreadsHeld = false;
  resetlayout();
  start({}, true);
  EXPECT_EQ(QRect(form->pos(), form->size()), main);
  EXPECT_EQ(QRect(txtlog->pos(), txtlog->size()), log);
}

TEST_F(Layout, AWindowKeepsItsPlaceWhileItsTitleBarBeginsOnAScreenAndMovesOntoTheNearestOtherwise)
{
  // The screens: 1920 x 1200 at 0, 0 and 1280 x 1024 to its right.
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2);
  ASSERT_EQ(screens[0]->availableGeometry(), QRect(0, 0, 1920, 1200));
  ASSERT_EQ(screens[1]->availableGeometry(), QRect(1920, 0, 1280, 1024));
  struct Case {
    const char* name;
    QRect saved; // the text log's frame position and client size
    QRect shown;
  };
  const Case cases[] = {
      {"on the first screen", {100, 100, 650, 210}, {100, 100, 650, 210}},
      {"on the second screen", {2000, 50, 400, 300}, {2000, 50, 400, 300}},
      {"across both", {1700, 600, 400, 300}, {1700, 600, 400, 300}},
      {"off the left edge", {-300, 100, 400, 300}, {0, 100, 400, 300}},
      {"right of the second screen", {5000, 500, 400, 300}, {2800, 500, 400, 300}},
      {"below the second screen, beside the first", {2500, 1100, 400, 300}, {2500, 724, 400, 300}},
      {"above the first screen", {100, -50, 400, 300}, {100, 0, 400, 300}},
      {"below both", {100, 5000, 400, 300}, {100, 900, 400, 300}},
      {"larger than both", {10, 10, 5000, 3000}, {10, 10, 3200, 1200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetlayout();
    place("[TxtLogWin]\n0\n" + std::to_string(c.saved.height()) + "\n" + std::to_string(c.saved.width()) + "\n" +
          std::to_string(c.saved.left()) + "\n" + std::to_string(c.saved.top()) + "\n");
    start({}, false);
    readinifile(*form);
    EXPECT_EQ(QRect(txtlog->pos(), txtlog->size()), c.shown);
    end();
  }
}

} // namespace
