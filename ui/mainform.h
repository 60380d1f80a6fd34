#ifndef KV_UI_MAINFORM_H
#define KV_UI_MAINFORM_H

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/wizardpanel.h"

QT_BEGIN_NAMESPACE
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
QT_END_NAMESPACE

class GArun;
class TMainCommands;

/// The main window and the application's main form: its creation registers
/// the host callbacks with the engine and makes the engine's application
/// object; it starts the run thread for a run command; its close decides,
/// with the engine's consent, whether the library may end its work; its
/// destruction releases the engine.
///
/// Closing for good ends the event loop that the entry point runs. The form
/// is not freed by its close: `ShutDownMainWindow` ends the run thread and
/// then frees it, so that the engine is released only once no thread of
/// the library is left.
///
/// Thread: window thread only.
class TForm1 : public QMainWindow {
  Q_OBJECT
public:
  /// The product's title, the window's caption.
  static constexpr const char* producttitle = "Kestrava Multi-Product Equal Piles MGGA";

  /// The creation: records the window thread, reads the options "-w" and
  /// "-i", registers the host callbacks, makes the engine's application
  /// object unless one exists ("Failed to create the application." when it
  /// cannot be made; the window opens all the same).
  explicit TForm1(QWidget* parent = nullptr);
  /// The destruction: ends a run thread still there, then `ga_cleanup` and
  /// `deleteapplication`.
  ~TForm1() override;

  /// Starts a run thread for `RunCommand`. Refused (false) while a run
  /// thread is still there and has not ended, and once the application has
  /// been told to terminate: a command never starts a second thread.
  bool callgathread();
  /// `RunCommand` := `command`, then `callgathread`; the command is left
  /// as it was when the start is refused.
  bool startrun(uint8_t command);
  /// A run thread is there and has not ended.
  bool runthreadbusy() const;

  /// Ends the event loop once it runs (a request made before it runs is
  /// kept); no run thread starts afterwards.
  void terminateapplication();
  bool terminating() const { return terminating_; }

  /// Ends a run thread that is still there: the fast stop, every hold
  /// released, then a wait that serves the thread's calls until it has
  /// ended. Nothing when there is none.
  void endrunthread();
  /// Releases the engine: the run thread ended, the held workers let go,
  /// the line freed, `ga_cleanup` and `deleteapplication`. Once only; the
  /// destruction does it when nothing did before.
  void releaseengine();

  /// The wizard panel; `ShowWizardState` shows one of its states (0 to 16).
  TWizardPanel& wizard() const { return *wizard_; }
  void ShowWizardState(int state) { wizard_->ShowWizardState(state); }
  int wizardstate() const { return wizard_->state(); }
  /// The texts of the status panels 0 to 2.
  void setstatus(int panel, const QString& text);
  QString status(int panel) const;
  /// The application's title and the window's caption; the graph windows'
  /// captions become the text, three blanks and their own titles.
  void SetAppTitle(const QString& title);
  /// The initialisation progress bar: shown at a position while the
  /// population is built, hidden once it is.
  void showinitprogress(int64_t maximum, int64_t position);
  void hideinitprogress();
  /// The population is being built (the bar was shown and not hidden since).
  bool initialising() const { return initialising_; }
  /// The bar shown or hidden as the wizard's state asks.
  void setprogressvisible(bool visible);
  /// The client height: the wizard panel's room plus the status bar.
  void setclientheight(int height);
  /// The File menu's "Save &As..." and "&Save", which follow the wizard's
  /// save button.
  std::array<QAction*, 2> saveentries() const { return {saveas_, save_}; }
  /// The parameter editor is on screen.
  bool parametereditorshown() const;
  /// A close is waiting for the run thread to end.
  bool closewaiting() const { return closewaiting_; }
  /// Whether the run thread is the thread of kernel id `tid`.
  bool isrunthread(pid_t tid) const;
  /// The folder of the layout file, with a final separator.
  const QString& workingfolder() const { return workingfolder_; }
  /// Why the folder that "-w" named was not taken, as a line of the text
  /// log; empty when it was (or none was named).
  const std::string& workingfoldernote() const { return workingfoldernote_; }

  /// The about box the splash hides (null: none).
  void setaboutbox(QWidget* box) { aboutbox_ = box; }
  QWidget* aboutbox() const { return aboutbox_; }
  /// The splash timer's interval (3000 ms unless changed).
  void setsplashinterval(int milliseconds) { splashtimer_.setInterval(milliseconds); }
  bool splashdone() const { return splashdone_; }
  /// Starts the splash timer unless the splash is over.
  void startsplashtimer()
  {
    if (!splashdone_)
      splashtimer_.start();
  }

  /// The file named among the arguments, opened like a dropped file once
  /// the event loop runs.
  void poststartupfile(const QString& path);
  /// A file dropped on the window, or with `startupfile` the one kept by
  /// `poststartupfile`: offered to the engine (`ga_canclose(1, name)`) and
  /// loaded when it agrees. Refused with a box during a run.
  void filesdropped(const QString& path, bool startupfile);

  /// The next Tools entry (16 at most; further ones show nothing) and the
  /// next Help entry (5 at most).
  void registertool(const QString& caption);
  void registerhelp(const QString& caption);
  QMenu* toolsmenu() const { return toolsmenu_; }
  QMenu* helpmenu() const { return helpmenu_; }
  QMenu* filemenu() const { return filemenu_; }
  QMenu* executionmenu() const { return executionmenu_; }
  QMenu* windowmenu() const { return windowmenu_; }

  /// The menu commands beyond those below (maincommands.h).
  TMainCommands& commands() const { return *commands_; }
  /// A load of `path` by `command` (`rcLoadFile` or `rcLoadPopulation`):
  /// the path goes to the top of the recent files first.
  void LoadWithCommand(uint8_t command, const std::string& path);
  /// Opens the recent-file entry whose text is `text`.
  void HandleLastFile(const std::string& text);
  /// Puts `text` at the top of the recent files and their menu entries.
  void AddRecentFile(const std::string& text);
  /// The depth of the graph bitmaps (15, 16, 24 or 32); answers 1.
  int setgrimagedepth(int depth);
  /// Status panel 1: the Loop or Start on Load state.
  void refreshRLpanel();

  /// "Go": a search of the loaded line (`rcOptimize`); the control window,
  /// or else the visible main graph window, takes the focus.
  void GoButtClick();
  /// "Hold": holds a run under way (its run thread and the engine's
  /// threads), or releases the hold; nothing without a run command.
  void HoldButtClick();
  /// "Stop": asks the search to stop; status "Stopping".
  void StopButtClick();
  bool goenabled() const;
  bool stopenabled() const;
  /// The commands of a run under way: Stop and Hold on, Go off.
  void runcommandsstarted();
  /// The commands once a run has ended: Stop and Hold off, Go on when
  /// `go` and the population size allows a search.
  void runcommandsended(bool go);
  /// Window thread: serves the run thread's calls until it has ended, then
  /// joins it. Nothing without a run thread.
  void waitrunthread();
  /// The title prefix of the run thread; empty when there is none.
  QString titleprefix() const;
  /// File "&Open...": a line file chosen by the user and agreed to by the
  /// engine is loaded (`rcLoadFile`).
  void Open1Click();
  /// File "Save &As..." and "&Save": the solution saved by the run thread.
  void SaveSolution1Click();
  void SaveDirectOptClick();
  /// The population view: the wizard in its viewing state meanwhile.
  void ShowPopOptionClick();
  /// The file commands, the run menus and the main-graph box off (on); off
  /// also takes the open button's popup menu away.
  void DisableCommands();
  void EnableCommands();
  /// The main-graph box: the main graph window's visibility follows it.
  void setmaingraphbox(bool ticked);
  bool maingraphbox() const;
  /// The graph entries of the Window menu and the box enabled or not.
  void enablegraphmenus(bool enabled);
  /// The Window-menu entry of secondary window n ("2nd graph" to "9th
  /// graph" for 1 to 8); null for other numbers.
  QAction* secondarywindowitem(int n) const;
  /// The Window-menu entries that show a window: "Main graph", "2nd graph"
  /// to "9th graph", "Open All 2ndry graphs", "Text Log window" and
  /// "Magnifier On/Off".
  QList<QAction*> windowshowentries() const;
  /// Checks each entry of a window ("Main graph", "2nd graph" to "9th
  /// graph", "Text Log window", "Magnifier On/Off") while its window is
  /// open, before a menu that holds them shows.
  void checkwindowentries() const;

  /// The toolbar state the engine handed over last (none: the engine gave
  /// the wizard panel back), applied to the wizard.
  using ToolbarState = TWizardPanel::ToolbarState;
  void settoolbarstate(std::optional<ToolbarState> state) { wizard_->settoolbarstate(std::move(state)); }
  bool hastoolbarstate() const { return wizard_->toolbarstate().has_value(); }
  const std::optional<ToolbarState>& toolbarstate() const { return wizard_->toolbarstate(); }

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // Reads "-w" and "-i"; true when "-w" named the working folder.
  bool scanarguments();
  void createmenus();
  void createfilemenu();
  void createrunmenus();
  void GrOnOffClick();
  void SecondarygraphOnOff1Click();
  void Hold1Click();
  void createstatusbar();
  // The close's decision: true lets it go ahead.
  bool FormClose();
  // The end of the close when the engine may close.
  bool shutdown();
  void releaseholds();
  // The close's question holds the run thread and the engine's workers
  // while it is open; the release lets them go once (nothing when no
  // question holds them).
  void holdforquestion();
  void releasequestionhold();
  void splashtick();

  std::unique_ptr<GArun> runthread_;
  TMainCommands* commands_ = nullptr;
  QWidget* client_ = nullptr;
  TWizardPanel* wizard_ = nullptr;
  bool initialising_ = false;
  bool terminating_ = false;
  bool closewaiting_ = false;
  bool questionhold_ = false; // the close's question holds the run
  bool enginereleased_ = false;
  bool splashdone_ = false;
  QString workingfolder_;
  std::string workingfoldernote_;
  QString droppedfile_;
  QWidget* aboutbox_ = nullptr;
  QTimer splashtimer_;
  std::array<QLabel*, 3> panels_{};
  QProgressBar* progressbar_ = nullptr;
  QMenu* toolsmenu_ = nullptr;
  QMenu* helpmenu_ = nullptr;
  QMenu* filemenu_ = nullptr;
  QMenu* executionmenu_ = nullptr;
  QMenu* windowmenu_ = nullptr;
  QAction *open_ = nullptr, *saveas_ = nullptr, *save_ = nullptr;
  std::array<QAction*, 16> tools_{};
  std::array<QAction*, 5> helps_{};
  QAction* helpseparator_ = nullptr;
  QAction *goaction_ = nullptr, *holdaction_ = nullptr, *stopaction_ = nullptr;
  QAction *graphonoff_ = nullptr, *maingraphbox_ = nullptr, *maingraph_ = nullptr, *secondaryonoff_ = nullptr;
  std::array<QAction*, 8> secwinitems_{};
  bool stopwasenabled_ = false;
  QString holdstatus_;
  int toolcount_ = 0, helpcount_ = 0;
};

/// The main window, while it exists (read by the host callbacks on the
/// window thread).
extern std::atomic<TForm1*> Form1;

/// Ends what a run of the library leaves behind and frees its windows: a
/// run thread still there gets the fast stop, every hold is released, and
/// the window thread serves the thread's calls until it has ended; then the
/// other forms are deleted, last made first, and the main window last,
/// which releases the engine (`ga_cleanup`, `deleteapplication`). Returns
/// once no thread of the library runs. Call it after the event loop has
/// ended, on every path (a close, a forced exit, a failed start-up), before
/// the call queue closes. The forms stay alive until the thread has ended,
/// since its last steps may still show something in them. When the process
/// is ending meanwhile (processexit.h), the engine is released and the
/// window thread parks instead of freeing the windows.
void ShutDownMainWindow(TForm1* form, const std::vector<QWidget*>& otherforms = {});

/// Graph window n shown (restored when minimised), marked shown, in front
/// and focused; nothing when it does not exist.
void ShowGrWinFront(int32_t n);

#endif
