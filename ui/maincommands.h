#ifndef KV_UI_MAINCOMMANDS_H
#define KV_UI_MAINCOMMANDS_H

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

QT_BEGIN_NAMESPACE
class QAction;
class QMenu;
QT_END_NAMESPACE

class RecentMenu;
class TForm1;

/// The main window's commands beyond Open, Save, Go, Hold and Stop: the
/// rest of the File menu (random data, the clipboard, populations, the
/// data and population saves, printing, the recent files, Quit), the
/// Options menu (the run values), the rest of the Execution menu (user
/// function, population view, Start on Load, Loop, interrupt, update), the
/// rest of the Window menu (text log, all secondary windows, welcome
/// message, the graph depth, the magnifier, the monitor, the run
/// preferences), the Tools and the Help entries (run parameters, usage,
/// about). Each menu
/// entry is named after its command, so tests find it by that name.
///
/// The load commands ask the engine first (`ga_canclose` with their reason:
/// 1 open file, 2 new parameters, 3 new random, 4 reload, 6 clipboard data,
/// 9 load population), reset it (`MMIreset(0)`; a failure shows
/// "Environment initialization failed." and ends the application by its
/// shut-down path) and start the run thread for their command.
///
/// It also runs the main window's mouse-repetition timer (50 ms, always on).
///
/// Thread: window thread only.
class TMainCommands : public QObject {
  Q_OBJECT
public:
  explicit TMainCommands(TForm1& form);
  ~TMainCommands() override;

  /// Shows wizard state 3, puts `path` at the top of the recent files and
  /// makes it the file to load, resets the engine and starts `command`.
  void LoadWithCommand(uint8_t command, const std::string& path);
  /// Opens a recent-file entry by its text: a ".POP " entry as a population
  /// (reason 9), a ".DTA " one and a plain path as data (reason 1).
  void HandleLastFile(const std::string& text);
  /// `AddRecentFile` on the recent files and their menu entries.
  void AddRecentFile(const std::string& text);
  /// The menu entries again from the recent files.
  void refreshrecentfiles();
  /// The depth of the graph bitmaps (15, 16, 24 or 32; another number
  /// changes nothing): every back bitmap converted, the depth entry checked,
  /// the engine told (0 for 32). Answers 1.
  int setgrimagedepth(int depth);
  /// Status panel 1: the Loop state ("L", "L " and the rounds done, with
  /// "/" and the loop count when there is one), else "R" with Start on Load,
  /// else empty. The two entries' checks follow their options.
  void refreshRLpanel();

  /// Loop was checked when Stop was pressed.
  bool loopatstop() const { return loopatstop_; }
  /// Stop: remembers Loop's check and clears it.
  void stoppressed();
  /// Go after a Stop of a Loop: "Continue the loop?", whose answer becomes
  /// Loop's check.
  void askcontinueloop();

  /// The commands a run disables, and the ones its end enables again.
  void runstarted();
  void runended();
  /// After a load: the commands that need a line follow whether one came.
  void lineloaded(bool hasline);

  /// A file from an open or save dialog (an open one answers only a file
  /// that exists), as the engine names it; empty when cancelled.
  std::string askfile(bool save, const QString& title, const QString& filter);

  RecentMenu& recentmenu() const { return *recent_; }
  QMenu* optionsmenu() const { return options_; }

private:
  QAction* add(QMenu* menu, const char* name, const QString& caption, const char* shortcut = nullptr);
  void createfile();
  void createoptions();
  void createexecution();
  void createwindow();
  void createtools();
  void createhelp();

  // The engine's reset for a load; false (after the box, with the
  // application told to end) when it fails.
  bool reset();
  // The end-of-optimisation notice closed when it is up.
  void closeendmessage();
  // The wizard's state when a load was refused.
  void refused();
  // A run value from an input box; none when cancelled or not a number
  // (the box says which text was refused).
  std::optional<int32_t> askvalue(const QString& label, int32_t current);

  void NewCreateClick();
  void Getdatafromclipboard1Click();
  void LoadPopulation1Click();
  void NewParamsOptClick();
  void Reruncurrent1Click();
  void Save1Click();
  void SavePopulation1Click();
  void Print1Click();
  void Exit1Click();
  void AgeOptionClick();
  void StepOptionClick();
  void PopsavestepOptClick();
  void Startstop1Click();
  void UserFunctOptionClick();
  void RunafterLoad1Click();
  void ExecLoopOptionClick();
  void UpdateInstanceOptionClick();
  void All2ndrygraphsOnOptClick();
  void Maintextwindow1Click();
  void ShowWelcomeOptClick();
  void ToolClick(int k);
  void WebBrowserOptionClick();
  void UsageOptionClick();
  void AboutOptionClick();

  TForm1& form_;
  RecentMenu* recent_ = nullptr;
  QMenu* options_ = nullptr;
  std::array<QAction*, 4> depths_{}; // 15, 16, 24, 32
  QAction *runafterload_ = nullptr, *loop_ = nullptr, *magnifier_ = nullptr, *monitor_ = nullptr;
  bool loopatstop_ = false;
  QTimer mouserepeat_;
  // Help browsers started by "Usage", reaped once they have ended.
  std::vector<pid_t> browsers_;
};

/// Whether the Ctrl, Shift or Alt key is held now (the keyboard's state,
/// not that of an event).
bool CtrlDown();
bool ShiftDown();
bool AltDown();

#endif
