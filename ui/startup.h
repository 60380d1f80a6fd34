#ifndef KV_UI_STARTUP_H
#define KV_UI_STARTUP_H

#include <QWidget>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

/// Settings of the start-up besides those of the run (runglobals.h), read
/// by the main window and the run thread. The window thread writes them.

/// Population save step ("-c"): a copy of what was handed to the engine.
extern std::atomic<int32_t> PopSaveStep;
/// When clear ("-g"), the main graph window is not switched on when the
/// engine asks to show its windows.
extern std::atomic<bool> RestoreGrWins;
/// The engine has been started; the option passes run once per load.
extern std::atomic<bool> EngineStarted;
/// The start-up sequence has ended.
extern std::atomic<bool> StartupComplete;

/// The start-up sequence: the creation of this form, which is never shown,
/// reads the options, starts the engine and lays out the windows. It is
/// created last, after every other form, since it uses them.
///
/// Thread: window thread, before the message loop runs.
class TStartupFormMustBeLast : public QWidget {
  Q_OBJECT
public:
  explicit TStartupFormMustBeLast(QWidget* parent = nullptr);

private:
  void FormCreate();
  // Safe mode when Shift is held and the user agrees; false otherwise.
  bool safemode();
  // Hands argument 0 and the arguments after "@" to the engine.
  void gaparameters(const std::vector<std::string>& arguments, size_t end);
  // The options read before the engine starts, then those read after it.
  void pass1(const std::vector<std::string>& arguments, size_t end);
  void pass2(const std::vector<std::string>& arguments, size_t end);
  // The graph bitmaps' depth from the saved one.
  void savedgrdepth();
  void layout();
};

#endif
