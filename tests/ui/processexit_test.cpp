// The process's end at any moment of a run of the shipped user-interface
// library: the host calls exit on a thread of its own (as the Java virtual
// machine's System.exit does) while the user interface starts, while its
// search runs, from the engine's generation callback on the run thread, and
// while the engine's question at the close waits for its answer. Each case
// runs in a child process of its own, watched with a bound: the process
// ends with the host's code, says nothing on its error stream that a
// sanitizer or the library's exit handler writes, and does not hang.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/threadcount.h"
#include "tests/support/waitfor.h"
// The road's loader and line reader; the result check that comes with them
// has nothing to check here, since no run of these ends with a result.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "tests/ui/roadtesting.h"
#pragma GCC diagnostic pop
#include "tests/ui/windowprobe.h"

namespace {

using std::chrono::milliseconds;

// The host's exit code in every case.
constexpr int exitcode = 7;
// A child that reaches none of its own ends (it gives up waiting) ends so.
constexpr int gaveup = 3;

struct ending {
  bool hung = false; // killed once the bound had passed
  int status = 0;    // waitpid's
  std::string said;  // its error stream
};

// Runs `body` in a child process whose error stream goes to a file; waits
// at most `bound` for it, then kills it.
ending inchild(const std::function<void()>& body, std::chrono::seconds bound = std::chrono::seconds(60))
{
  const std::string errors = roadfile(std::string("processexit-") +
                                          testing::UnitTest::GetInstance()->current_test_info()->name(),
                                      ".stderr");
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0)
      dup2(fd, STDERR_FILENO);
    body();
    std::_Exit(gaveup);
  }
  ending e;
  if (child < 0) {
    ADD_FAILURE() << "no child process";
    return e;
  }
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (waitpid(child, &e.status, WNOHANG) == child)
      break;
    if (std::chrono::steady_clock::now() > deadline) {
      e.hung = true;
      kill(child, SIGKILL);
      waitpid(child, &e.status, 0);
      break;
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  e.said = readall(errors);
  return e;
}

// What an exit that went well leaves: the host's code, and none of the
// reports of the sanitizers or of the library's exit handler.
void expectclean(const ending& e)
{
  EXPECT_FALSE(e.hung) << e.said;
  EXPECT_TRUE(WIFEXITED(e.status)) << "status " << e.status << "\n" << e.said;
  if (WIFEXITED(e.status)) {
    EXPECT_EQ(WEXITSTATUS(e.status), exitcode) << e.said;
  }
  for (const char* report : {"Sanitizer", "runtime error", "did not end before the process"})
    EXPECT_EQ(e.said.find(report), std::string::npos) << e.said;
}

// The name of the host thread that runs jlibmain, which the threads the
// library starts take over: the window thread, the run thread and the
// engine's workers.
constexpr const char* windowthreadname = "kvwindow";

// The host's own exit handler, registered before the library is loaded, so
// that it runs after the library's: of the library's threads only the
// parked window thread (and the thread that calls exit) may be left by then;
// the run thread and the engine's workers have ended. It is given the exit's
// code.
//
// The address sanitizer's leak check at the exit, which runs after it,
// cannot read the dynamic thread-local blocks of an exiting thread that the
// library started (its tracer faults on them): for an exit on the run
// thread the process ends here, with the exit's code, without that check.
bool endbeforeleakcheck = false;

void librarythreadsended(int status, void*)
{
  char self[16] = {};
  pthread_getname_np(pthread_self(), self, sizeof self);
  const int left = threadcount(windowthreadname) - (std::string(self) == windowthreadname ? 1 : 0);
  if (left > 1) {
    std::fprintf(stderr, "%d threads of the library outlived the user interface into the exit: %s\n", left - 1,
                 threadnames().c_str());
    std::_Exit(5);
  }
#if defined(__SANITIZE_ADDRESS__)
  if (endbeforeleakcheck) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
#else
  (void)status;
#endif
}

// The bridge's road: the libraries loaded by their paths, the bundled line
// handed over, jlibmain on a host thread, the search started on load.
std::atomic<int32_t> generationseen{-1};
std::atomic<int32_t> exitgeneration{-1}; // the callback ends the process there
std::atomic<int32_t> stopgeneration{-1}; // the callback stops the search there
uint8_t (*stopsearch)() = nullptr;

void ongeneration(uint8_t, int32_t generation, int32_t)
{
  generationseen = generation;
  if (exitgeneration.load() >= 0 && generation >= exitgeneration.load())
    std::exit(exitcode);
  if (stopgeneration.load() >= 0 && generation >= stopgeneration.load())
    stopsearch();
}

void startbridge(Libraries& lib, const char* workers = "-t0")
{
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Every box waits for its answer: no script gives one.
  unsetenv("KV_PROMPT_SCRIPT");
  on_exit(librarythreadsended, nullptr);
  if (!lib.load())
    std::_Exit(2);
  stopsearch = lib.abortrequest;
  lib.setcallbackfunc(ongeneration);
  lib.GAreleasename();
  lib.MMIreleasename();
  const char* const argv[] = {"Java class", "-i", "-p32", "-l", "-r", "-a100", workers};
  lib.jlibsetup(7, argv);
  static std::string text;
  static char* result = nullptr;
  text = readall(KV_SOURCE_DIR "/examples/mixedline.tsv") + '\r';
  std::thread([&lib] {
    pthread_setname_np(pthread_self(), windowthreadname);
    lib.jlibmain(text.data(), &result);
  }).detach();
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
      endbeforeleakcheck = true;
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
    // On the window thread: once the wizard says the search has stopped,
    // the main window is closed; then whether the engine's question is up.
    const auto question = [] {
      auto up = std::make_shared<std::promise<bool>>();
      if (!probeonwindowthread([up] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr) {
              up->set_value(box->text().contains("End the optimization"));
              return;
            }
            for (QWidget* widget : QApplication::topLevelWidgets())
              if (auto* main = qobject_cast<QMainWindow*>(widget)) {
                auto* text = main->findChild<QLabel*>("ExplainText1");
                if (text != nullptr && text->text().startsWith("The optimization process is now stopped"))
                  QMetaObject::invokeMethod(main, [main] { main->close(); }, Qt::QueuedConnection);
              }
            up->set_value(false);
          }))
        return false;
      auto answer = up->get_future();
      return answer.wait_for(patience) == std::future_status::ready && answer.get();
    };
    if (!waitfor(question))
      std::_Exit(gaveup);
    std::exit(exitcode);
  }));
}

} // namespace
