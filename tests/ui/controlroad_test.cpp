// The road of the Java front end through the shipped library, steered from
// the engine's control window as a planner steers it: the window appears
// with the run, "End" comes on once the population is being built, the
// progress curves and the line's chart are drawn while the search runs,
// and "End", "Freeze" and "Abort" do what their captions say. What the
// windows show is checked against the line and the result as this test
// reads them.
#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "tests/ui/roadtesting.h"
#include "tests/ui/windowprobe.h"

namespace {

// Runs `work` on the library's window thread and answers its result; a
// default value when there is no window thread.
template <class T>
T onwindow(const std::function<T()>& work)
{
  auto answer = std::make_shared<std::promise<T>>();
  if (!onwindowthread([answer, work] { answer->set_value(work()); }))
    return T{};
  auto future = answer->get_future();
  return future.wait_for(patience) == std::future_status::ready ? future.get() : T{};
}

// Window thread: the graph window of number n; null while there is none.
QWidget* graphwindow(int n)
{
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QString("GrWin%1").arg(n))
      return widget;
  return nullptr;
}

// Window thread: a button of the control window (window 3).
QPushButton* controlbutton(const char* name)
{
  QWidget* control = graphwindow(3);
  return control != nullptr ? control->findChild<QPushButton*>(name) : nullptr;
}

bool enabled(const char* name)
{
  return onwindow<bool>([name] {
    QPushButton* button = controlbutton(name);
    return button != nullptr && button->isEnabled();
  });
}

std::string caption(const char* name)
{
  return onwindow<std::string>([name] {
    QPushButton* button = controlbutton(name);
    return button != nullptr ? button->text().toStdString() : std::string();
  });
}

// Clicks a button of the control window on the window thread, without
// waiting: the click may end the run of the library.
void click(const char* name)
{
  onwindowthread([name] {
    if (QPushButton* button = controlbutton(name))
      button->click();
  });
}

// What the client area of graph window n shows.
QImage picture(int n)
{
  return onwindow<QImage>([n] {
    QWidget* window = graphwindow(n);
    QWidget* canvas = window != nullptr ? window->findChild<QWidget*>("GrImage") : nullptr;
    return canvas != nullptr ? canvas->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
  });
}

QRgb rgb(uint32_t colorref) { return qRgb(colorref & 0xFF, colorref >> 8 & 0xFF, colorref >> 16 & 0xFF); }

// The last generation the engine's generation callback reported, on the
// run thread. Until it reports one the test reaches nothing of the
// library: the callback orders the making of the windows before the
// test's first look at them.
std::atomic<int32_t> reported{-1};
void ongeneration(uint8_t, int32_t generation, int32_t) { reported.store(generation, std::memory_order_release); }

int32_t generation() { return reported.load(std::memory_order_acquire); }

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
    ASSERT_TRUE(lib.load());
    // The callback slot is one the user interface leaves to the engine.
    reported = -1;
    lib.setcallbackfunc(ongeneration);
  }
  void TearDown() override
  {
    if (IsSkipped())
      return;
    const std::string said = readall(script_ + ".transcript");
    EXPECT_EQ(said.find("unexpected"), std::string::npos) << said;
    lib.unload();
  }

  void writescript(const std::string& text) { std::ofstream(script_ + ".script") << text; }
  std::string transcript() const { return readall(script_ + ".transcript"); }

  Libraries lib;
  const std::string line = readall(KV_SOURCE_DIR "/examples/mixedline.tsv");
  const ExampleLine example = readexample(line);
  std::string script_;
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
// place (the file's positions scaled into the window).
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
    const int y = static_cast<int>((std::stof(row.at(2)) - miny) * 563.0f / (maxy - miny) + 25.0f);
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

// Window thread: the message boxes on screen, the last opened last.
std::vector<QMessageBox*> openboxes()
{
  std::vector<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
      boxes.push_back(box);
  if (auto* top = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
    std::erase(boxes, top);
    boxes.push_back(top);
  }
  return boxes;
}

size_t boxcount() { return onwindow<size_t>([] { return openboxes().size(); }); }

// Answers the box on top with its button `which` when its text holds
// `text`; false when there is no such box.
bool answertop(const QString& text, QMessageBox::StandardButton which)
{
  return onwindow<bool>([text, which] {
    const std::vector<QMessageBox*> boxes = openboxes();
    if (boxes.empty() || !boxes.back()->text().contains(text) || boxes.back()->button(which) == nullptr)
      return false;
    boxes.back()->button(which)->click();
    return true;
  });
}

// Drops a file on the main window, without waiting: during a run the drop
// is refused with a box that waits for its answer.
void dropfile(const std::string& path)
{
  onwindowthread([path] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* main = qobject_cast<QMainWindow*>(widget)) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window: the toolkit hands a drop on only while
        // a drag of its own is under way.
        static_cast<QObject*>(main)->event(&drop);
      }
  });
}

// Boxes left open while the search goes on, with the toolkit's own boxes
// (no script answers them): a file dropped during the run is refused with a
// box, a second drop while it is open stacks a second box on it. While they
// wait for their answers the search's callbacks keep coming through their
// loops: the generations go on, the progress curves are redrawn and the
// graph windows are resized and repainted meanwhile. Round after round the
// boxes are answered; then End, answered in its own box, hands the line
// back. A read of freed memory, or a painting after a window's surface has
// gone, ends the test under the address sanitizer.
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
      // The search goes on under the boxes, and its charts with it.
      const int32_t before = generation();
      const QImage curves = picture(3);
      ASSERT_TRUE(waitfor([&] { return generation() > before + 3; })) << "the search stood still";
      EXPECT_TRUE(waitfor([&] { return picture(3) != curves; })) << "the progress curves stood still";
      onwindowthread([round] {
        for (int n : {0, 2, 3})
          if (QWidget* window = graphwindow(n))
            window->resize(window->size() + QSize(round % 2 == 0 ? 40 : -40, 30));
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      ASSERT_TRUE(answertop(refused, QMessageBox::Ok));
      ASSERT_TRUE(waitfor([] { return boxcount() == 1; }));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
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

} // namespace
