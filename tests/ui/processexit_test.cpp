// The process's end at any moment of a run of the shipped user-interface
// library: the host calls exit on a thread of its own (as the Java virtual
// machine's System.exit does) while the user interface starts, while its
// search runs, from the engine's generation callback on the run thread,
// while the engine's question at the close waits for its answer, and while
// a close during the run asks whether to abort. Each case runs in a child
// process of its own, watched with a bound: the process ends with the
// host's code, says nothing on its error stream that a sanitizer (its leak
// check at the exit too) or the library's exit handler writes, and does not
// hang.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/ui/exitchild.h"

namespace {

using std::chrono::milliseconds;

// The bridge's road through the shipped library: the libraries loaded by
// their paths.
void startbridge(Libraries& lib, const char* workers = "-t0")
{
  ::startbridge(
      [&lib] {
        if (!lib.load())
          std::_Exit(2);
        return static_cast<const Bridge&>(lib);
      },
      workers);
}

// The start-up's read of the layout file, which comes right before the
// engine's start-up: a layout file of the test's own, in a configuration
// folder of its own, watched for its opening.
int layoutwatch = -1;

bool watchlayout()
{
  static char folder[] = "/tmp/kvexitXXXXXX";
  if (mkdtemp(folder) == nullptr)
    return false;
  setenv("XDG_CONFIG_HOME", folder, 1);
  const std::string kestrava = std::string(folder) + "/Kestrava";
  const std::string layout = kestrava + "/KValgo.ini";
  mkdir(kestrava.c_str(), 0700);
  std::ofstream(layout, std::ios::binary) << readall(KV_SOURCE_DIR "/tests/fixtures/layout/KValgo.ini");
  layoutwatch = inotify_init1(IN_CLOEXEC);
  return layoutwatch >= 0 && inotify_add_watch(layoutwatch, layout.c_str(), IN_OPEN) >= 0;
}

// Whether the start-up has opened the layout file within the patience.
bool waitlayoutread()
{
  pollfd ready{layoutwatch, POLLIN, 0};
  return poll(&ready, 1, static_cast<int>(std::chrono::duration_cast<milliseconds>(patience).count())) == 1;
}

// The time from the start-up's read of the layout file to the search's
// first generation, in a child of its own (which then ends the process with
// the search running).
milliseconds startuptime()
{
  int fds[2];
  if (pipe(fds) != 0)
    return milliseconds(0);
  const ending e = inchild([&] {
    close(fds[0]);
    Libraries lib;
    if (!watchlayout())
      std::_Exit(gaveup);
    startbridge(lib);
    if (!waitlayoutread())
      std::_Exit(gaveup);
    const auto start = std::chrono::steady_clock::now();
    if (!waitfor([] { return generationseen.load() >= 0; }))
      std::_Exit(gaveup);
    const long long took =
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (write(fds[1], &took, sizeof took) != sizeof took)
      std::_Exit(gaveup);
    std::exit(exitcode);
  });
  close(fds[1]);
  long long took = 0;
  if (read(fds[0], &took, sizeof took) != sizeof took)
    took = 0;
  close(fds[0]);
  expectclean(e);
  return milliseconds(took);
}


// An exit from a host thread at moments spread over the start-up from the
// read of the layout file on: while the engine starts and sizes its chart
// windows, while the options of the second pass start the run thread, as
// the message loop begins, while the run thread loads the line, and once
// the search runs. The moments are shares of that stretch as this machine
// takes it. (An exit while the toolkit's application and the forms are
// being made is not covered: processexit.h.)
TEST(ProcessExit, AnExitAtAnyMomentOfTheStartUpEndsTheProcessWithItsCode)
{
  const milliseconds took = startuptime();
  ASSERT_GT(took.count(), 0) << "the search never started";
  constexpr int shares = 16;
  for (int share = 0; share <= shares + shares / 4; ++share) {
    const milliseconds delay = took * share / shares;
    SCOPED_TRACE("exit " + std::to_string(delay.count()) + " ms after the layout file's read, of " +
                 std::to_string(took.count()) + " ms to the first generation");
    expectclean(inchild([delay, share] {
      Libraries lib;
      if (!watchlayout())
        std::_Exit(gaveup);
      startbridge(lib, share % 2 == 0 ? "-t0" : "-t40");
      if (!waitlayoutread())
        std::_Exit(gaveup);
      std::this_thread::sleep_for(delay);
      std::exit(exitcode);
    }));
  }
}

// The engine's generation callback ends the process on the run thread.
TEST(ProcessExit, AnExitOnTheRunThreadEndsTheProcessWithItsCode)
{
  for (int32_t generation : {0, 5}) {
    SCOPED_TRACE("exit at generation " + std::to_string(generation));
    expectclean(inchild([generation] {
      Libraries lib;
      exitgeneration = generation;
      startbridge(lib, "-t40");
      waitfor([] { return false; });
      std::_Exit(gaveup);
    }));
  }
}

// The search stopped, the main window's close asks the engine, whose
// question "End the optimization and return the results?" stays open while
// the host ends the process.
TEST(ProcessExit, AnExitWhileTheEnginesQuestionIsOpenEndsTheProcessWithItsCode)
{
  expectclean(inchild([] {
    Libraries lib;
    stopgeneration = 10;
    startbridge(lib, "-t40");
    // Once the wizard says the search has stopped, the main window is closed.
    const bool asked = waitforbox("End the optimization", [](QMainWindow& main) {
      auto* text = main.findChild<QLabel*>("ExplainText1");
      if (text != nullptr && text->text().startsWith("The optimization process is now stopped"))
        closelater(main);
    });
    if (!asked)
      std::_Exit(gaveup);
    std::exit(exitcode);
  }));
}

// Set on the window thread when the run had started its work before the
// close of `closeatrunstart` could come.
std::atomic<bool> closedtoolate{false};

// Window thread, at its first events: once the start-up has made the run
// thread, and before the thread's first step has shown the run started (which
// enables Stop) and loaded the line, the main window is closed.
void closeatrunstart()
{
  QMainWindow* main = mainwindow();
  bool made = false;
  for (QWidget* widget : QApplication::topLevelWidgets())
    made = made || widget->objectName() == "StartupFormMustBeLast";
  if (main == nullptr || !made) {
    probeonwindowthread(closeatrunstart);
    return;
  }
  auto* stop = main->findChild<QAction*>("Stopexecution1");
  if (stop == nullptr || stop->isEnabled()) {
    closedtoolate = true;
    return;
  }
  main->close();
}

// A close during a run asks one of two questions, "Sure to abort and quit
// now?" before a line is loaded; both hold the run thread and the engine's
// four workers while they are open. The host ends the process 200 ms after
// the question came up.
TEST(ProcessExit, AnExitWhileACloseAsksDuringARunEndsTheProcessWithItsCode)
{
  struct {
    const char* question;
    bool atstart; // closed as the run starts, else once the search runs
  } cases[] = {
      {"The algorithm is still running.", false},
      {"Sure to abort and quit now?", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    expectclean(inchild([&c] {
      Libraries lib;
      startbridge(lib, "-t40");
      // Posted as soon as the application is made, it comes before the
      // run thread's first step.
      if (c.atstart)
        while (!probeonwindowthread(closeatrunstart))
          std::this_thread::yield();
      const bool asked = waitforbox(c.question, [&c](QMainWindow& main) {
        if (!c.atstart && generationseen.load() >= 1)
          closelater(main);
      });
      if (!asked || closedtoolate.load())
        std::_Exit(gaveup);
      std::this_thread::sleep_for(milliseconds(200));
      std::exit(exitcode);
    }));
  }
}

} // namespace
