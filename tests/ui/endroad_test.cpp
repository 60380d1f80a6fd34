// "End" on the engine's control window pressed as a planner presses it on
// a busy machine, through the shipped library: at any moment of a run, its
// start-up, the building of the population, the search, with the
// "Optimization finished" panel shown and put away, after "Stop" and under
// "Freeze". Every press ends in a question: the results question, whose yes
// hands the line back, or, while no line has been balanced yet, whether to
// end without one, whose no lets the run go on. A close that cannot go
// ahead says why, and End can be pressed again. The boxes are the
// toolkit's own, answered by the test as it sees them; threads of the
// test's own keep the processors busy meanwhile.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/generatedline.h"
#include "tests/ui/controlprobe.h"
#include "tests/ui/roadtesting.h"
#include "tests/ui/windowprobe.h"

namespace {

using namespace std::chrono_literals;

const QString resultsquestion = "End the optimization";
const QString nolinequestion = "No line has been balanced yet.";

// Threads of the test's own that keep `count` processors busy while they
// live. They run at the lowest priority, the run thread's own (the run
// takes the lowest by default): the run shares the processors with them
// instead of waiting for what they leave over.
class BusyThreads {
public:
  explicit BusyThreads(unsigned count)
  {
    for (unsigned k = 0; k < count; ++k)
      threads_.emplace_back([this] {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        uint64_t x = 1;
        while (!stop_.load(std::memory_order_relaxed))
          x = x * 6364136223846793005u + 1442695040888963407u;
        sink_.fetch_add(x, std::memory_order_relaxed);
      });
  }
  ~BusyThreads()
  {
    stop_ = true;
    for (std::thread& thread : threads_)
      thread.join();
  }
  BusyThreads(const BusyThreads&) = delete;
  BusyThreads& operator=(const BusyThreads&) = delete;

private:
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> sink_{0};
  std::vector<std::thread> threads_;
};

// Presses End on the window thread when it is enabled (with `inbuild`,
// only while the engine has reported no generation yet: the population is
// still being built); answers whether it pressed. The press runs on
// without the test waiting for it.
bool pressend(bool inbuild = false)
{
  auto pressed = std::make_shared<std::promise<bool>>();
  if (!probeonwindowthread([pressed, inbuild] {
        QPushButton* end = controlbutton("GrEndButt");
        const bool press = end != nullptr && end->isEnabled() && (!inbuild || generation() < 0);
        pressed->set_value(press);
        if (press)
          end->click();
      }))
    return false;
  auto answer = pressed->get_future();
  return answer.wait_for(patience) == std::future_status::ready && answer.get();
}

// Whether the control window shows its panel `name`.
bool panelshown(const char* name)
{
  return onwindow<bool>([name] {
    QWidget* control = graphwindow(3);
    QWidget* panel = control != nullptr ? control->findChild<QWidget*>(name) : nullptr;
    return panel != nullptr && panel->isVisible();
  });
}

// The texts of the labels of the control window's panel `name`.
std::string paneltext(const char* name)
{
  return onwindow<std::string>([name] {
    std::string text;
    QWidget* control = graphwindow(3);
    QWidget* panel = control != nullptr ? control->findChild<QWidget*>(name) : nullptr;
    if (panel != nullptr)
      for (QLabel* label : panel->findChildren<QLabel*>())
        text += label->text().toStdString() + "\n";
    return text;
  });
}

// What a press of End brought up: the text of the box on top; else how the
// run ended, the refusal the control window shows, or that nothing came.
std::string whatcameup()
{
  std::string seen;
  const bool came = waitfor(
      [&] {
        seen = topboxtext();
        if (seen.empty() && jlibmainreturned.load())
          seen = "the run ended without a question";
        if (seen.empty() && panelshown("NotEndedPanel"))
          seen = "refused: " + paneltext("NotEndedPanel");
        return !seen.empty();
      },
      30s);
  return came ? seen : "nothing within 30 s";
}

bool asks(const std::string& asked, const QString& question)
{
  return QString::fromStdString(asked).startsWith(question);
}

// The test's own way out of a run it could not end as planned: the box on
// top answered yes (or Ok), Abort pressed, until jlibmain has returned.
void endanyway()
{
  waitfor([] {
    if (jlibmainreturned.load())
      return true;
    onwindow<bool>([] {
      const std::vector<QMessageBox*> boxes = openboxes();
      if (!boxes.empty())
        if (QAbstractButton* answer = boxes.back()->button(QMessageBox::Yes) ? boxes.back()->button(QMessageBox::Yes)
                                                                             : boxes.back()->button(QMessageBox::Ok))
          answer->click();
      return true;
    });
    click("GrAbortButt");
    std::this_thread::sleep_for(200ms);
    return jlibmainreturned.load();
  });
}

// After the last question of a run answered yes: the run ends, with no
// question more.
bool endswithoutmore()
{
  const std::string after = whatcameup();
  EXPECT_TRUE(jlibmainreturned.load()) << "after the yes: " << after;
  return jlibmainreturned.load();
}

class EndRoad : public testing::Test {
protected:
  void SetUp() override
  {
    if (const std::string missing = choosedisplay(); !missing.empty())
      GTEST_SKIP() << missing;
    // The toolkit's own boxes, which the test answers.
    unsetenv("KV_PROMPT_SCRIPT");
    unsetenv("KV_PROMPT_TRANSCRIPT");
    ASSERT_TRUE(loadwatched(lib));
  }
  void TearDown() override
  {
    if (!IsSkipped())
      lib.unload();
  }
  void reload() { ASSERT_TRUE(reloadwatched(lib)); }

  Libraries lib;
  const std::string line = readall(KV_SOURCE_DIR "/examples/mixedline.tsv");
  const ExampleLine example = readexample(line);
};

// On a line of real size the population takes a while to build. End
// pressed then asks whether to end without a line: yes ends the run with
// no result; no lets the building go on and the search after it, and End
// then asks the results question and hands the line back.
TEST_F(EndRoad, EndDuringTheBuildAsksBeforeEndingWithoutALine)
{
  const BusyThreads load(2);
  // 1000 operations and a population of 128: a build of a second or two.
  const std::string big = generatedline(1000, 160);
  for (const bool goon : {false, true}) {
    SCOPED_TRACE(goon ? "answered no" : "answered yes");
    const std::string result = runbridge(lib, big, [&] {
      bool inbuild = false;
      ASSERT_TRUE(waitfor([&] { return (inbuild = pressend(true)) || generation() >= 0 || jlibmainreturned.load(); }));
      ASSERT_TRUE(inbuild) << "the population was built before End came on";
      const std::string asked = whatcameup();
      if (!asks(asked, nolinequestion)) {
        ADD_FAILURE() << asked;
        return endanyway();
      }
      if (!goon) {
        EXPECT_TRUE(answertop(nolinequestion, QMessageBox::Yes));
        if (!endswithoutmore())
          endanyway();
        return;
      }
      EXPECT_TRUE(answertop(nolinequestion, QMessageBox::No));
      // The building goes on; the search takes over from its end.
      EXPECT_TRUE(waitfor([] { return generation() >= 0; })) << "the run did not go on";
      ASSERT_TRUE(waitfor([] { return pressend(); }));
      const std::string then = whatcameup();
      EXPECT_TRUE(asks(then, resultsquestion)) << then;
      if (!answertop(resultsquestion, QMessageBox::Yes) || !endswithoutmore())
        endanyway();
    }, {"-p128"});
    if (goon) {
      ASSERT_FALSE(result.empty());
      checkplacement(big, result);
    } else {
      EXPECT_EQ(result, "");
    }
    reload();
  }
}

// The moments at which a round presses End; `continued`: the line loaded
// without a search, whose "Continue" starts the first one.
enum class Moment { startup, build, search, finishedshown, finishedaway, stopped, frozen, continued };
constexpr int moments = 8;
const char* const momentnames[moments] = {"start-up",
                                          "the build",
                                          "the search",
                                          "with the finished panel shown",
                                          "with the finished panel put away",
                                          "stopped",
                                          "frozen",
                                          "the start of the first search by Continue"};

// Rounds of each moment: under the thread sanitizer a round takes some
// five times as long.
#if defined(__SANITIZE_THREAD__)
constexpr int roundsofeach = 1;
#else
constexpr int roundsofeach = 3;
#endif

// Presses End, from `from` on, every few milliseconds until a press finds
// it enabled; false when none did within the bound.
bool pressendsoon(std::mt19937& random, std::chrono::milliseconds from)
{
  std::this_thread::sleep_for(from);
  return waitfor(
      [&] {
        if (pressend())
          return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 30));
        return false;
      },
      60s);
}

// After a press of End: answers the question it brought up, the one about
// the missing line `noes` times no first (the run goes on, and End is
// pressed again a moment later). Answers whether a result is to come back;
// nothing, with the failure added, when no question came or another one
// followed the yes.
std::optional<bool> answerend(std::mt19937& random, int noes)
{
  for (;;) {
    const std::string asked = whatcameup();
    if (asks(asked, resultsquestion)) {
      EXPECT_TRUE(answertop(resultsquestion, QMessageBox::Yes));
      return endswithoutmore() ? std::optional<bool>(true) : std::nullopt;
    }
    if (!asks(asked, nolinequestion)) {
      ADD_FAILURE() << asked;
      return std::nullopt;
    }
    if (noes-- == 0) {
      EXPECT_TRUE(answertop(nolinequestion, QMessageBox::Yes));
      return endswithoutmore() ? std::optional<bool>(false) : std::nullopt;
    }
    EXPECT_TRUE(answertop(nolinequestion, QMessageBox::No));
    if (!pressendsoon(random, std::chrono::milliseconds(random() % 200))) {
      ADD_FAILURE() << "End did not come back after the no";
      return std::nullopt;
    }
  }
}

// Once End can be pressed, a while into the run: presses `button`. False
// when End never came on.
bool clickintosearch(const char* button, std::chrono::milliseconds pause)
{
  if (!waitfor([] { return enabled("GrEndButt"); }))
    return false;
  std::this_thread::sleep_for(pause * 2);
  click(button);
  return true;
}

// Rounds of a whole run each, on the example line, under load: End pressed
// at a moment drawn from a seeded sequence (the seed in the trace; another
// one in KV_END_SEED), with or without worker threads. Every round ends
// with the results question answered and the line handed back, or with
// the question whether to end without a line; never with nothing.
TEST_F(EndRoad, EndAtRandomMomentsUnderLoadAlwaysAsks)
{
  const BusyThreads load(2);
  const char* given = std::getenv("KV_END_SEED");
  const uint32_t seed = given != nullptr ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10)) : 20240611u;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  for (int round = 0; round < roundsofeach * moments; ++round) {
    const auto moment = static_cast<Moment>(round % moments);
    const int noes = static_cast<int>(random() % 2);
    // A short maximum age: the finished panel comes soon. A second "-r"
    // switches the start on load off again.
    std::vector<const char*> options = {"-a20"};
    const bool workers = random() % 2 == 0;
    if (workers)
      options.push_back("-t21");
    if (moment == Moment::continued)
      options.push_back("-r");
    SCOPED_TRACE("round " + std::to_string(round) + ": " + momentnames[static_cast<int>(moment)] +
                 (workers ? ", with workers" : ""));
    std::optional<bool> handsback;
    const std::string result = runbridge(
        lib, line,
        [&] {
          const std::chrono::milliseconds pause(random() % 150);
          bool pressed = false;
          switch (moment) {
          case Moment::startup:
            pressed = pressendsoon(random, 0ms);
            break;
          case Moment::build:
            pressed = waitfor([] { return enabled("GrEndButt"); }) && pressendsoon(random, pause / 4);
            break;
          case Moment::search: {
            const int32_t past = static_cast<int32_t>(random() % 40);
            pressed = waitfor([&] { return generation() > past; }) && pressendsoon(random, pause);
            break;
          }
          case Moment::finishedshown:
          case Moment::finishedaway:
            if (!waitfor([] { return panelshown("GAEndPanel"); }))
              break;
            if (moment == Moment::finishedaway) {
              click("GAEndOkButt");
              if (!waitfor([] { return !panelshown("GAEndPanel"); }))
                break;
            }
            pressed = pressendsoon(random, pause);
            break;
          case Moment::stopped:
            if (!clickintosearch("GrStopButt", pause))
              break;
            pressed = waitfor([] { return caption("GrPauseButt") == "Freeze" && !enabled("GrPauseButt"); }) &&
                      pressendsoon(random, pause);
            break;
          case Moment::frozen:
            if (!clickintosearch("GrPauseButt", pause))
              break;
            if (!waitfor([] { return caption("GrPauseButt") == "Unfreeze"; }))
              break;
            // Held, End is off: a press does nothing until the run goes on.
            EXPECT_FALSE(pressend());
            std::this_thread::sleep_for(pause);
            click("GrPauseButt");
            pressed = waitfor([] { return caption("GrPauseButt") == "Freeze"; }) && pressendsoon(random, pause);
            break;
          case Moment::continued:
            if (!waitfor([] { return buttonshown("GrRestartButt") && enabled("GrRestartButt"); }))
              break;
            click("GrRestartButt");
            pressed = pressendsoon(random, pause / 8);
            break;
          }
          if (!pressed) {
            ADD_FAILURE() << "End could not be pressed";
            return endanyway();
          }
          handsback = answerend(random, noes);
          if (!handsback)
            endanyway();
        },
        options);
    if (handsback == true) {
      ASSERT_FALSE(result.empty());
      failures = 0;
      checkresult(&example.l, result.c_str());
      EXPECT_EQ(failures, 0) << result;
    } else if (handsback == false) {
      EXPECT_EQ(result, "");
    }
    reload();
  }
}

// Window thread: the title of the modal window on top, "" when none.
std::string modaltitle()
{
  QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr ? modal->windowTitle().toStdString() : std::string();
}

// Window thread: chooses the first item of the user menu on top.
bool choosefirstitem()
{
  QWidget* modal = QApplication::activeModalWidget();
  QListWidget* list = modal != nullptr ? modal->findChild<QListWidget*>() : nullptr;
  if (list == nullptr)
    return false;
  list->setCurrentRow(0);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(list, &enter);
  return true;
}

// A close refused says why, on the control window (its panel "Not ended")
// and on the text log, and leaves End to be pressed again; the run goes on.
// End (which stops the search first, and lets it go on after the refusal)
// and Abort pressed while the box of a file dropped during the search
// waits for its answer; Abort pressed while the engine's user menu, in a
// call the run thread waits for, is open. Once that is answered, End ends
// the run with the line.
TEST_F(EndRoad, ARefusedCloseSaysWhyAndEndCanBePressedAgain)
{
  struct Case {
    const char* button;
    bool menu;      // the engine's user menu is open, else a box
    const char* said; // what the refusal names
  };
  const Case cases[] = {{"GrEndButt", false, "\"The algorithm is currently running.\" is open"},
                        {"GrAbortButt", false, "\"The algorithm is currently running.\" is open"},
                        {"GrAbortButt", true, "the engine's \"Base/Optional work handling\" is open"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.menu ? " with the user menu open" : " with a box open"));
    const std::string result = runbridge(lib, c.menu ? allbasework(line) : line, [&] {
      if (c.menu) {
        ASSERT_TRUE(waitfor([] { return onwindow<std::string>(modaltitle) == "Base/Optional work handling"; }));
        ASSERT_TRUE(waitfor([] { return enabled("GrAbortButt"); }));
      } else {
        ASSERT_TRUE(waitfor([] { return generation() > 2 && enabled("GrEndButt"); }));
        dropfile(KV_SOURCE_DIR "/examples/mixedline.tsv");
        ASSERT_TRUE(waitfor([] { return boxcount() == 1; }));
      }
      click(c.button);
      const bool said = waitfor([] { return panelshown("NotEndedPanel"); }, 30s);
      EXPECT_TRUE(said) << "the refused close said nothing";
      if (said) {
        const std::string panel = paneltext("NotEndedPanel");
        EXPECT_TRUE(QString::fromStdString(panel).contains(c.said, Qt::CaseInsensitive)) << panel;
        EXPECT_NE(logtext().find(std::string("Not closed: ") + c.said), std::string::npos) << logtext();
        // What the planner sees, kept for a look.
        onwindow<bool>([&c] {
          return graphwindow(3)->grab().save(
              QString::fromStdString(roadfile(std::string("endroad-") + c.button + (c.menu ? "-menu" : ""), ".png")));
        });
      }
      if (c.menu) {
        EXPECT_TRUE(onwindow<bool>(choosefirstitem));
      } else {
        EXPECT_TRUE(waitfor([] { return enabled("GrEndButt"); }, 30s)) << "End stayed off";
        const int32_t before = generation();
        EXPECT_TRUE(waitfor([&] { return generation() > before; }, 30s)) << "the search did not go on";
        EXPECT_TRUE(answertop("The algorithm is currently running.", QMessageBox::Ok));
        EXPECT_TRUE(waitfor(nomodalloop));
      }
      if (!waitfor([] { return generation() >= 0 && pressend(); }, 60s)) {
        ADD_FAILURE() << "End could not be pressed again";
        return endanyway();
      }
      const std::string asked = whatcameup();
      EXPECT_TRUE(asks(asked, resultsquestion)) << asked;
      EXPECT_FALSE(panelshown("NotEndedPanel")) << "the refusal outlived the next End";
      if (!answertop(resultsquestion, QMessageBox::Yes) || !endswithoutmore())
        endanyway();
    });
    EXPECT_FALSE(result.empty());
    reload();
  }
}

} // namespace
