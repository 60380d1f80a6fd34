#ifndef KV_UI_UIGLOBALS_H
#define KV_UI_UIGLOBALS_H

#include <atomic>
#include <thread>

/// State of the user interface shared by the main window, the host callbacks
/// and the run thread. The window thread owns it; the run thread and the
/// engine's workers read some of it, hence every field is atomic.

/// The window thread, recorded when the main window is created.
extern std::atomic<std::thread::id> UIThreadId;
/// Raised while a body handed over by another thread runs on the window thread.
extern std::atomic<bool> InSyncCall;
/// A run thread is executing a run command.
extern std::atomic<bool> GARunning;
/// The run is on hold.
extern std::atomic<bool> GAOnHold;
/// The main window is closing: questions answer yes, messages and log text are dropped.
extern std::atomic<bool> ShuttingDown;
/// A question, message, text input or file dialog is open (saved, raised and
/// restored around each one, so nesting keeps the outer value).
extern std::atomic<bool> HostDialogOpen;
/// A message box, question box, text input or the parameter editor is on
/// screen; the main window refuses to close meanwhile.
extern std::atomic<bool> MsgBoxOpen;
/// The user cancelled a host menu (the user menu's abort): the main window's
/// next close goes straight to its shutdown, without asking the engine.
extern std::atomic<bool> MenuQuit;

/// True on the window thread.
bool OnUIThread();

/// Raises a flag for the lifetime of the object and puts its old value back.
class FlagRaised {
public:
  explicit FlagRaised(std::atomic<bool>& flag) : flag_(flag), old_(flag.exchange(true)) {}
  ~FlagRaised() { flag_.store(old_); }
  FlagRaised(const FlagRaised&) = delete;
  FlagRaised& operator=(const FlagRaised&) = delete;

private:
  std::atomic<bool>& flag_;
  bool old_;
};

#endif
