// The road of the Java front end through the shipped library, steered from
// the engine's control window as a planner steers it: the window appears
// with the run, "End" comes on once the population is being built, the
// progress curves and the line's chart are drawn while the search runs,
// and "End", "Freeze", "Stop", "Continue" and "Abort" do what their
// captions say; a stopped search lets the charts take clicks; the graph
// windows come up at a first start, after a start in safe mode and with
// the layout file such a start leaves, and come back from the control
// window's popup; boxes left open do not stop the search or its charts.
// What the windows show is checked against the line and the result as this
// test reads them.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "tests/ui/controlprobe.h"
#include "tests/ui/roadtesting.h"
#include "tests/ui/ownxserver.h"
#include "tests/ui/windowprobe.h"

// The leak checker of the sanitizer build: the toolkit, unloaded with the
// library after every run, leaves behind what the font configuration read
// of a configuration folder that exists (the layout files' folder here),
// as in the window-place tests.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}

namespace {

// Window thread: whether the test itself has a client area painted into a
// picture of its own (which is not the window's painting on its screen).
bool grabbing = false;

// What the client area of graph window n shows.
QImage picture(int n)
{
  return onwindow<QImage>([n] {
    QWidget* window = graphwindow(n);
    QWidget* canvas = window != nullptr ? window->findChild<QWidget*>("GrImage") : nullptr;
    if (canvas == nullptr)
      return QImage();
    grabbing = true;
    const QImage image = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    grabbing = false;
    return image;
  });
}

QRgb rgb(uint32_t colorref) { return qRgb(colorref & 0xFF, colorref >> 8 & 0xFF, colorref >> 16 & 0xFF); }

bool shown(int n)
{
  return onwindow<bool>([n] {
    QWidget* window = graphwindow(n);
    return window != nullptr && window->isVisible();
  });
}

// The captions of the entries graph window n's popup menu shows, when it
// is open; the menu is closed again.
std::vector<std::string> popupentries(int n)
{
  return onwindow<std::vector<std::string>>([n] {
    std::vector<std::string> entries;
    QWidget* window = graphwindow(n);
    QMenu* menu = window != nullptr ? window->findChild<QMenu*>("GrPopupMenu") : nullptr;
    if (menu == nullptr || !menu->isVisible())
      return entries;
    for (QAction* action : menu->actions())
      if (action->isVisible() && !action->isSeparator())
        entries.push_back(action->text().toStdString());
    menu->hide();
    return entries;
  });
}

bool holds(const std::vector<std::string>& entries, const std::string& entry)
{
  return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// Runs a program by its argument vector and answers its exit status; -1
// when it cannot be started.
int runprogram(std::vector<std::string> arguments)
{
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ControlRoad : public testing::Test {
protected:
  void SetUp() override
  {
    if (const std::string missing = choosedisplay(); !missing.empty())
      GTEST_SKIP() << missing;
    script_ = roadfile(std::string("controlroad-") + testing::UnitTest::GetInstance()->current_test_info()->name(), "");
    std::remove((script_ + ".transcript").c_str());
    setenv("KV_PROMPT_SCRIPT", (script_ + ".script").c_str(), 1);
    setenv("KV_PROMPT_TRANSCRIPT", (script_ + ".transcript").c_str(), 1);
    ASSERT_TRUE(loadwatched(lib));
  }
  void TearDown() override
  {
    if (IsSkipped())
      return;
    if (savedconfig_) {
      if (savedconfig_->has_value())
        setenv("XDG_CONFIG_HOME", savedconfig_->value().c_str(), 1);
      else
        unsetenv("XDG_CONFIG_HOME");
    }
    const std::string said = readall(script_ + ".transcript");
    EXPECT_EQ(said.find("unexpected"), std::string::npos) << said;
    lib.unload();
  }

  void writescript(const std::string& text) { std::ofstream(script_ + ".script") << text; }
  std::string transcript() const { return readall(script_ + ".transcript"); }

  // The runs of this test keep their layout file in a configuration folder
  // of their own, which starts with `ini` as the file (none when empty).
  // Answers the file's path.
  std::string layoutfolder(const std::string& ini)
  {
    const std::string home = script_ + ".config";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home + "/Kestrava");
    const std::string file = home + "/Kestrava/KValgo.ini";
    if (!ini.empty())
      std::ofstream(file, std::ios::binary) << ini;
    if (!savedconfig_) {
      const char* config = std::getenv("XDG_CONFIG_HOME");
      savedconfig_.emplace(config != nullptr ? std::optional<std::string>(config) : std::nullopt);
    }
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    return file;
  }

  // Unloads the libraries after a run and loads them again for the next.
  void reload() { ASSERT_TRUE(reloadwatched(lib)); }

  Libraries lib;
  const std::string line = readall(KV_SOURCE_DIR "/examples/mixedline.tsv");
  const ExampleLine example = readexample(line);
  std::string script_;
  // The configuration folder before the test changed it, once it did.
  std::optional<std::optional<std::string>> savedconfig_;
};

// The chart of window 0 against the result: a red peak frame per station
// on the row's baseline at 15 + 50 i, the chart's background and title
// band, and the idle part of the maximum cycle (green) exactly in the
// columns of the stations whose load is below 1.
void checkchart(const ExampleLine& e, const std::vector<int>& station, const QImage& chart)
{
  ASSERT_EQ(chart.size(), QSize(800, 400));
  EXPECT_EQ(chart.pixel(400, 392), rgb(0xE0E0E0)) << "background";
  EXPECT_EQ(chart.pixel(300, 1), rgb(0xB0B0B0)) << "title band";
  // One row of stations with one peak: the bar is 340 pixels high.
  for (int s = 0; s < e.l.w; ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    const int x0 = 15 + 50 * s;
    EXPECT_EQ(chart.pixel(x0 + 12, 40), rgb(0x0000FF)) << "top of the peak frame";
    EXPECT_EQ(chart.pixel(x0, 41), rgb(0x0000FF)) << "left edge of the peak frame";
    double work = 0.0;
    for (int o = 0; o < e.l.n; ++o)
      if (station[static_cast<size_t>(o)] == s)
        for (int k = 0; k < e.l.v; ++k)
          if (e.l.in[o][k])
            work += e.l.times[o] * e.l.percents[k];
    const double load = work / (e.l.cycle * 100.0);
    bool green = false;
    for (int y = 40; y < 380 && !green; ++y)
      for (int x = x0 + 1; x < x0 + 24 && !green; ++x)
        green = chart.pixel(x, y) == rgb(0x00B000);
    if (load < 0.99 || load > 1.01) {
      EXPECT_EQ(green, load < 1.0) << "load " << load;
    }
  }
  EXPECT_EQ(chart.pixel(15 + 50 * e.l.w + 12, 45), rgb(0xE0E0E0)) << "no station more";
}

// The precedence graph shows a box of its kind's colour at every row's
// place (the file's positions spread over the window, the lowest ones 25
// pixels above its bottom for their numbers).
void checkgraph(const std::string& line, const ExampleLine& e, const QImage& graph)
{
  ASSERT_EQ(graph.size(), QSize(400, 600));
  const auto positions = sectionrows(line, "PRECEDENCE GRAPH");
  ASSERT_EQ(static_cast<int>(positions.size()), e.l.n);
  int minx = 10000, miny = 10000, maxx = 1, maxy = 1;
  for (const auto& row : positions) {
    const int x = std::stoi(row.at(1)), y = std::stoi(row.at(2));
    minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
  }
  for (const auto& row : positions) {
    const int o = std::stoi(row.at(0));
    SCOPED_TRACE("row " + std::to_string(o));
    const int x = static_cast<int>((std::stof(row.at(1)) - minx) * 366.0f / (maxx - minx) + 2.0f);
    const int y = static_cast<int>((std::stof(row.at(2)) - miny) * 550.0f / (maxy - miny) + 25.0f);
    const QRgb fill = e.kinds[static_cast<size_t>(o)] == 'R' ? rgb(0x909090) : rgb(0xFF2020);
    bool found = false;
    for (int dy = 1; dy < 6 && !found; ++dy)
      for (int dx = 1; dx < 13 && !found; ++dx)
        found = graph.pixel(x + dx, y + dy) == fill;
    EXPECT_TRUE(found);
  }
}

TEST_F(ControlRoad, EndHandsBackTheLineTheChartsShowed)
{
  writescript("confirmation | yes | End the optimization and\\nreturn the results?\n");
  QImage chart, graph;
  const std::string result = runbridge(lib, line, [&] {
    ASSERT_TRUE(waitfor([] { return generation() >= 0; }));
    ASSERT_TRUE(waitfor([] { return enabled("GrEndButt"); })) << "End never came on";
    EXPECT_TRUE(enabled("GrPauseButt"));
    EXPECT_EQ(caption("GrPauseButt"), "Freeze");
    // The progress curves scroll with every status update, and the main
    // chart, white while no solution is there, shows the line.
    QImage blank(800, 400, QImage::Format_RGB32);
    blank.fill(Qt::white);
    std::set<size_t> progress;
    bool changed = false;
    const auto until = std::chrono::steady_clock::now() + patience;
    while ((progress.size() < 5 || !changed) && std::chrono::steady_clock::now() < until) {
      const QImage curves = picture(3);
      progress.insert(qHashBits(curves.constBits(), static_cast<size_t>(curves.sizeInBytes())));
      changed = changed || picture(0) != blank;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GE(progress.size(), 5u) << "window 3 redrawn";
    EXPECT_TRUE(changed) << "window 0 drawn";
    // The control window's Stop ends the search and keeps the windows; then
    // End closes and hands the result back.
    ASSERT_TRUE(waitfor([] { return generation() > 2; }));
    click("GrStopButt");
    ASSERT_TRUE(waitfor([] { return !enabled("GrPauseButt"); }));
    chart = picture(0);
    graph = picture(2);
    click("GrEndButt");
  });
  ASSERT_FALSE(result.empty()) << transcript();
  failures = 0;
  checkresult(&example.l, result.c_str());
  EXPECT_EQ(failures, 0) << result;
  checkchart(example, stationsof(example, result), chart);
  checkgraph(line, example, graph);
  chart.save(QString::fromStdString(roadfile("controlroad-window0", ".png")));
}

TEST_F(ControlRoad, EndAnsweredNoGoesOnWithTheSearch)
{
  writescript("confirmation | no | End the optimization and\\nreturn the results?\n"
              "confirmation | yes | End the optimization and\\nreturn the results?\n");
  const std::string result = runbridge(lib, line, [&] {
    // Past the build of the population: a stop there would leave no
    // solution to ask about.
    ASSERT_TRUE(waitfor([] { return generation() > 2; }));
    ASSERT_TRUE(waitfor([] { return enabled("GrEndButt"); }));
    click("GrEndButt");
    // The question was answered no: the stopped search goes on.
    ASSERT_TRUE(waitfor([this] { return transcript().find("| no |") != std::string::npos; }));
    ASSERT_TRUE(waitfor([] { return enabled("GrEndButt") && enabled("GrPauseButt"); }));
    const int32_t resumed = generation();
    ASSERT_TRUE(waitfor([&] { return generation() > resumed; })) << "no generation after the resume";
    click("GrEndButt");
  });
  EXPECT_FALSE(result.empty()) << transcript();
}

// With worker threads: "Freeze" holds the run thread and the workers, so
// the generation count stands still; "Unfreeze" lets it go on.
TEST_F(ControlRoad, FreezeHoldsTheSearchUntilUnfrozen)
{
  writescript("confirmation | yes | End the optimization and\\nreturn the results?\n");
  const std::string result = runbridge(
      lib, line,
      [&] {
        ASSERT_TRUE(waitfor([] { return generation() > 2; }));
        ASSERT_TRUE(waitfor([] { return enabled("GrEndButt"); }));
        click("GrPauseButt");
        ASSERT_TRUE(waitfor([] { return caption("GrPauseButt") == "Unfreeze"; }));
        EXPECT_FALSE(enabled("GrEndButt"));
        // The run thread parks at its next hold point.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int32_t held = generation();
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        EXPECT_EQ(generation(), held);
        click("GrPauseButt");
        ASSERT_TRUE(waitfor([] { return caption("GrPauseButt") == "Freeze"; }));
        EXPECT_TRUE(enabled("GrEndButt"));
        ASSERT_TRUE(waitfor([&] { return generation() > held; })) << "the search stayed held";
        click("GrEndButt");
      },
      {"-t21"});
  EXPECT_FALSE(result.empty()) << transcript();
}

TEST_F(ControlRoad, AbortAsksAndHandsBackNothing)
{
  writescript("warning | yes | Abort immediately and lose all data?\n");
  const std::string result = runbridge(lib, line, [&] {
    ASSERT_TRUE(waitfor([] { return generation() >= 0; }));
    ASSERT_TRUE(waitfor([] { return enabled("GrEndButt"); }));
    click("GrAbortButt");
  });
  EXPECT_EQ(result, "");
  EXPECT_NE(transcript().find("Abort immediately"), std::string::npos) << transcript();
}

// The title bar of the station details takes the colour of the station's
// kind: red for manual work, grey for a robot cell.
QRgb titlecolour(char kind) { return kind == 'R' ? rgb(0x909090) : rgb(0xFF2020); }

// A first start (no layout file): the main chart and windows 1 and 2 come
// up with the control window. The search stopped with "Stop" lets the
// charts take clicks: a station's column of the main chart shows that
// station in window 1, a right click opens the engine's popup items;
// "Continue" goes on with the search and "End" hands back the result.
TEST_F(ControlRoad, StoppedTheChartsAnswerAndContinueGoesOn)
{
  writescript("confirmation | yes | End the optimization and\\nreturn the results?\n");
  std::array<QImage, 2> details;
  std::vector<std::string> entries;
  const std::string result = runbridge(lib, line, [&] {
    ASSERT_TRUE(waitfor([] { return generation() > 2; }));
    ASSERT_TRUE(waitfor([] { return enabled("GrEndButt"); }));
    EXPECT_TRUE(shown(0)) << "the main chart";
    EXPECT_TRUE(shown(1)) << "the station details";
    EXPECT_TRUE(shown(2)) << "the precedence graph";
    ASSERT_TRUE(buttonshown("GrStopButt"));
    EXPECT_FALSE(buttonshown("GrRestartButt"));
    click("GrStopButt");
    ASSERT_TRUE(waitfor([] { return buttonshown("GrRestartButt") && !enabled("GrPauseButt"); }));
    EXPECT_FALSE(buttonshown("GrStopButt"));
    const int32_t stopped = generation();
    for (int s = 0; s < 2; ++s) {
      clickat(0, QPoint(15 + 50 * s + 12, 200), Qt::LeftButton);
      details[static_cast<size_t>(s)] = picture(1);
    }
    clickat(0, QPoint(600, 200), Qt::RightButton);
    entries = popupentries(0);
    click("GrRestartButt");
    ASSERT_TRUE(waitfor([&] { return generation() > stopped; })) << "the search stayed stopped";
    EXPECT_TRUE(buttonshown("GrStopButt"));
    click("GrEndButt");
  });
  ASSERT_FALSE(result.empty()) << transcript();
  failures = 0;
  checkresult(&example.l, result.c_str());
  EXPECT_EQ(failures, 0) << result;
  for (size_t s = 0; s < details.size(); ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    ASSERT_EQ(details[s].size(), QSize(400, 600));
    EXPECT_EQ(details[s].pixel(395, 3), titlecolour(example.stationkinds[s]));
  }
  EXPECT_TRUE(holds(entries, "Refresh") && holds(entries, "Scan All Variants") &&
              holds(entries, "Show all successors"))
      << entries.size() << " entries";
  details[0].save(QString::fromStdString(roadfile("controlroad-window1", ".png")));
}

// A start with the layout file that a start in safe mode leaves (the main
// chart and windows 1 and 2 saved hidden) shows the main chart; windows
// closed during the run come back from the control window's popup menu.
TEST_F(ControlRoad, TheSavedStatesHideNoWindowForGood)
{
  layoutfolder(readall(KV_SOURCE_DIR "/tests/fixtures/layout/KValgo-after-safe-mode.ini"));
  writescript("confirmation | yes | End the optimization and\\nreturn the results?\n");
  std::vector<std::string> entries;
  bool back0 = false, back1 = false;
  const std::string result = runbridge(lib, line, [&] {
    ASSERT_TRUE(waitfor([] { return generation() > 2; }));
    ASSERT_TRUE(waitfor([] { return enabled("GrEndButt"); }));
    EXPECT_TRUE(shown(0)) << "the main chart";
    EXPECT_FALSE(shown(1)) << "saved hidden";
    // The planner closes the main chart; the popup of the control window,
    // which takes right clicks while the search runs, shows it again, and
    // the station details too.
    onwindow<bool>([] { return graphwindow(0)->close(); });
    ASSERT_FALSE(shown(0));
    clickat(3, QPoint(200, 100), Qt::RightButton);
    entries = popupentries(3);
    for (const char* name : {"Maingraph1", "SecWin1Front"})
      onwindow<bool>([name] {
        for (QAction* action : graphwindow(3)->findChild<QMenu*>("GrPopupMenu")->actions())
          if (action->objectName() == name)
            action->trigger();
        return true;
      });
    back0 = shown(0);
    back1 = shown(1);
    click("GrEndButt");
  });
  EXPECT_FALSE(result.empty()) << transcript();
  EXPECT_TRUE(holds(entries, "Main graph") && holds(entries, "Text Log window")) << entries.size() << " entries";
  EXPECT_TRUE(back0) << "the main chart";
  EXPECT_TRUE(back1) << "the station details";
}

// Without "-r" (the second one switches Start on Load off again) the line
// is loaded and no search starts: "Continue" starts it.
TEST_F(ControlRoad, WithoutStartOnLoadContinueStartsTheSearch)
{
  writescript("confirmation | yes | End the optimization and\\nreturn the results?\n");
  const std::string result = runbridge(
      lib, line,
      [&] {
        ASSERT_TRUE(waitfor([] { return buttonshown("GrRestartButt") && enabled("GrRestartButt"); }))
            << "no Continue";
        EXPECT_FALSE(buttonshown("GrStopButt"));
        EXPECT_EQ(generation(), -1) << "a search without Continue";
        click("GrRestartButt");
        ASSERT_TRUE(waitfor([] { return generation() > 2; }));
        ASSERT_TRUE(waitfor([] { return enabled("GrEndButt"); }));
        click("GrEndButt");
      },
      {"-r"});
  ASSERT_FALSE(result.empty()) << transcript();
  failures = 0;
  checkresult(&example.l, result.c_str());
  EXPECT_EQ(failures, 0) << result;
}

// Counts the paint events the client area of a graph window receives from
// the toolkit, which puts it on screen with them (the test's own pictures
// aside).
class PaintWatch : public QObject {
public:
  explicit PaintWatch(QWidget* canvas) : QObject(canvas)
  {
    setObjectName("PaintWatch");
    canvas->installEventFilter(this);
  }
  int count = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::Paint && !grabbing)
      ++count;
    return false;
  }
};

// Window thread: the paint watch on the client area of graph window n, made
// at the first call; null while there is no such window.
PaintWatch* paintwatch(int n)
{
  QWidget* window = graphwindow(n);
  QWidget* canvas = window != nullptr ? window->findChild<QWidget*>("GrImage") : nullptr;
  if (canvas == nullptr)
    return nullptr;
  if (auto* watch = dynamic_cast<PaintWatch*>(canvas->findChild<QObject*>("PaintWatch", Qt::FindDirectChildrenOnly)))
    return watch;
  return new PaintWatch(canvas);
}

// Counts graph window n's paints afresh.
void watchpaints(int n)
{
  onwindow<bool>([n] {
    PaintWatch* watch = paintwatch(n);
    if (watch != nullptr)
      watch->count = 0;
    return watch != nullptr;
  });
}

// The paints of graph window n counted since.
int paints(int n)
{
  return onwindow<int>([n] {
    const PaintWatch* watch = paintwatch(n);
    return watch != nullptr ? watch->count : 0;
  });
}

// Boxes left open while the search goes on, with the toolkit's own boxes
// (no script answers them): a file dropped during the run is refused with a
// box, a second drop while it is open stacks a second box on it. While they
// wait for their answers the search's callbacks keep coming through their
// loops: the generations go on, and the progress curves are redrawn and go
// on screen, under two boxes and under one. Round after round the boxes are
// answered; then End, answered in its own box, hands the line back. A read
// of freed memory, or a painting after a window's surface has gone, ends the
// test under the address sanitizer.
TEST_F(ControlRoad, BoxesLeftOpenWhileTheSearchGoesOnThenEnd)
{
  unsetenv("KV_PROMPT_SCRIPT");
  const QString refused = "The algorithm is currently running.";
  const std::string result = runbridge(lib, line, [&] {
    ASSERT_TRUE(waitfor([] { return generation() > 2; }));
    ASSERT_TRUE(waitfor([] { return enabled("GrEndButt"); }));
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      dropfile(KV_SOURCE_DIR "/examples/mixedline.tsv");
      ASSERT_TRUE(waitfor([] { return boxcount() == 1; }));
      dropfile(KV_SOURCE_DIR "/examples/mixedline.csv");
      ASSERT_TRUE(waitfor([] { return boxcount() == 2; }));
      // The search goes on under the boxes, and its progress curves are
      // redrawn and put on screen; so under the box left open.
      const int32_t before = generation();
      watchpaints(3);
      const QImage curves = picture(3);
      ASSERT_TRUE(waitfor([&] { return generation() > before + 3; })) << "the search stood still";
      EXPECT_TRUE(waitfor([&] { return picture(3) != curves; })) << "the progress curves stood still";
      EXPECT_TRUE(waitfor([] { return paints(3) > 0; })) << "the progress curves not painted";
      ASSERT_TRUE(answertop(refused, QMessageBox::Ok));
      ASSERT_TRUE(waitfor([] { return boxcount() == 1; }));
      watchpaints(3);
      const QImage under = picture(3);
      EXPECT_TRUE(waitfor([&] { return picture(3) != under; })) << "the progress curves stood still under one box";
      EXPECT_TRUE(waitfor([] { return paints(3) > 0; })) << "the progress curves not painted under one box";
      ASSERT_TRUE(answertop(refused, QMessageBox::Ok));
      ASSERT_TRUE(waitfor([] { return boxcount() == 0; }));
    }
    const int32_t after = generation();
    ASSERT_TRUE(waitfor([&] { return generation() > after; })) << "the search stood still after the boxes";
    click("GrEndButt");
    ASSERT_TRUE(waitfor([] { return answertop("End the optimization", QMessageBox::Yes); }));
  });
  ASSERT_FALSE(result.empty());
  failures = 0;
  checkresult(&example.l, result.c_str());
  EXPECT_EQ(failures, 0) << result;
}

// A line whose every operation is base or optional work makes the engine
// ask how to cost them in a user menu; its abort ends the run there,
// without a result and without a search.
TEST_F(ControlRoad, TheUserMenusAbortEndsTheRunWithoutAResult)
{
  const std::string marked = allbasework(line);
  // The abort's question is the test's own way out when the run goes on.
  writescript("menu | cancel | Base/Optional work handling\n"
              "warning | yes | Abort immediately and lose all data?\n");
  bool ended = false;
  const std::string result = runbridge(lib, marked, [&] {
    ASSERT_TRUE(waitfor([this] { return transcript().find("menu | cancel") != std::string::npos; }));
    ended = waitfor([] { return jlibmainreturned.load() || generation() >= 0; }) && jlibmainreturned.load();
    if (!ended) {
      ASSERT_TRUE(waitfor([] { return enabled("GrAbortButt"); }));
      click("GrAbortButt");
    }
  });
  EXPECT_TRUE(ended) << "the run went on after the abort";
  EXPECT_EQ(result, "");
}

// On a real X server, Shift held at the start: safe mode asked and taken.
// The run searches, and the layout file it leaves lets the next plain
// start show the main chart and windows 1 and 2.
TEST_F(ControlRoad, ASafeModeStartAndTheFileItLeaves)
{
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || std::string(platform) != "xcb")
    GTEST_SKIP() << "Shift is held on a real X server only";
  const OwnXServer server;
  if (!server.running())
    GTEST_SKIP() << "no X server of the test's own (Xvfb) to hold Shift on";
  if (runprogram({"xdotool", "keyup", "shift"}) != 0)
    GTEST_SKIP() << "no xdotool to hold Shift";
  const std::string file = layoutfolder("");
  writescript("warning | yes | Pressed shift key(s) detected.\\rStart up in safe mode?\n"
              "confirmation | yes | End the optimization and\\nreturn the results?\n");
  ASSERT_EQ(runprogram({"xdotool", "keydown", "shift"}), 0);
  std::string result = runbridge(lib, line, [&] {
    const bool asked = waitfor([this] { return transcript().find("safe mode") != std::string::npos; });
    runprogram({"xdotool", "keyup", "shift"});
    ASSERT_TRUE(asked);
    ASSERT_TRUE(waitfor([] { return generation() > 2; }));
    ASSERT_TRUE(waitfor([] { return enabled("GrEndButt"); }));
    EXPECT_TRUE(shown(0)) << "the main chart in safe mode";
    click("GrEndButt");
  });
  runprogram({"xdotool", "keyup", "shift"});
  EXPECT_FALSE(result.empty()) << transcript();
  ASSERT_NE(readall(file).find("[GrWinState]"), std::string::npos) << "no layout file";

  reload();
  writescript("confirmation | yes | End the optimization and\\nreturn the results?\n");
  result = runbridge(lib, line, [&] {
    ASSERT_TRUE(waitfor([] { return generation() > 2; }));
    ASSERT_TRUE(waitfor([] { return enabled("GrEndButt"); }));
    EXPECT_TRUE(shown(0)) << "the main chart";
    EXPECT_TRUE(shown(1) && shown(2)) << "windows 1 and 2";
    click("GrEndButt");
  });
  EXPECT_FALSE(result.empty()) << transcript();
}

} // namespace
