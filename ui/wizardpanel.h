#ifndef KV_UI_WIZARDPANEL_H
#define KV_UI_WIZARDPANEL_H

#include <QFrame>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QAction;
class QLabel;
class QMenu;
class QToolButton;
QT_END_NAMESPACE

class TForm1;

/// The wizard panel at the top of the main window: the large speed buttons
/// (open, run, hold, stop, save, exit, info), the small ones (view and its
/// navigation, project, hide, fold) and the explanation panel, whose two
/// headed blocks say what is going on and what to do next.
///
/// Every command and the run thread report their state (0 to 16) to
/// `ShowWizardState`, which sets the buttons, the texts and the
/// initialisation progress bar. The engine may take the buttons over with a
/// toolbar state (`ApplyToolbarState`); meanwhile only the states 3, 8 and
/// 12 to 16 are shown and any other one is kept until it gives them back.
///
/// A button is "on" (enabled, raised, up), "off" (disabled, flat, up) or
/// "down" (enabled, raised, checked); a grey outline behind each large
/// button shows while the button is flat. The panel slides away and back
/// and folds its explanation panel in steps 50 ms apart on a timer; a
/// toggle asked for while one runs is ignored.
///
/// Thread: window thread only.
class TWizardPanel : public QFrame {
  Q_OBJECT
public:
  /// The heights of the panel unfolded and folded.
  static constexpr int unfoldedheight = 155;
  static constexpr int foldedheight = 50;
  /// The main window's minimum width while the panel shows.
  static constexpr int minimumwidth = 372;

  /// The engine's buttons of a toolbar state: Open, Run, Stop, Save, Info, Exit.
  struct ToolbarState {
    std::array<uint8_t, 6> buttons{};
    QStringList texts; // six lines
  };

  /// The panel of `form`, placed in `client` (the window's client area).
  TWizardPanel(TForm1& form, QWidget* client);

  /// Shows state `state` (0 to 16); any other number is ignored.
  void ShowWizardState(int state);
  int state() const { return state_; }
  int statebeforehold() const { return beforehold_; }
  int statebeforeclosing() const { return beforeclosing_; }
  /// Data is loaded (states 5, 6 and 15 set it, 0 to 2 clear it).
  bool dataloaded() const { return dataloaded_; }

  /// The toolbar state handed over by the engine (none: it gives the
  /// buttons back), stored and applied.
  void settoolbarstate(std::optional<ToolbarState> state);
  const std::optional<ToolbarState>& toolbarstate() const { return toolbar_; }
  /// The engine controls the buttons.
  bool enginecontrol() const { return enginecontrol_; }
  void ApplyToolbarState();

  /// The open button's right-click menu (the clipboard and the recent
  /// files); once taken away it stays away.
  QMenu* popup() const { return WizardPopup; }
  bool haspopup() const { return haspopup_; }
  void droppopup() { haspopup_ = false; }

  /// Slides the panel out (visible) or in (hidden); ignored during a slide.
  void ToggleWizardPanel();
  /// The Help menu's "Wizard": unfolds or folds, sliding the panel in first
  /// when it is hidden.
  void ContextHelpOptClick();
  /// The look the layout file keeps: the panel shown and the explanation
  /// panel unfolded, applied at once (no slide).
  void setlook(bool shown, bool unfolded);
  bool shown() const { return shown_; }
  bool unfolded() const;
  /// A slide or a fold is under way.
  bool sliding() const { return timer_.isActive(); }

  /// The start-up layout: the info button hidden; in external-data mode
  /// the buttons after the open button moved into its place and the open
  /// button left hidden; each outline at its button.
  void startuplayout(bool external);

  /// The keys of the main window: Esc stops a run or the population view;
  /// while viewing, Backspace, Space and "B" show the previous, the next
  /// and the best member. True when the key was taken.
  bool FormKeyPress(QChar key);

  /// The Help menu's "Wizard" entry and the menu-bar items that bring the
  /// hidden panel back.
  QAction* contexthelpoption() const { return ContextHelpOpt; }
  QAction* downoption() const { return MainWizDownOption; }
  QAction* helpoption() const { return MainHelpOption; }

signals:
  /// A state was shown (after the buttons and texts were set).
  void stateshown(int state);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  enum class Look { on, off, down, same };
  QToolButton* makebutton(const char* name, const QString& caption, const QString& hint, int x, int y, int w,
                          int h);
  QFrame* makecontour(const char* name, QToolButton* button);
  void setbutton(QToolButton* button, Look look);
  void setsave(Look look);
  void refreshcontours();
  void settexts(const std::array<QString, 6>& lines);
  std::array<QString, 6> texts(int state) const;
  // Runs `step` `count` times 50 ms apart, then `end`.
  void slide(int count, std::function<void()> step, std::function<void()> end);
  // The client height the window is given (panel plus status bar).
  void setclientheight(int height);
  int clientheight() const;

  void SpeedButton1Click();
  void MainWizHelpButClick();
  void MainWizOpenButClick();
  void MainWizRunButClick();
  void MainWizHoldButClick();
  void MainWizStopButClick();
  void MainWizSaveButClick();
  void MainWizViewButClick();
  void MainWizInfoButClick();
  void MainWizProjButClick();
  bool viewing() const;

  TForm1& form_;
  QWidget* client_;
  int state_ = 0, beforehold_ = 0, beforeclosing_ = 0, asked_ = 0;
  bool enginecontrol_ = false, dataloaded_ = false, haspopup_ = true, shown_ = true;
  std::optional<ToolbarState> toolbar_;
  QTimer timer_;
  int stepsleft_ = 0;
  std::function<void()> step_, end_;

  QToolButton *MainWizOpenBut, *MainWizRunBut, *MainWizHoldBut, *MainWizStopBut, *MainWizSaveBut,
      *MainWizExitBut, *MainWizInfoBut, *MainWizViewBut, *MainWizViewBestBut, *MainWizViewPrevBut,
      *MainWizViewNextBut, *MainWizProjBut, *SpeedButton1, *MainWizHelpBut;
  QFrame *MainWizOpenContour, *MainWizRunContour, *MainWizHoldContour, *MainWizStopContour, *MainWizSaveContour,
      *MainWizExitContour, *MainWizInfoContour;
  QFrame* ExplainPanel;
  std::array<QLabel*, 6> ExplainText{};
  QMenu* WizardPopup;
  QAction *ContextHelpOpt, *MainWizDownOption, *MainHelpOption;
};

#endif
