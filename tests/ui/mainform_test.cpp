#include "ui/mainform.h"

#include <QCoreApplication>
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QFile>
#include <QKeyEvent>
#include <QApplication>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/api/tavumgga.h"
#include "tests/ui/qtapp.h"
#include "tests/ui/runstate.h"
#include "tests/ui/scriptedtest.h"
#include "tests/support/unprivileged.h"
#include "tests/ui/whenpolled.h"
#include "ui/formcallbacks.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/hostcallbacks.h"
#include "ui/runglobals.h"
#include "platform/prompts/scriptedprompts.h"
#include "ui/synccall.h"
#include "ui/txtlog.h"
#include "ui/txtlogform.h"
#include "ui/uiglobals.h"

namespace {

constexpr uint32_t boldred = 0x10000FF;

// The bundled line as a writable, zero-ended block.
std::vector<char> bundledline()
{
  QFile file(KV_SOURCE_DIR "/examples/mixedline.tsv");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  std::vector<char> text(bytes.begin(), bytes.end());
  text.push_back('\0');
  return text;
}

// The rows of a section of a line or result text, split at tabs; comment
// rows are skipped.
std::vector<std::vector<std::string>> section(const std::string& text, const std::string& name)
{
  std::vector<std::vector<std::string>> rows;
  const size_t start = text.find("<" + name + ">\n");
  if (start == std::string::npos)
    return rows;
  std::istringstream lines(text.substr(start + name.size() + 3));
  for (std::string line; std::getline(lines, line) && line != "</" + name + ">";) {
    if (line.rfind("//", 0) == 0)
      continue;
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');)
      fields.push_back(cell);
    rows.push_back(fields);
  }
  return rows;
}

// What is wrong with a result text, checked against the line text alone:
// every operation of the line sits on exactly one station of the line's
// workstation table, and no operation sits on a station before one of its
// predecessors. Empty when it holds.
std::string checkresult(const std::string& line, const std::string& result)
{
  std::set<std::string> operations;
  for (const auto& row : section(line, "OPERATION TABLE"))
    operations.insert(row.at(0));
  const size_t stations = section(line, "WORKSTATION TABLE").size();
  std::map<std::string, long> station;
  for (const auto& row : section(result, "OPERATION STATION TABLE")) {
    if (row.size() < 2)
      return "a short row in the station table";
    if (!operations.count(row[0]) || station.count(row[0]))
      return "operation " + row[0] + " is unknown or listed twice";
    const long s = std::strtol(row[1].c_str(), nullptr, 10);
    if (s < 0 || static_cast<size_t>(s) >= stations)
      return "operation " + row[0] + " on station " + row[1] + " outside the line";
    station[row[0]] = s;
  }
  if (operations.empty() || station.size() != operations.size())
    return "the station table does not list every operation";
  for (const auto& row : section(line, "PRECEDENCE CONSTRAINTS"))
    if (station.at(row.at(1)) > station.at(row.at(0)))
      return "operation " + row[0] + " before its predecessor " + row[1];
  return {};
}

// The flags a run of the library leaves behind, put back as at load.
void resetflags()
{
  resetrunflags();
  GAPriority = -2;
}

// A main window on the engine, started as the start-up starts it, with the
// prompts answered from a script and the log in a pane.
class MainWindowRun : public ScriptedTest {
protected:
  void SetUp() override
  {
    resetflags();
    SetTxtLogPane(&log);
  }

  void TearDown() override
  {
    ShutDownMainWindow(form);
    EXPECT_EQ(Form1.load(), nullptr);
    EXPECT_FALSE(GARunning.load());
    SetTxtLogPane(nullptr);
    ScriptedTest::TearDown();
    resetflags();
  }

  // The window and the engine with `population` members and `workers`
  // worker threads, held between runs.
  TForm1& start(int32_t population, int32_t workers)
  {
    form = new TForm1;
    setpopulationsize(population);
    setthreadconfig(workers * 10);
    ga_startup();
    SuspendAllThreads();
    ThreadsHeld = true;
    InitialMaxAge = getmaxage();
    return *form;
  }

  // The bundled line handed over as the caller's text, searched on load.
  void handover()
  {
    line = bundledline();
    InstanceText = line.data();
    ResultOut = &result;
    ExternalMode = true;
    StartOnLoad = true;
  }

  // Runs `action` once `condition` holds, asked from the event loop.
  void when(std::function<bool()> condition, std::function<void()> action)
  {
    whenpolled(form, std::move(condition), std::move(action));
  }

  std::string logtext() const { return log.toPlainText().toStdString(); }

  SyncCallPump pump;
  TxtLogPane log;
  TForm1* form = nullptr;
  std::vector<char> line;
  char* result = nullptr;
};

// The generation the search has reached, told by the engine after every
// generation on the run thread.
std::atomic<int32_t> generation{0};
void countgeneration(uint8_t, int32_t reached, int32_t)
{
  generation = reached;
}

TEST_F(MainWindowRun, ARunEndsByItselfAndTheConfirmedCloseHandsBackTheResult)
{
  ScriptedPrompts& prompts = script("confirmation | no | return the results?\n"
                                    "confirmation | yes | return the results?\n");
  TForm1& window = start(24, 2);
  handover();
  // A few generations: the search stops at its generational step, so the
  // run ends by itself.
  setstep(5);
  // While the engine works for the run thread, a worker and the run thread
  // write to the log at once.
  std::atomic<bool> written{false};
  popinithook = [&](int32_t, int32_t) {
    if (written.exchange(true))
      return;
    std::thread worker([] { MMITxtWrite(boldred, "worker line\n"); });
    MMITxtWrite(0, "run line\n");
    worker.join();
  };
  setpopinitcallback(popinit);

  ASSERT_TRUE(window.startrun(rcExternalData));
  bool refusedseen = false;
  when([&] { return !window.runthreadbusy(); },
       [&] {
         EXPECT_EQ(RunResult.load(), TAVU_STOP_GENSTEP);
         EXPECT_EQ(window.status(0).toStdString(), "Ready");
         EXPECT_EQ(window.status(2).toStdString(), "External data");
         EXPECT_EQ(window.windowTitle().toStdString().rfind("KesvaMEP ["), 0u);
         EXPECT_TRUE(window.windowTitle().endsWith("External Data]"));
         EXPECT_EQ(window.wizardstate(), 5);
         EXPECT_TRUE(ThreadsHeld.load()) << "the workers are not held between runs";
         // The engine's no keeps the window open and is noted for End.
         EXPECT_FALSE(window.close());
         refusedseen = CloseRefused.load();
         EXPECT_EQ(window.wizardstate(), 5);
         EXPECT_TRUE(window.close());
       });
  ASSERT_TRUE(runloop());
  popinithook = nullptr;
  setpopinitcallback(nullptr);

  EXPECT_TRUE(refusedseen);
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  const std::string log = logtext();
  EXPECT_NE(log.find("worker line\n"), std::string::npos);
  EXPECT_NE(log.find("run line\n"), std::string::npos);
  ShutDownMainWindow(form);
  form = nullptr;
  ASSERT_NE(result, nullptr);
  line = bundledline(); // the engine may have cut the lent text
  EXPECT_EQ(checkresult(line.data(), result), "");
  std::free(result);
}

// A run asks for the GA priority; the system refuses to raise a thread
// without the privilege, and the text log says so once for the run thread
// and once for the workers, with what was asked and what stays. The run
// goes on at the priority the threads have.
TEST_F(MainWindowRun, ARefusedPriorityIsSaidInTheTextLog)
{
  ScriptedPrompts& prompts = script("confirmation | yes | return the results?\n");
  TForm1& window = start(16, 2);
  handover();
  setstep(2);
  kvtest::unprivilegedpriorities unprivileged;
  const int32_t priority = GAPriority.load();
  GAPriority = 1;
  ASSERT_TRUE(window.startrun(rcExternalData));
  when([&] { return !window.runthreadbusy(); },
       [&] {
         EXPECT_EQ(RunResult.load(), TAVU_STOP_GENSTEP);
         EXPECT_TRUE(window.close());
       });
  ASSERT_TRUE(runloop());
  GAPriority = priority;
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  const std::string log = logtext();
  for (const std::string refusal :
       {"The system refused priority 1 (nice -5) for the run thread; it stays at nice 0.",
        "The system refused priority 1 (nice -5) for the worker threads; they stay at nice 0."}) {
    const size_t at = log.find(refusal);
    EXPECT_NE(at, std::string::npos) << refusal << "\n" << log;
    EXPECT_EQ(log.find(refusal, at + 1), std::string::npos) << "said once: " << refusal;
  }
  ShutDownMainWindow(form);
  form = nullptr;
  std::free(result);
}

TEST_F(MainWindowRun, ARunOfTheExampleWalksTheWizardThroughLoadSearchHoldStopAndEnd)
{
  ScriptedPrompts& prompts = script("confirmation | yes | return the results?\n");
  TForm1& window = start(16, 0);
  handover();
  // Each state as the window shows it: its number, the progress bar and
  // the first line of what is going on.
  struct Shown {
    int state;
    bool bar;
    std::string text;
  };
  std::vector<Shown> walk;
  auto* bar = window.findChild<QProgressBar*>();
  QObject::connect(&window.wizard(), &TWizardPanel::stateshown, [&](int state) {
    walk.push_back({state, !bar->isHidden(), window.findChild<QLabel*>("ExplainText1")->text().toStdString()});
  });
  generation = 0;
  setcallbackfunc(countgeneration);
  ASSERT_TRUE(window.startrun(rcExternalData));
  // The search has begun: held, released, stopped.
  when([&] { return OptimisedOnce.load() && generation.load() > 0; },
       [&] {
         window.HoldButtClick();
         EXPECT_TRUE(GAOnHold.load());
         window.HoldButtClick();
         EXPECT_FALSE(GAOnHold.load());
         window.StopButtClick();
         when([&] { return !window.runthreadbusy(); },
              [&] {
                EXPECT_TRUE(window.findChild<QToolButton*>("MainWizSaveBut")->isEnabled());
                for (QAction* entry : window.saveentries())
                  EXPECT_TRUE(entry->isEnabled());
                EXPECT_TRUE(window.wizard().dataloaded());
                EXPECT_TRUE(window.close());
              });
       });
  ASSERT_TRUE(runloop());
  setcallbackfunc(nullptr);
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  std::free(result);

  const std::vector<int> states = {3, 7, 13, 7, 10, 5, 12};
  ASSERT_EQ(walk.size(), states.size());
  for (size_t k = 0; k < states.size(); ++k)
    EXPECT_EQ(walk[k].state, states[k]) << "step " << k;
  // The population is built in the search's first state.
  EXPECT_TRUE(walk[0].bar);
  EXPECT_TRUE(walk[1].bar);
  EXPECT_FALSE(walk[3].bar);
  EXPECT_FALSE(walk[5].bar);
  EXPECT_EQ(walk[0].text, "Your data is being loaded and the algorithm is being");
  EXPECT_EQ(walk[1].text, "KestravaEP is now searching for better solutions");
  EXPECT_EQ(walk[2].text, "KestravaEP is on hold, all operation is suspended.");
  EXPECT_EQ(walk[4].text, "Your request to stop has been detected.");
  EXPECT_EQ(walk[5].text, "The optimization process is now stopped. A solution");
  EXPECT_EQ(walk[6].text, walk[5].text);
}

TEST_F(MainWindowRun, TheOpenButtonLoadsTheChosenFileAndACancelLeavesTheWizardWaiting)
{
  ScriptedPrompts& prompts = script("open | cancel | Read Data\n"
                                    "open | =" KV_SOURCE_DIR "/examples/mixedline.tsv | Read Data\n");
  TForm1& window = start(16, 0);
  window.ShowWizardState(0);
  auto* open = window.findChild<QToolButton*>("MainWizOpenBut");
  open->click();
  EXPECT_EQ(window.wizardstate(), 0);
  EXPECT_FALSE(window.runthreadbusy());
  EXPECT_FALSE(open->isChecked());
  open->click();
  EXPECT_EQ(window.wizardstate(), 3);
  EXPECT_TRUE(open->isChecked()) << "down while the line loads";
  when([&] { return !window.runthreadbusy(); },
       [&] {
         // Loaded, not searched yet: the texts ask for the search.
         EXPECT_EQ(window.wizardstate(), 5);
         EXPECT_EQ(window.status(2).toStdString(), KV_SOURCE_DIR "/examples/mixedline.tsv");
         EXPECT_EQ(window.findChild<QLabel*>("ExplainText1")->text().toStdString(),
                   "The algorithm has been initialized. A first solution to");
         EXPECT_TRUE(window.close());
       });
  ASSERT_TRUE(runloop());
  EXPECT_TRUE(AnsweredAsScripted(prompts));
}

TEST_F(MainWindowRun, APopulationSizeTheEngineRefusedGivesWayToTheEnginesOwn)
{
  ScriptedPrompts& prompts = script("confirmation | yes | return the results?\n");
  TForm1& window = start(16, 0);
  handover();
  setstep(3);
  // As "-p2147483647" leaves it: the engine refused the size and keeps 16.
  PopulationSize = std::numeric_limits<int32_t>::max();
  ASSERT_TRUE(window.startrun(rcExternalData));
  when([&] { return !window.runthreadbusy(); },
       [&] {
         EXPECT_EQ(PopulationSize.load(), 16);
         EXPECT_TRUE(window.close());
       });
  ASSERT_TRUE(runloop());
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  ASSERT_NE(result, nullptr);
  std::free(result);
}

TEST_F(MainWindowRun, SaveAsWritesTheFileUnderTheNameTheUserChose)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QString::fromUtf8("\u0160roub \u010d.6.tsv"));
  ScriptedPrompts& prompts = script("save | =" + path + "\nconfirmation | yes | return the results?\n");
  TForm1& window = start(16, 0);
  handover();
  setstep(3);
  ASSERT_TRUE(window.startrun(rcExternalData));
  // Once the search has ended, Save As; once that has ended, the close.
  when([&] { return !window.runthreadbusy(); },
       [&] {
         ASSERT_TRUE(window.startrun(rcSaveSolutionAs));
         when([&] { return !window.runthreadbusy(); }, [&] { EXPECT_TRUE(window.close()); });
       });
  ASSERT_TRUE(runloop());
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  EXPECT_EQ(RunResult.load(), 1);
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << path.toStdString();
  line = bundledline();
  EXPECT_EQ(checkresult(line.data(), saved.readAll().toStdString()), "");
  std::free(result);
}

TEST_F(MainWindowRun, EscapeOnAGraphWindowDuringARunWithoutAControlWindowPressesStop)
{
  script("");
  TForm1& window = start(16, 0);
  ResetGraphWindows();
  Tgraphwin graph(5);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  // No run: Escape stops nothing.
  QApplication::sendEvent(&graph, &escape);
  EXPECT_NE(window.status(0).toStdString(), "Stopping");
  GARunning = true; // as while the run thread searches
  QApplication::sendEvent(&graph, &escape);
  GARunning = false;
  EXPECT_EQ(window.status(0).toStdString(), "Stopping");
}

TEST_F(MainWindowRun, CloseDuringARunAnsweredNoGoesOnAndYesEndsItWithoutAResult)
{
  ScriptedPrompts& prompts = script("warning | no | Abort immediately and lose all data?\n"
                                    "warning | yes | Abort immediately and lose all data?\n");
  TForm1& window = start(16, 0);
  handover();
  // The age limit is reached again and again: only the close ends the run.
  generation = 0;
  setcallbackfunc(countgeneration);
  ASSERT_TRUE(window.startrun(rcExternalData));
  // The first search stopped at its age limit: announced once, the limit
  // doubled for the next (the run thread doubles it after the announcement).
  when([&] { return OptimisedOnce.load() && generation.load() > 0 && MaxAgeMultiplier.load() >= 2; },
       [&] {
         EXPECT_TRUE(EndMessageShown.load());
         EXPECT_FALSE(window.close());
         EXPECT_TRUE(GARunning.load());
         EXPECT_EQ(window.wizardstate(), 7);
         EXPECT_FALSE(CloseRefused.load());
         const int32_t before = generation.load();
         when([before] { return generation.load() > before; },
              [&] { EXPECT_TRUE(window.close()); });
       });
  ASSERT_TRUE(runloop());
  setcallbackfunc(nullptr);

  EXPECT_TRUE(AnsweredAsScripted(prompts));
  EXPECT_FALSE(window.runthreadbusy());
  EXPECT_TRUE(ShuttingDown.load());
  ShutDownMainWindow(form);
  form = nullptr;
  EXPECT_EQ(result, nullptr);
}

TEST_F(MainWindowRun, AbortWhileThePopulationIsBuiltEndsTheBuild)
{
  ScriptedPrompts& prompts = script("warning | yes | Abort immediately and lose all data?\n");
  TForm1& window = start(4000, 0);
  handover();
  // The run thread waits at the first member until the close has been
  // agreed to, so the stop comes while the population is being built. The
  // window thread asks for the close once it sees that member, through the
  // atomic count rather than an event the run thread posts, which orders
  // nothing the thread sanitizer can see.
  std::atomic<int32_t> built{-1}, total{0};
  when([&built] { return built.load() == 0; }, [&window] { window.close(); });
  popinithook = [&](int32_t all, int32_t current) {
    total = all;
    built = current;
    if (current != 0)
      return;
    while (!ShuttingDown.load())
      std::this_thread::yield();
  };
  setpopinitcallback(popinit);
  ASSERT_TRUE(window.startrun(rcExternalData));
  ASSERT_TRUE(runloop());
  popinithook = nullptr;
  setpopinitcallback(nullptr);

  EXPECT_TRUE(AnsweredAsScripted(prompts));
  EXPECT_FALSE(window.runthreadbusy());
  EXPECT_EQ(total.load(), 4000);
  EXPECT_LT(built.load(), total.load() - 1) << "the population was built to its end";
  ShutDownMainWindow(form);
  form = nullptr;
  EXPECT_EQ(result, nullptr);
}

TEST_F(MainWindowRun, ASecondCommandStartsNoSecondThreadAndAFailedStartUpNone)
{
  script("");
  TForm1& window = start(16, 0);
  handover();
  // As "-l" then "-P" before the loop runs: the first thread waits for
  // its first step, the second command is refused and changes nothing.
  ASSERT_TRUE(window.startrun(rcExternalData));
  EXPECT_FALSE(window.startrun(rcLoadPopulation));
  EXPECT_EQ(RunCommand.load(), rcExternalData);
  // The start-up fails: the loop ends at its first message and no further
  // thread starts; the shut-down ends the waiting one.
  window.terminateapplication();
  EXPECT_FALSE(window.startrun(rcExternalData));
  ASSERT_TRUE(runloop());
}

// A line text the engine cannot read, the prompts it answers, and the
// reason the failure box ends with (escaped as in a transcript).
struct UnreadableLine {
  const char* name;
  std::string text, script, reason;
};

void PrintTo(const UnreadableLine& line, std::ostream* out)
{
  *out << line.name;
}

class UnreadableLineRun : public MainWindowRun, public testing::WithParamInterface<UnreadableLine> {};

TEST_P(UnreadableLineRun, SaysWhyAndClosesTheWindowWithoutAsking)
{
  ScriptedPrompts& prompts = script(QString::fromStdString(GetParam().script));
  TForm1& window = start(16, 0);
  std::vector<char> text(GetParam().text.begin(), GetParam().text.end());
  text.push_back('\0');
  InstanceText = text.data();
  ResultOut = &result;
  ExternalMode = true;
  StartOnLoad = true;
  ASSERT_TRUE(window.startrun(rcExternalData));
  ASSERT_TRUE(runloop());
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  // The engine's reason, as it wrote it to the log, is in the failure box.
  const QString box = prompts.transcript().filter("warning | ok | The procedure failed.").join("");
  EXPECT_TRUE(box.endsWith(QString::fromLatin1("The procedure failed.\\r\\r" + GetParam().reason)))
      << box.toStdString();
  EXPECT_TRUE(CloseWithoutAsking.load());
  EXPECT_EQ(window.status(2).toStdString(), "No data");
  EXPECT_EQ(InstanceHandle.load(), 0);
  EXPECT_EQ(result, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UnreadableLineRun,
    testing::Values(
        UnreadableLine{"Empty", "", "warning | ok | The procedure failed.\n",
                       "The line file is empty.\\rCould not fill structure."},
        UnreadableLine{"NoTable", "no line at all\n", "warning | ok | The procedure failed.\n",
                       "Read 'no line at all' which is not a number.\\rInvalid format line CSV.\\r  in line 1."
                       "\\rThe file was read as a line file of comma-separated values (it does not begin with '<')."
                       "\\rCould not fill structure."},
        UnreadableLine{"BadOperations", "<OPERATION TABLE>\n0\tOp\tC\tQ\tx\n",
                       "warning | ok | The procedure failed.\n", "No or ill-formed operations in file."},
        UnreadableLine{"Binary", "\x01\xfe\xff", "warning | ok | The procedure failed.\n",
                       "Read '\\\\x01\xfe\xff' which is not a number.\\rInvalid format line CSV.\\r  in line 1."
                       "\\rThe file is no text: it holds control bytes.\\rCould not fill structure."}),
    [](const testing::TestParamInfo<UnreadableLine>& info) { return std::string(info.param.name); });

TEST_F(MainWindowRun, AnOrderlyQuitIsRefusedDuringARunAndClosesTheWindowAfterIt)
{
  ScriptedPrompts& prompts = script("error | ok | Please stop the algorithm first.\n");
  TForm1& window = start(16, 0);
  handover();
  StartOnLoad = false;
  ASSERT_TRUE(window.startrun(rcExternalData));
  // The thread is running and waits for its first step until the loop runs.
  while (!GARunning.load())
    std::this_thread::yield();
  MMIOrderlyQuitRequest();
  when([&] { return !window.runthreadbusy(); }, [] { MMIOrderlyQuitRequest(); });
  ASSERT_TRUE(runloop());
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  EXPECT_NE(logtext().find("Orderly Quit Requested."), std::string::npos);
}

TEST_F(MainWindowRun, AForcedExitEndsTheLoopAndTheShutDownStillEndsTheRun)
{
  ScriptedPrompts& prompts = script("error | no | Force an immediate exit?\n"
                                    "error | yes | Force an immediate exit?\n");
  TForm1& window = start(16, 0);
  handover();
  ASSERT_TRUE(window.startrun(rcExternalData));
  when([&] { return OptimisedOnce.load(); },
       [&] {
         // As after a failed search while the thread still runs.
         ShuttingDown = true;
         EXPECT_FALSE(window.close());
         EXPECT_TRUE(window.runthreadbusy());
         EXPECT_TRUE(window.close());
       });
  ASSERT_TRUE(runloop());
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  // The loop has ended without waiting; the shut-down ends the run before
  // it deletes the other forms, and those before the main window.
  auto* other = new QWidget;
  bool threadgone = false, mainthere = false;
  QObject::connect(other, &QObject::destroyed, [&] {
    threadgone = !GARunning.load() && !window.runthreadbusy();
    mainthere = Form1.load() == &window;
  });
  ShutDownMainWindow(form, {other});
  form = nullptr;
  EXPECT_TRUE(threadgone);
  EXPECT_TRUE(mainthere);
  EXPECT_EQ(result, nullptr);
}

TEST_F(MainWindowRun, TheQuitOptionSavesTheSolutionAfterTheFirstStopAndClosesWithoutAsking)
{
  ScriptedPrompts& prompts = script("");
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.filePath("quit.sol").toStdString();
  TForm1& window = start(16, 0);
  handover();
  QuitAfterRun = true;
  QuitFileName = path;
  ASSERT_TRUE(window.startrun(rcExternalData));
  when([&] { return !window.runthreadbusy(); },
       [&] {
         EXPECT_TRUE(QuitRequested.load());
         EXPECT_TRUE(window.close());
       });
  ASSERT_TRUE(runloop());
  QuitFileName.clear();
  EXPECT_EQ(RunResult.load(), 1) << "the save failed";
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  EXPECT_EQ(result, nullptr);
  QFile saved(QString::fromStdString(path));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  line = bundledline();
  EXPECT_EQ(checkresult(line.data(), saved.readAll().toStdString()), "");
}

TEST_F(MainWindowRun, AFailedFirstSearchShowsItsPanelWithTheLogAndTheCloseAsksNothing)
{
  // The engine's control window shows the failure in place of a box.
  ScriptedPrompts& prompts = script("");
  TTxtLogForm logwindow;
  TForm1& window = start(16, 0);
  handover();
  // A precedence cycle: the line is read, but no search can be prepared.
  const std::string table = "PREDECESSOR ID[INT]\n";
  std::string text(line.data());
  text.insert(text.find(table) + table.size(), "0\t2\n");
  line.assign(text.begin(), text.end());
  line.push_back('\0');
  InstanceText = line.data();

  ASSERT_TRUE(window.startrun(rcExternalData));
  when([&] { return !window.runthreadbusy(); },
       [&] {
         EXPECT_TRUE(ShuttingDown.load());
         EXPECT_TRUE(CloseWithoutAsking.load());
         EXPECT_EQ(window.wizardstate(), 1);
         EXPECT_EQ(window.status(2).toStdString(), "No data");
         Tgraphwin* control = ControlWindow();
         ASSERT_NE(control, nullptr);
         EXPECT_TRUE(control->findChild<QWidget*>("InitFailPanel")->isVisible());
         EXPECT_FALSE(control->findChild<QPushButton*>("GrEndButt")->isEnabled());
         // The log window beside it holds the engine's reason.
         EXPECT_TRUE(logwindow.isVisible());
         EXPECT_NE(logwindow.pane()->toPlainText().toStdString().find("The precedences of operation 0 form a cycle"),
                   std::string::npos)
             << logwindow.pane()->toPlainText().toStdString();
         control->findChild<QPushButton*>("InitFailOkBut")->click();
       });
  ASSERT_TRUE(runloop());
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  EXPECT_EQ(result, nullptr);
}

TEST_F(MainWindowRun, TheLoopOptionSearchesTheLineAgainUntilItsCount)
{
  ScriptedPrompts& prompts = script("confirmation | yes | return the results?\n");
  TForm1& window = start(16, 0);
  handover();
  StartOnLoad = false;
  LoopOption = true;
  LoopCount = 2;
  setstep(3);
  // Every search of the line builds its population anew.
  std::atomic<int> builds{0};
  popinithook = [&](int32_t total, int32_t current) {
    if (total > 0 && current == total)
      ++builds;
  };
  setpopinitcallback(popinit);
  ASSERT_TRUE(window.startrun(rcExternalData));
  when([&] { return !window.runthreadbusy(); }, [&] { EXPECT_TRUE(window.close()); });
  ASSERT_TRUE(runloop());
  popinithook = nullptr;
  setpopinitcallback(nullptr);
  LoopCount = 0;
  EXPECT_EQ(builds.load(), 3) << "the first search and two rounds";
  EXPECT_EQ(RunResult.load(), TAVU_STOP_GENSTEP);
  EXPECT_EQ(RunCommand.load(), rcNone);
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  EXPECT_NE(result, nullptr);
  std::free(result);
}

TEST_F(MainWindowRun, AFileNamedAtStartIsLoggedAndLoadedOnceTheLoopRunsWhateverItsName)
{
  ScriptedPrompts& prompts = script("");
  TForm1& window = start(16, 0);
  // A name beyond ASCII, as the file system spells it, opens.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QString::fromUtf8("L\u00e4nge.tsv"));
  ASSERT_TRUE(QFile::copy(KV_SOURCE_DIR "/examples/mixedline.tsv", path));
  window.poststartupfile(path);
  when([&] { return RunCommand.load() == rcNone && InstanceHandle.load() != 0 && !window.runthreadbusy(); },
       [&] {
         EXPECT_EQ(window.status(2), path);
         EXPECT_TRUE(window.windowTitle().startsWith("KesvaMEP ["));
         EXPECT_TRUE(window.windowTitle().endsWith(QString::fromUtf8("[L\u00e4nge.tsv]")) ||
                     window.windowTitle().endsWith(QString::fromUtf8(" L\u00e4nge.tsv]")))
             << window.windowTitle().toStdString();
         EXPECT_EQ(window.wizardstate(), 5);
         EXPECT_TRUE(window.close());
       });
  ASSERT_TRUE(runloop());
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  // The name's line, in magenta, comes before the engine reads the file.
  QTextBlock named = log.document()->firstBlock();
  while (named.isValid() && named.text() != path)
    named = named.next();
  ASSERT_TRUE(named.isValid()) << logtext();
  QTextCursor inside(named);
  inside.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(inside.charFormat().foreground().color(), QColor(255, 0, 255));
}

} // namespace
