// What the tests of the process's end during a run of the user interface
// share: a child process of its own for each case, watched with a bound; the
// check of how it ended; the bridge's start of jlibmain on a host thread,
// with the engine's generation callback of the host; and the boxes of the
// window thread, seen from the host's thread.
#ifndef KV_TESTS_UI_EXITCHILD_H
#define KV_TESTS_UI_EXITCHILD_H

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/threadcount.h"
#include "tests/support/waitfor.h"
// The road's line reader; the result check that comes with it has nothing
// to check here, since no run of these ends with a result.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "tests/ui/roadtesting.h"
#pragma GCC diagnostic pop
#include "tests/ui/windowprobe.h"

// The host's exit code in every case.
inline constexpr int exitcode = 7;
// A child that reaches none of its own ends (it gives up waiting) ends so.
inline constexpr int gaveup = 3;

struct ending {
  bool hung = false; // killed once the bound had passed
  int status = 0;    // waitpid's
  std::string said;  // its error stream
};

// Runs `body` in a child process whose error stream goes to a file; waits
// at most `bound` for it, then kills it.
inline ending inchild(const std::function<void()>& body, std::chrono::seconds bound = std::chrono::seconds(60))
{
  const std::string errors =
      roadfile(std::string("processexit-") + testing::UnitTest::GetInstance()->current_test_info()->name(), ".stderr");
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
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  e.said = readall(errors);
  return e;
}

// What an exit that went well leaves: the host's code, and none of the
// reports of the sanitizers (the leak check's too) or of the library's exit
// handler.
inline void expectclean(const ending& e)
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
inline constexpr const char* windowthreadname = "kvwindow";

// The host's own exit handler, registered before the library starts, so
// that it runs after the library's: of the library's threads only the
// parked window thread (and the thread that calls exit) may be left by then;
// the run thread and the engine's workers have ended. The address
// sanitizer's leak check runs after it.
inline void librarythreadsended(int, void*)
{
  char self[16] = {};
  pthread_getname_np(pthread_self(), self, sizeof self);
  const int left = threadcount(windowthreadname) - (std::string(self) == windowthreadname ? 1 : 0);
  if (left > 1) {
    std::fprintf(stderr, "%d threads of the library outlived the user interface into the exit: %s\n", left - 1,
                 threadnames().c_str());
    std::_Exit(5);
  }
}

// The engine's generation callback of the host: the last generation seen;
// it ends the process at `exitgeneration` and stops the search at
// `stopgeneration` (-1: never).
inline std::atomic<int32_t> generationseen{-1};
inline std::atomic<int32_t> exitgeneration{-1};
inline std::atomic<int32_t> stopgeneration{-1};
inline uint8_t (*stopsearch)() = nullptr;

inline void ongeneration(uint8_t, int32_t generation, int32_t)
{
  generationseen = generation;
  if (exitgeneration.load() >= 0 && generation >= exitgeneration.load())
    std::exit(exitcode);
  if (stopgeneration.load() >= 0 && generation >= stopgeneration.load())
    stopsearch();
}

// The bridge's road: the user interface found by `load` (after the host's
// exit handler is registered), the bundled line handed over, jlibmain on a
// host thread, the search started on load, with `workers` as the thread
// option; the windows on Qt's offscreen platform.
inline void startbridge(const std::function<Bridge()>& load, const char* workers)
{
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Every box waits for its answer: no script gives one.
  unsetenv("KV_PROMPT_SCRIPT");
  on_exit(librarythreadsended, nullptr);
  const Bridge bridge = load();
  stopsearch = bridge.abortrequest;
  bridge.setcallbackfunc(ongeneration);
  bridge.GAreleasename();
  bridge.MMIreleasename();
  const char* const argv[] = {"Java class", "-i", "-p32", "-l", "-r", "-a100", workers};
  bridge.jlibsetup(7, argv);
  static std::string text;
  static char* result = nullptr;
  text = readall(KV_SOURCE_DIR "/examples/mixedline.tsv") + '\r';
  std::thread([bridge] {
    pthread_setname_np(pthread_self(), windowthreadname);
    bridge.jlibmain(text.data(), &result);
  }).detach();
}

// Window thread: the main window; null while there is none.
inline QMainWindow* mainwindow()
{
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* main = qobject_cast<QMainWindow*>(widget))
      return main;
  return nullptr;
}

// Waits until a box that says `text` is on screen; while none is, `meanwhile`
// runs on the window thread with the main window (which it closes when the
// moment has come). False when no such box came.
inline bool waitforbox(const char* text, const std::function<void(QMainWindow&)>& meanwhile)
{
  const std::string wanted = text;
  return waitfor([&] {
    auto up = std::make_shared<std::promise<bool>>();
    if (!probeonwindowthread([up, wanted, meanwhile] {
          if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            up->set_value(box->text().toStdString().find(wanted) != std::string::npos);
            return;
          }
          if (QMainWindow* main = mainwindow())
            meanwhile(*main);
          up->set_value(false);
        }))
      return false;
    auto answer = up->get_future();
    return answer.wait_for(patience) == std::future_status::ready && answer.get();
  });
}

// Window thread: closes the main window after the event that brings us here,
// so that its question does not hold up the probe.
inline void closelater(QMainWindow& main)
{
  QMetaObject::invokeMethod(&main, [&main] { main.close(); }, Qt::QueuedConnection);
}

#endif
