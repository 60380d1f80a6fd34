#ifndef KV_UI_GARUN_H
#define KV_UI_GARUN_H

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/workerthread.h"

class TForm1;

/// The run thread: carries out one run command of the main window away
/// from the window thread (loading a line, searching, saving, a user
/// function or an engine task), chains the commands that follow it (a
/// search after a load with "Start on Load", a reload for the Loop option)
/// and shows its progress on the main window through synchronised steps.
///
/// One object per run command; it starts at once. The command and the file
/// it names are taken when the object is made, so a later change of the
/// globals does not reach a run already under way.
///
///     (the thread starts at the GA priority)
///     GARunning := 1; release the held engine threads; the workers' priority
///     [ShowRunStart]
///     loop: reset (loads); the command's work
///           load with a line and Start on Load or Loop: [wizard state 7], command := search, again
///           search: Optimize until the stop reason is neither 2 (age) nor 5 (condition),
///                   [ShowEndMessage] once, the age limit doubled on 2
///           Loop on and not done: command := reload, again
///     hold the engine threads; GARunning := 0
///     [ShowRunEnd]; quit option: save, QuitRequested := 1
///     [ShowFinalState]; command := none
///
/// The bracketed steps run on the window thread through the call queue
/// while the run thread waits; the thread's first step therefore waits for
/// the window thread's event loop, so what the start-up sets after making
/// the thread is in force from that step on.
///
/// Thread: made, waited for and destroyed on the window thread. The thread
/// has its own hold gate: it parks at the engine's hold points while the
/// gate is held (the close question, Hold).
class GArun {
public:
  /// Starts the thread for `command` on `form`'s window thread.
  GArun(TForm1& form, uint8_t command);
  /// Waits for the thread (see `waitend`).
  ~GArun();
  GArun(const GArun&) = delete;
  GArun& operator=(const GArun&) = delete;

  /// The thread has finished its work (it may still be returning).
  bool ended() const { return ended_.load(); }
  /// The command under way.
  uint8_t command() const { return command_.load(); }
  /// The prefix of the titles of this run (" [" and the engine's run title).
  const QString& titleprefix() const { return titleprefix_; }
  kvp::HoldGate& gate() { return thread_.gate(); }
  /// The thread's kernel id.
  pid_t tid() const { return thread_.tid(); }
  /// Window thread: runs handed-over calls until the thread has ended,
  /// then joins it. The thread cannot end while it waits for a call, so
  /// the wait must serve them.
  void waitend();

private:
  void Execute();
  // Runs `step` on the window thread and waits for it; false when the
  // window thread no longer serves calls.
  bool synchronize(const std::function<void()>& step);
  // The work of one command; answers whether another command follows.
  bool runcommand(uint8_t command);
  void optimize();
  void saveas();

  // The synchronised steps (window thread).
  void ShowRunStart();
  void ShowEndMessage();
  void ShowRunEnd();
  void ShowFinalState();
  void DoWizardState(int state);
  void ShowLoaded();
  void InitFailure();

  // The status and title texts of the loaded line.
  QString linetitle() const;
  QString linestatus() const;

  TForm1& form_;
  std::atomic<uint8_t> command_;
  const std::string runfile_, quitfile_;
  const QString titleprefix_;
  const bool externaltext_; // the caller handed over a line text
  const int32_t priority_;  // the GA priority of this run; the thread starts at it
  QString savedstatus0_, savedstatus2_; // window thread
  int64_t logmark_ = 0;                 // the text log at the run's start; window thread
  int32_t repetitions_ = 0;             // Loop rounds done; run thread
  std::atomic<bool> ended_{false};
  kvp::WorkerThread thread_; // last: it starts once every other member is made
};

#endif
