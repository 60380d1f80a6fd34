// Where the windows of the road through the shipped library come up, on
// screens of the sizes planners have: at a first start apart from one
// another (their frames, title bars counted) and wholly on the screen, on
// a laptop's screen too, the control window's buttons in sight on a
// screen too small to hold every window apart, and in sight too where a
// saved place puts a chart over them; a window closed during the run
// comes back where it was; a line loaded without a search says so.
//
// On Qt's offscreen platform the screen's size comes from a configuration
// file of tests/fixtures/screens; on the xcb platform from an X server of
// the test's own of that size (Xvfb, without a window manager: a frame is
// then the window itself). Whether a button is in sight: on the X server,
// the window under its centre; offscreen, which keeps no stacking order,
// no other window over it or the control window in front (the active one).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/ui/roadtesting.h"
#include "tests/ui/ownxserver.h"
#include "tests/ui/windowprobe.h"

// The leak checker of the sanitizer build: the toolkit, unloaded with the
// library after every run, leaves behind what the font configuration read
// of a configuration folder that exists (the layout files' folder here).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}

namespace {

constexpr int controlnumber = 3;

QPushButton* controlbutton(const char* name)
{
  QWidget* control = graphwindow(controlnumber);
  return control != nullptr ? control->findChild<QPushButton*>(name) : nullptr;
}

bool buttonshown(const char* name)
{
  return onwindow<bool>([name] {
    QPushButton* button = controlbutton(name);
    return button != nullptr && button->isVisible() && button->isEnabled();
  });
}

void click(const char* name)
{
  probeonwindowthread([name] {
    if (QPushButton* button = controlbutton(name))
      button->click();
  });
}

bool shown(int n)
{
  return onwindow<bool>([n] {
    QWidget* window = graphwindow(n);
    return window != nullptr && window->isVisible();
  });
}

bool onxcb()
{
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return platform != nullptr && std::string(platform) == "xcb";
}

// Polls `done` every 20 ms for at most ten seconds, the time a window
// takes to come up on a loaded machine and more.
bool settles(const std::function<bool()>& done)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// What the screen shows of the graph windows 0 to 3.
struct Scene {
  QRect screen;
  std::array<bool, 4> shown{};
  std::array<QRect, 4> frame;
  std::array<QSize, 4> client;
  std::vector<std::string> hidden; // the control window's buttons out of sight
};

// Window thread: the scene now.
Scene look()
{
  Scene scene;
  scene.screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (int n = 0; n < 4; ++n)
    if (QWidget* window = graphwindow(n); window != nullptr && window->isVisible()) {
      scene.shown[static_cast<size_t>(n)] = true;
      scene.frame[static_cast<size_t>(n)] = window->frameGeometry();
      scene.client[static_cast<size_t>(n)] = window->size();
    }
  QWidget* control = graphwindow(controlnumber);
  for (const char* name : {"GrPauseButt", "GrStopButt", "GrRestartButt", "GrEndButt", "GrAbortButt"}) {
    QPushButton* button = controlbutton(name);
    if (button == nullptr || !button->isVisible())
      continue;
    const QPoint centre = button->mapToGlobal(button->rect().center());
    bool insight = false;
    if (onxcb()) {
      const QWidget* under = QApplication::widgetAt(centre);
      insight = under != nullptr && (under == button || button->isAncestorOf(under));
    } else {
      insight = QApplication::activeWindow() == control;
      if (!insight) {
        insight = true;
        for (int n = 0; n < 4; ++n)
          if (QWidget* other = graphwindow(n); other != nullptr && other != control && other->isVisible() &&
                                               other->frameGeometry().contains(centre))
            insight = false;
      }
    }
    if (!insight)
      scene.hidden.push_back(name);
  }
  return scene;
}

std::string describe(const Scene& scene)
{
  std::string text = "screen " + std::to_string(scene.screen.width()) + "x" + std::to_string(scene.screen.height());
  for (int n = 0; n < 4; ++n) {
    const QRect& f = scene.frame[static_cast<size_t>(n)];
    text += "; window " + std::to_string(n) +
            (scene.shown[static_cast<size_t>(n)]
                 ? " at " + std::to_string(f.x()) + "," + std::to_string(f.y()) + " " + std::to_string(f.width()) +
                       "x" + std::to_string(f.height())
                 : " hidden");
  }
  for (const std::string& name : scene.hidden)
    text += "; " + name + " out of sight";
  return text;
}

std::atomic<int32_t> reported{-1};
void ongeneration(uint8_t, int32_t generation, int32_t) { reported.store(generation, std::memory_order_release); }
int32_t generation() { return reported.load(std::memory_order_acquire); }

class WindowPlaces : public testing::Test {
protected:
  void SetUp() override
  {
    if (const std::string missing = choosedisplay(); !missing.empty())
      GTEST_SKIP() << missing;
    // A case of a table names its row after a slash.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    script_ = roadfile("windowplaces-" + name, "");
    std::remove((script_ + ".transcript").c_str());
    setenv("KV_PROMPT_SCRIPT", (script_ + ".script").c_str(), 1);
    setenv("KV_PROMPT_TRANSCRIPT", (script_ + ".transcript").c_str(), 1);
    std::ofstream(script_ + ".script") << "confirmation | yes | End the optimization and\\nreturn the results?\n";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    config_ = config != nullptr ? std::optional<std::string>(config) : std::nullopt;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    platform_ = platform != nullptr ? platform : "";
    ASSERT_TRUE(lib.load());
    reported = -1;
    lib.setcallbackfunc(ongeneration);
  }
  void TearDown() override
  {
    if (lib.ui == nullptr)
      return;
    if (config_)
      setenv("XDG_CONFIG_HOME", config_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    setenv("QT_QPA_PLATFORM", platform_.c_str(), 1);
    const std::string said = readall(script_ + ".transcript");
    EXPECT_EQ(said.find("unexpected"), std::string::npos) << said;
    lib.unload();
  }

  // The screen the run's windows show on: one of `size` ("1280x1024").
  // False, with the test skipped, when there can be none.
  bool screenof(const std::string& size)
  {
    if (!onxcb()) {
      setenv("QT_QPA_PLATFORM",
             ("offscreen:configfile=" KV_SOURCE_DIR "/tests/fixtures/screens/one" + size + ".json").c_str(), 1);
      return true;
    }
    server_.emplace(size);
    return server_->running();
  }

  // The layout file of the run: `ini`, or none for an empty text.
  void layoutfile(const std::string& ini)
  {
    const std::string home = script_ + ".config";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home + "/Kestrava");
    if (!ini.empty())
      std::ofstream(home + "/Kestrava/KValgo.ini", std::ios::binary) << ini;
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  }

  // Waits for the search with its four windows.
  static void searching()
  {
    ASSERT_TRUE(waitfor([] { return generation() > 2; }));
    ASSERT_TRUE(waitfor([] { return buttonshown("GrEndButt"); }));
    ASSERT_TRUE(waitfor([] { return shown(0) && shown(1) && shown(2) && shown(controlnumber); }));
  }

  Libraries lib;
  const std::string line = readall(KV_SOURCE_DIR "/examples/mixedline.tsv");
  std::string script_;
  std::optional<std::string> config_;
  std::string platform_;
  std::optional<OwnXServer> server_;
};

bool apart(const Scene& scene)
{
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i + 1; j < 4; ++j)
      if (!scene.shown[i] || !scene.shown[j] || scene.frame[i].intersects(scene.frame[j]))
        return false;
  return true;
}

// On a screen of 1280 x 1024 no window's frame lies over another's, and
// every one lies wholly on the screen.
TEST_F(WindowPlaces, AFirstStartOnALargeScreenLaysTheWindowsApart)
{
  if (!screenof("1280x1024"))
    GTEST_SKIP() << "no X server of the test's own (Xvfb)";
  layoutfile("");
  Scene scene;
  const std::string result = runbridge(lib, line, [&] {
    searching();
    settles([&] { return apart(scene = onwindow<Scene>(look)); });
    click("GrEndButt");
  });
  // The windows' places take nothing from the result.
  failures = 0;
  const ExampleLine example = readexample(line);
  checkresult(&example.l, result.c_str());
  EXPECT_EQ(failures, 0) << result;
  EXPECT_TRUE(apart(scene)) << describe(scene);
  EXPECT_TRUE(scene.hidden.empty()) << describe(scene);
  for (size_t n = 0; n < 4; ++n)
    EXPECT_TRUE(scene.screen.contains(scene.frame[n])) << "window " << n << ": " << describe(scene);
}

// On a laptop's screen the windows come up wholly inside the screen's
// available area, the station details and the precedence graph lower than
// they open (600 pixels), and the control window with its buttons in
// sight; on 1024 x 768, too small for the four windows apart, it takes the
// bottom right corner, in front.
class WindowPlacesOnLaptops : public WindowPlaces, public testing::WithParamInterface<std::string> {};

TEST_P(WindowPlacesOnLaptops, AFirstStartKeepsEveryWindowOnTheScreen)
{
  if (!screenof(GetParam()))
    GTEST_SKIP() << "no X server of the test's own (Xvfb)";
  layoutfile("");
  Scene scene;
  const std::string result = runbridge(lib, line, [&] {
    searching();
    settles([&] {
      const Scene before = scene;
      scene = onwindow<Scene>(look);
      return scene.hidden.empty() && scene.frame == before.frame;
    });
    click("GrEndButt");
  });
  EXPECT_FALSE(result.empty());
  EXPECT_TRUE(scene.hidden.empty()) << describe(scene);
  for (size_t n = 0; n < 4; ++n)
    EXPECT_TRUE(scene.screen.contains(scene.frame[n])) << "window " << n << ": " << describe(scene);
  for (size_t n = 1; n < 3; ++n)
    EXPECT_LT(scene.client[n].height(), 600) << "window " << n << ": " << describe(scene);
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowPlacesOnLaptops, testing::Values("1366x768", "1024x768"),
                         [](const testing::TestParamInfo<std::string>& info) { return "Of" + info.param; });

// The layout file a start in safe mode leaves puts the main chart at the
// screen's top left, over the control window's button bar: the control
// window comes to the front.
TEST_F(WindowPlaces, ASavedPlaceOverTheButtonsBringsTheControlWindowForward)
{
  if (!screenof("1280x1024"))
    GTEST_SKIP() << "no X server of the test's own (Xvfb)";
  layoutfile(readall(KV_SOURCE_DIR "/tests/fixtures/layout/KValgo-after-safe-mode.ini"));
  Scene scene;
  const std::string result = runbridge(lib, line, [&] {
    ASSERT_TRUE(waitfor([] { return generation() > 2; }));
    ASSERT_TRUE(waitfor([] { return buttonshown("GrEndButt") && shown(0); }));
    settles([&] {
      scene = onwindow<Scene>(look);
      return scene.hidden.empty();
    });
    click("GrEndButt");
  });
  EXPECT_FALSE(result.empty());
  ASSERT_TRUE(scene.shown[0] && scene.shown[controlnumber]) << describe(scene);
  EXPECT_TRUE(scene.frame[0].intersects(scene.frame[controlnumber])) << "the saved places overlap: " << describe(scene);
  EXPECT_TRUE(scene.hidden.empty()) << describe(scene);
}

// The station details, closed during the run as by their close box and
// shown again from the control window's popup, come back where they were.
TEST_F(WindowPlaces, TheStationDetailsComeBackWhereTheyWere)
{
  if (!screenof("1280x1024"))
    GTEST_SKIP() << "no X server of the test's own (Xvfb)";
  layoutfile("");
  QRect before, after;
  const std::string result = runbridge(lib, line, [&] {
    searching();
    // The place the window has once it has come up.
    QRect last;
    settles([&] {
      const QRect now = onwindow<QRect>([] { return graphwindow(1)->frameGeometry(); });
      const bool still = now == last;
      last = now;
      return still;
    });
    before = last;
    onwindow<bool>([] { return graphwindow(1)->windowHandle()->close(); });
    ASSERT_TRUE(waitfor([] { return !shown(1); }));
    onwindow<bool>([] {
      for (QAction* action : graphwindow(controlnumber)->findChild<QMenu*>("GrPopupMenu")->actions())
        if (action->objectName() == "SecWin1Front")
          action->trigger();
      return true;
    });
    ASSERT_TRUE(waitfor([] { return shown(1); }));
    settles([&] { return (after = onwindow<QRect>([] { return graphwindow(1)->frameGeometry(); })) == before; });
    click("GrEndButt");
  });
  EXPECT_FALSE(result.empty());
  EXPECT_EQ(after, before);
}

// Without "-r" (the second one switches Start on Load off again) no search
// starts: the control window says that the line is loaded and that
// "Continue" starts the search, until it does.
TEST_F(WindowPlaces, ALineLoadedWithoutASearchIsSaidToBeLoaded)
{
  layoutfile("");
  auto panel = [] {
    return onwindow<std::string>([] {
      QWidget* control = graphwindow(controlnumber);
      QFrame* note = control != nullptr ? control->findChild<QFrame*>("LoadedPanel") : nullptr;
      std::string text;
      if (note != nullptr && note->isVisible())
        for (const QLabel* label : note->findChildren<QLabel*>())
          text += label->text().toStdString() + "\n";
      return text;
    });
  };
  std::string said, afterwards;
  const std::string result = runbridge(
      lib, line,
      [&] {
        ASSERT_TRUE(waitfor([] { return buttonshown("GrRestartButt"); })) << "no Continue";
        // The note comes with the load's final state, just after "Continue".
        settles([&] { return !(said = panel()).empty(); });
        click("GrRestartButt");
        ASSERT_TRUE(waitfor([] { return generation() > 2; }));
        afterwards = panel();
        ASSERT_TRUE(waitfor([] { return buttonshown("GrEndButt"); }));
        click("GrEndButt");
      },
      {"-r"});
  EXPECT_FALSE(result.empty());
  EXPECT_NE(said.find("The line is loaded."), std::string::npos) << said;
  EXPECT_NE(said.find("\"Continue\" starts the search"), std::string::npos) << said;
  EXPECT_EQ(afterwards, "") << "the note stays during the search";
}

} // namespace
