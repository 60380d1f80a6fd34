/*
 * Turns a state number from 0 to 16 into the look of the command buttons, the six explanation
 * lines and the save entries of the main form. ShowWizardState does this from a table; while a
 * toolbar state from the engine is in force, ApplyToolbarState picks the state and most others are
 * remembered until it is lifted. Clicks and keys are checked against GARunning and the population
 * view, then passed to the form or to MainGrWin. Hiding, showing and folding the panel share one
 * timer and one pair of callbacks, so one movement runs at a time, and each step changes the
 * form's height along with the panel.
 */
#include "ui/wizardpanel.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include <utility>

#include "engine/api/tavumgga.h"
#include "platform/prompts/prompts.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/hostcallbacks.h"
#include "ui/mainform.h"
#include "ui/runglobals.h"
#include "ui/uiglobals.h"

namespace {

// The slots of the large buttons: one every 52 pixels from the left edge.
constexpr int slot = 52;
// A button 48 wide in a slot of 52 leaves a gap of 4 pixels to the next one, which gives the
// contours room.
constexpr int bigwidth = 48, bigheight = 42, top = 4;
// The pause between two steps of a slide or a fold.
constexpr int steppause = 50;
// A fold grows or shrinks the panel by this much, four times.
constexpr int foldstep = 25;

// A null name becomes an empty string, so the sentences in texts() can be put together without a
// check.
QString product()
{
  const char* name = softwarename();
  return name != nullptr ? QString::fromLatin1(name) : QString();
}

} // namespace

// Builds the buttons first, then the contours that copy their geometry, then the explanation
// labels, and connects the commands last. The form is kept by reference and its menu bar is used
// here, so it must outlive the panel.
TWizardPanel::TWizardPanel(TForm1& form, QWidget* client) : QFrame(client), form_(form), client_(client)
{
  setObjectName("MainWizardPanel");
  setFrameShape(QFrame::StyledPanel);
  setGeometry(0, 0, client->width(), unfoldedheight);
  timer_.setInterval(steppause);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // Each tick does one step and then counts it, so the end runs in the same tick as the last
    // step. A slide of 8 steps thus ends after about 8 times 50, or 400 milliseconds.
    if (step_)
      step_();
    if (--stepsleft_ > 0)
      return;
    timer_.stop();
    step_ = nullptr;
    // The end is moved out of end_ before it is called, and step_ is already empty, because an end
    // may start another slide. That slide fills both members again; clearing them afterwards would
    // wipe it out, and running the end in place would let it overwrite itself.
    if (auto end = std::exchange(end_, nullptr))
      end();
  });

  QStyle* look = style();
  // The four arrays run in parallel and the index also gives the slot: entry 2 is the hold button,
  // at x = 4 + 52 * 2 = 108. A new entry needs a place in each of them, in the loop's count and in
  // the assignments below.
  const char* names[] = {"MainWizOpenBut", "MainWizRunBut", "MainWizHoldBut", "MainWizStopBut",
                         "MainWizSaveBut", "MainWizExitBut", "MainWizInfoBut"};
  const char* captions[] = {"Open", "Run", "Hold", "Stop", "Save", "Exit", "Info"};
  const char* hints[] = {"Open File (Ctrl-O, Right-click for recent and Clipboard)",
                         "Execute/optimize (Ctrl-E)",
                         "Hold/Unhold (F9)",
                         "Stop (ESC)",
                         "Save Results (Ctrl-S)",
                         "Abort/Quit (Ctrl-Q)",
                         "Show info window (Ctrl-I)"};
  const QStyle::StandardPixmap pictures[] = {QStyle::SP_DialogOpenButton, QStyle::SP_MediaPlay,
                                             QStyle::SP_MediaPause,       QStyle::SP_MediaStop,
                                             QStyle::SP_DialogSaveButton, QStyle::SP_DialogCloseButton,
                                             QStyle::SP_MessageBoxInformation};
  std::array<QToolButton*, 7> big{};
  for (int i = 0; i < 7; ++i) {
    big[static_cast<size_t>(i)] = makebutton(names[i], captions[i], hints[i], 4 + slot * i, top, bigwidth, bigheight);
    big[static_cast<size_t>(i)]->setIcon(look->standardIcon(pictures[i]));
    big[static_cast<size_t>(i)]->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  }
  MainWizOpenBut = big[0];
  MainWizRunBut = big[1];
  MainWizHoldBut = big[2];
  MainWizStopBut = big[3];
  MainWizSaveBut = big[4];
  MainWizExitBut = big[5];
  MainWizInfoBut = big[6];
  // The info button's slot is the view button's: the start-up hides it.
  const int right = 4 + slot * 6;
  MainWizViewBut = makebutton("MainWizViewBut", "View", "View Population (Ctrl-P)", right, top, 22, bigheight);
  // The three navigation buttons are 13 high and start at 4, 18 and 32, so the stack ends at 45,
  // within the large buttons' lower edge at 46. The P button takes the same corner as B, so the
  // two are not meant to be seen together.
  MainWizViewBestBut = makebutton("MainWizViewBestBut", "B", "Best", right + 24, top, 18, 13);
  MainWizViewPrevBut = makebutton("MainWizViewPrevBut", "<", "Previous", right + 24, top + 14, 18, 13);
  MainWizViewNextBut = makebutton("MainWizViewNextBut", ">", "Next", right + 24, top + 28, 18, 13);
  MainWizProjBut = makebutton("MainWizProjBut", "P", "Project Explorer", right + 24, top, 18, 20);
  SpeedButton1 = makebutton("SpeedButton1", QString(QChar(0x2191)), "Hide Buttons (F10)", right + 44, top, 18, 20);
  // F10 is also the shortcut of MainWizDownOption. The two don't clash, because a hidden button
  // and an invisible action don't react to their shortcuts, and the panel shows one while the
  // other is away. The shortcut is set after the text, since setting a button's text resets it.
  SpeedButton1->setShortcut(QKeySequence(Qt::Key_F10));
  MainWizHelpBut = makebutton("MainWizHelpBut", "?", "Context Help Toggle (F1)", right + 44, top + 22, 18, 20);
  MainWizHelpBut->setShortcut(QKeySequence(Qt::Key_F1));
  MainWizHelpBut->setChecked(true);
  for (QToolButton* hidden : {MainWizViewBut, MainWizViewBestBut, MainWizViewPrevBut, MainWizViewNextBut,
                              MainWizProjBut})
    hidden->hide();
  // The explanation panel's toggle and the hide button keep their state
  // across slides: only the large buttons follow the states.
  for (QToolButton* button : {SpeedButton1, MainWizHelpBut}) {
    button->setAutoRaise(false);
    button->setEnabled(true);
  }
  // makebutton makes every button checkable; this one only triggers a slide and has no down state
  // to keep.
  SpeedButton1->setCheckable(false);
  // A click turns a checkable button over; the states decide instead. Made
  // before the commands' connections, so that these see the state's look.
  for (QToolButton* button : {MainWizOpenBut, MainWizRunBut, MainWizHoldBut, MainWizStopBut, MainWizSaveBut,
                              MainWizExitBut, MainWizInfoBut, MainWizViewBut, MainWizViewBestBut,
                              MainWizViewPrevBut, MainWizViewNextBut, MainWizProjBut})
    connect(button, &QToolButton::clicked, button, [button](bool checked) { button->setChecked(!checked); });

  MainWizOpenContour = makecontour("MainWizOpenContour", MainWizOpenBut);
  MainWizRunContour = makecontour("MainWizRunContour", MainWizRunBut);
  MainWizHoldContour = makecontour("MainWizHoldContour", MainWizHoldBut);
  MainWizStopContour = makecontour("MainWizStopContour", MainWizStopBut);
  MainWizSaveContour = makecontour("MainWizSaveContour", MainWizSaveBut);
  MainWizExitContour = makecontour("MainWizExitContour", MainWizExitBut);
  MainWizInfoContour = makecontour("MainWizInfoContour", MainWizInfoBut);

  ExplainPanel = new QFrame(this);
  ExplainPanel->setObjectName("ExplainPanel");
  ExplainPanel->setFrameShape(QFrame::StyledPanel);
  ExplainPanel->setGeometry(2, foldedheight, width() - 4, unfoldedheight - foldedheight - 2);
  ExplainPanel->setAutoFillBackground(true);
  QFont heading = font();
  heading.setBold(true);
  heading.setPixelSize(11);
  QFont line = font();
  line.setPixelSize(10);
  // Two blocks of three lines, 51 pixels apart. The last line has block 1 and k 2, so n = 5: it is
  // named ExplainText6, lies at y = 15 + 51 + 24 = 90 and is filled from the sixth string of
  // settexts.
  for (int block = 0; block < 2; ++block) {
    auto* label = new QLabel(block == 0 ? "What is going on" : "What to do next", ExplainPanel);
    label->setObjectName(QString("ExplainLabel%1").arg(block + 1));
    label->setFont(heading);
    label->setGeometry(4, 2 + block * 51, 400, 13);
    for (int k = 0; k < 3; ++k) {
      auto* text = new QLabel(ExplainPanel);
      const int n = block * 3 + k;
      text->setObjectName(QString("ExplainText%1").arg(n + 1));
      text->setFont(line);
      text->setGeometry(12, 15 + block * 51 + k * 12, 560, 12);
      ExplainText[static_cast<size_t>(n)] = text;
    }
  }

  WizardPopup = new QMenu(this);
  WizardPopup->setObjectName("WizardPopup");
  MainWizOpenBut->installEventFilter(this);
  MainWizSaveBut->installEventFilter(this);
  // The filter resizes ExplainPanel when the client area changes, so it goes in only after that
  // panel exists.
  client_->installEventFilter(this);

  connect(MainWizOpenBut, &QToolButton::clicked, this, &TWizardPanel::MainWizOpenButClick);
  connect(MainWizRunBut, &QToolButton::clicked, this, &TWizardPanel::MainWizRunButClick);
  connect(MainWizHoldBut, &QToolButton::clicked, this, &TWizardPanel::MainWizHoldButClick);
  connect(MainWizStopBut, &QToolButton::clicked, this, &TWizardPanel::MainWizStopButClick);
  connect(MainWizSaveBut, &QToolButton::clicked, this, &TWizardPanel::MainWizSaveButClick);
  connect(MainWizExitBut, &QToolButton::clicked, &form_, [this] { form_.close(); });
  connect(MainWizInfoBut, &QToolButton::clicked, this, &TWizardPanel::MainWizInfoButClick);
  connect(MainWizViewBut, &QToolButton::clicked, this, &TWizardPanel::MainWizViewButClick);
  connect(MainWizViewBestBut, &QToolButton::clicked, this, [] {
    // MainGrWin is looked up at each click, not when the connection is made, so the window may
    // come and go during the panel's life.
    if (MainGrWin != nullptr)
      MainGrWin->populationbest();
  });
  connect(MainWizViewPrevBut, &QToolButton::clicked, this, [] {
    if (MainGrWin != nullptr)
      MainGrWin->populationprevious();
  });
  connect(MainWizViewNextBut, &QToolButton::clicked, this, [] {
    if (MainGrWin != nullptr)
      MainGrWin->populationnext();
  });
  connect(MainWizProjBut, &QToolButton::clicked, this, &TWizardPanel::MainWizProjButClick);
  connect(SpeedButton1, &QToolButton::clicked, this, &TWizardPanel::SpeedButton1Click);
  connect(MainWizHelpBut, &QToolButton::clicked, this, &TWizardPanel::MainWizHelpButClick);

  // The Help menu's entry and the two menu-bar items of the hidden panel.
  ContextHelpOpt = new QAction("Wizard", &form_);
  ContextHelpOpt->setObjectName("ContextHelpOpt");
  ContextHelpOpt->setShortcut(QKeySequence("Ctrl+F1"));
  ContextHelpOpt->setCheckable(true);
  ContextHelpOpt->setChecked(true);
  connect(ContextHelpOpt, &QAction::triggered, this, [this] {
    // The check follows the fold button, not the click.
    ContextHelpOpt->setChecked(MainWizHelpBut->isChecked());
    ContextHelpOptClick();
  });
  MainWizDownOption = form_.menuBar()->addAction("Wizard");
  MainWizDownOption->setObjectName("MainWizDownOption");
  MainWizDownOption->setShortcut(QKeySequence(Qt::Key_F10));
  MainWizDownOption->setVisible(false);
  connect(MainWizDownOption, &QAction::triggered, this, &TWizardPanel::ToggleWizardPanel);
  MainHelpOption = form_.menuBar()->addAction("Help");
  MainHelpOption->setObjectName("MainHelpOption");
  MainHelpOption->setVisible(false);
  connect(MainHelpOption, &QAction::triggered, this, &TWizardPanel::ContextHelpOptClick);
}

// The button starts disabled, flat and checkable, which is the look of Look::off; it stays so
// until a state or the constructor changes it. The panel is its parent and deletes it.
QToolButton* TWizardPanel::makebutton(const char* name, const QString& caption, const QString& hint, int x, int y,
                                      int w, int h)
{
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setText(caption);
  button->setToolTip(hint);
  button->setCheckable(true);
  button->setAutoRaise(true);
  button->setEnabled(false);
  button->setGeometry(x, y, w, h);
  return button;
}

// The frame lies one pixel outside the button on each side: a button at 4, 4 of 48 by 42 gets a
// frame at 3, 3 of 50 by 44. It is lowered behind its siblings so that it doesn't take the
// button's clicks.
QFrame* TWizardPanel::makecontour(const char* name, QToolButton* button)
{
  auto* contour = new QFrame(this);
  contour->setObjectName(name);
  contour->setStyleSheet("border: 1px solid grey;");
  contour->setGeometry(button->geometry().adjusted(-1, -1, 1, 1));
  contour->lower();
  return contour;
}

// setChecked does not emit clicked, so giving a button a look never starts its command. Auto-raise
// carries a second meaning here: refreshcontours takes it as the sign of a button that is off, so
// it has to change together with the enabled state.
void TWizardPanel::setbutton(QToolButton* button, Look look)
{
  switch (look) {
  case Look::on:
    button->setEnabled(true);
    button->setAutoRaise(false);
    button->setChecked(false);
    break;
  case Look::off:
    button->setEnabled(false);
    button->setAutoRaise(true);
    button->setChecked(false);
    break;
  case Look::down:
    button->setEnabled(true);
    button->setAutoRaise(false);
    button->setChecked(true);
    break;
  case Look::same:
    break;
  }
}

// The form's save entries copy the button's enabled state rather than the look, so they come out
// right for Look::same too. Changing the save button through setbutton alone would leave the
// entries behind.
void TWizardPanel::setsave(Look look)
{
  setbutton(MainWizSaveBut, look);
  for (QAction* entry : form_.saveentries())
    entry->setEnabled(MainWizSaveBut->isEnabled());
}

// A flat button gets a drawn outline, a raised one has its own. isHidden asks about the button
// itself, not its parents, so the outlines are also set correctly while the whole panel is hidden.
void TWizardPanel::refreshcontours()
{
  const std::pair<QToolButton*, QFrame*> pairs[] = {
      {MainWizOpenBut, MainWizOpenContour}, {MainWizRunBut, MainWizRunContour},   {MainWizHoldBut, MainWizHoldContour},
      {MainWizStopBut, MainWizStopContour}, {MainWizSaveBut, MainWizSaveContour}, {MainWizExitBut, MainWizExitContour},
      {MainWizInfoBut, MainWizInfoContour}};
  for (const auto& [button, contour] : pairs)
    contour->setVisible(button->autoRaise() && !button->isHidden());
}

void TWizardPanel::settexts(const std::array<QString, 6>& lines)
{
  for (size_t k = 0; k < lines.size(); ++k)
    ExplainText[k]->setText(lines[k]);
}

// The first three strings fill the block on what is going on, the last three the block on what to
// do next. Sentences are broken by hand to fit the labels, so a longer text needs its breaks
// moved.
std::array<QString, 6> TWizardPanel::texts(int state) const
{
  const QString n = product();
  const bool external = ExternalMode.load();
  switch (state) {
  case 0:
  case 1:
  case 2:
    return {n + " is waiting for data to optimize.", "", "", "Choose a data file, or exit " + n + ".", "", ""};
  case 3:
    if (form_.parametereditorshown())
      return {"Your data is being loaded and the algorithm is being",
              "initialized.",
              "",
              "You must first specify parameters that " + n,
              "needs to load your data.",
              "You can also abort and exit " + n + "."};
    return {"Your data is being loaded and the algorithm is being",
            "initialized.",
            "",
            "You must wait for the initialization to complete.",
            "You can also abort and exit " + n + ".",
            ""};
  case 4:
    return {"The algorithm is being initialized.", "", "", "You must wait for the initialization to complete.",
            "You can also abort and exit " + n + ".", ""};
  case 5:
    if (PopulationSize.load() < 2)
      return {n + " has loaded your data. They can be", "viewed in the graphic windows (do try right-clicks).", "",
              "When you are finished viewing the data, you can", "exit " + n + ".", ""};
    if (SolutionAvailable.load())
      return {"The optimization process is now stopped. A solution",
              "to your problem is available, it is being shown in the graphic windows, where",
              "you can click for more detail (do try right-clicks).",
              "You can continue the optimization process to try to",
              external ? "obtain even better solutions. You can save the current solution."
                       : "obtain even better solutions. You can save the current solution. You can",
              external ? "You can also exit " + n + "." : "also load another data set, or exit " + n + "."};
    return {"The algorithm has been initialized. A first solution to",
            "your problem is available, it is being shown in the graphic windows, where",
            "you can click for more detail (do try right-clicks).",
            "You should run the optimization process by clicking",
            external ? "the Optimize button, to improve this first solution."
                     : "the Optimize button, to improve this first solution. You can save the current",
            external ? "You can also exit " + n + "." : "solution. You can also load another data set, or exit " + n + "."};
  case 6:
    // With fewer than two members there is nothing to optimize, and the call lands in the first
    // branch of state 5, so both states tell the user the same.
    if (PopulationSize.load() < 2)
      return texts(5);
    return {"Your data have been loaded, and are shown in the",
            "graphic windows, where you can click for more detail (do try right-clicks).",
            "Note: No solution to your problem is available at this stage.",
            "You should run the optimization process by clicking",
            "the Optimize button, to obtain a solution to your problem.",
            external ? "You can also exit " + n + "." : "You can also load another data set, or exit " + n + "."};
  case 7:
    return {n + " is now searching for better solutions",
            "to your problem. The current best solution is shown in the graphic windows.", "",
            "You can stop the optimization process, or abort", "and exit " + n + ".", ""};
  case 8:
  case 9:
    return {n + " is executing a task for you.", "", "", "Please wait for the completion of the task.",
            "You can also abort and exit " + n + ".", ""};
  case 10:
    return {"Your request to stop has been detected.", "The optimization process is finishing the current step.", "",
            "You must wait for the end of the current iteration.", "You can also abort and exit " + n + ".", ""};
  case 11:
    return {n + " is in the population viewing mode.",
            "The navigation buttons beside the view button allow to cycle through all",
            "current solutions.",
            "Use the Window menu to open more windows,",
            "click in the graphics for more detail (do try right-clicks). Press STOP",
            "or hit ESC to quit the viewing mode and return to normal operation."};
  case 13:
    return {n + " is on hold, all operation is suspended.", "", "", "Click the Hold (red hand) button again to resume",
            "operation. You can also abort and exit " + n + ".", ""};
  default: {
    // 14 to 16: the engine's six lines.
    std::array<QString, 6> lines;
    // Without a toolbar state the lines stay empty. A shorter list leaves the remaining lines
    // empty, and entries after the sixth are not read.
    if (toolbar_)
      for (size_t k = 0; k < lines.size() && k < static_cast<size_t>(toolbar_->texts.size()); ++k)
        lines[k] = toolbar_->texts[static_cast<qsizetype>(k)];
    return lines;
  }
  }
}

// Numbers outside 0 to 16 are ignored, which also keeps the index into the table valid. Neither
// these nor a postponed state emits stateshown.
void TWizardPanel::ShowWizardState(int s)
{
  if (s < 0 || s > 16)
    return;
  // While the engine holds the buttons only its states and the run's
  // loading, saving and closing show; the others wait for it.
  if (enginecontrol_ && !(s == 3 || s == 8 || s >= 12)) {
    // For example, state 5 asked for under engine control is only noted here; ApplyToolbarState
    // shows it once the toolbar state is withdrawn. A later request replaces an earlier one, so
    // just the newest is shown.
    asked_ = s;
    refreshcontours();
    return;
  }
  // Must run before state_ is replaced. Going from 7 to 13 keeps 7, and a second 13 leaves it at 7
  // instead of recording the hold itself.
  if (s == 13 && state_ != 12 && state_ != 13)
    beforehold_ = state_;
  if (s == 12)
    beforeclosing_ = state_;
  state_ = s;

  // State 12 has no texts of its own: the lines of the state before it stay on display.
  if (s != 12)
    settexts(texts(s));
  form_.setprogressvisible(s == 3 || s == 4 || s == 6 || s == 14 || (s == 7 && form_.initialising()));

  using L = Look;
  // One column for each button that follows the states. Look::same leaves a button as it is, as
  // state 1 does with the exit button.
  struct Row {
    L open, run, hold, stop, save, view, exit;
    bool nopopup;
    int loaded; // 1 set, 0 cleared, -1 unchanged
  };
  // The row number is the state, so the order matters. Row 7, the search, reads: open off, run
  // down, hold and stop on, save and view off, exit on, the menu and the loaded flag left alone.
  static constexpr Row rows[17] = {
      {L::on, L::off, L::off, L::off, L::off, L::off, L::on, false, 0},
      {L::off, L::off, L::off, L::off, L::off, L::off, L::same, true, 0},
      {L::off, L::off, L::off, L::off, L::off, L::off, L::off, true, 0},
      {L::down, L::off, L::on, L::off, L::off, L::off, L::on, true, -1},
      {L::down, L::off, L::on, L::off, L::off, L::off, L::on, true, -1},
      {L::on, L::on, L::off, L::off, L::on, L::on, L::on, false, 1},
      {L::on, L::on, L::off, L::off, L::off, L::on, L::on, false, 1},
      {L::off, L::down, L::on, L::on, L::off, L::off, L::on, false, -1},
      {L::off, L::off, L::on, L::off, L::down, L::off, L::on, false, -1},
      {L::off, L::down, L::on, L::off, L::off, L::off, L::on, false, -1},
      {L::off, L::off, L::on, L::down, L::off, L::off, L::on, false, -1},
      {L::off, L::off, L::off, L::on, L::off, L::down, L::off, false, -1},
      {L::off, L::off, L::off, L::off, L::off, L::off, L::down, false, -1},
      {L::off, L::off, L::down, L::off, L::off, L::off, L::on, false, -1},
      {L::down, L::off, L::on, L::off, L::off, L::off, L::on, true, -1},
      {L::on, L::off, L::off, L::off, L::on, L::off, L::on, false, 1},
      {L::off, L::off, L::on, L::off, L::off, L::off, L::on, false, -1},
  };
  // A copy, because the table is constant and the population size may still change three of its
  // columns.
  Row row = rows[s];
  // A population of one member can be viewed and saved, not searched.
  if ((s == 5 || s == 6) && PopulationSize.load() < 2) {
    row.run = L::off;
    row.view = L::off;
    row.save = L::on;
  }
  setbutton(MainWizOpenBut, row.open);
  // A row can take the open button's menu away but never gives it back.
  if (row.nopopup)
    haspopup_ = false;
  setbutton(MainWizRunBut, row.run);
  setbutton(MainWizHoldBut, row.hold);
  setbutton(MainWizStopBut, row.stop);
  setsave(row.save);
  setbutton(MainWizViewBut, row.view);
  setbutton(MainWizExitBut, row.exit);
  if (row.loaded >= 0)
    dataloaded_ = row.loaded == 1;
  // The navigation buttons belong to state 11 alone; any other state shown hides them again.
  for (QToolButton* navigation : {MainWizViewBestBut, MainWizViewPrevBut, MainWizViewNextBut}) {
    navigation->setVisible(s == 11);
    navigation->setEnabled(s == 11);
  }
  // The contours depend on the looks just set, so they come after the last button. The signal
  // follows at the very end, when state_, the buttons and the texts already agree for whoever
  // listens.
  refreshcontours();
  emit stateshown(s);
}

// An empty value ends the engine's control of the buttons; any other value starts or renews it.
void TWizardPanel::settoolbarstate(std::optional<ToolbarState> state)
{
  toolbar_ = std::move(state);
  ApplyToolbarState();
}

void TWizardPanel::ApplyToolbarState()
{
  if (!toolbar_) {
    if (!enginecontrol_)
      return;
    // Cleared before the call, since ShowWizardState would otherwise postpone a state such as 5
    // once more and the buttons would stay as the engine left them.
    enginecontrol_ = false;
    ShowWizardState(asked_);
    return;
  }
  // The state the windows were in is the one to come back to unless
  // another is asked for meanwhile.
  if (!enginecontrol_)
    asked_ = state_;
  enginecontrol_ = true;
  // Any nonzero byte counts as 1. Bytes 0, 0, 0, 0, 1, 1 give "000011", which is state 16; the
  // positions stand for open, run, stop, save, info and exit, as in the array further down.
  QString digits;
  for (uint8_t b : toolbar_->buttons)
    digits += b != 0 ? '1' : '0';
  if (digits == "000001") {
    ShowWizardState(14);
    return;
  }
  if (digits == "100111") {
    ShowWizardState(15);
    return;
  }
  if (digits == "000011") {
    ShowWizardState(16);
    return;
  }
  // A pattern without a state of its own is reported and then applied button by button. state_
  // keeps its value and stateshown is not emitted.
  ShowBox(BoxKind::error, "Entering Unknown State " + digits, ButtonOk);
  // The order must match the engine's bytes. The hold and view buttons have no byte and keep their
  // look.
  QToolButton* buttons[] = {MainWizOpenBut, MainWizRunBut, MainWizStopBut, MainWizSaveBut, MainWizInfoBut,
                            MainWizExitBut};
  for (size_t k = 0; k < 6; ++k) {
    const Look look = toolbar_->buttons[k] != 0 ? Look::on : Look::off;
    if (buttons[k] == MainWizSaveBut)
      setsave(look);
    else
      setbutton(buttons[k], look);
  }
  if (toolbar_->buttons[0] == 0)
    haspopup_ = false;
  // State 14 is used only for its texts here: it leads to the engine's own six lines.
  settexts(texts(14));
  refreshcontours();
}

// Replaces the callbacks of any slide still under way without running its end, so callers check
// sliding() first. The first step comes one interval after the call, not at once.
void TWizardPanel::slide(int count, std::function<void()> step, std::function<void()> end)
{
  step_ = std::move(step);
  end_ = std::move(end);
  stepsleft_ = count;
  timer_.start();
}

// Counts the status bar in, as do the heights handed to setclientheight; mixing in a height
// without it would make the form jump by the bar's height.
int TWizardPanel::clientheight() const
{
  return client_->height() + form_.statusBar()->height();
}

void TWizardPanel::setclientheight(int height)
{
  form_.setclientheight(height);
}

void TWizardPanel::SpeedButton1Click()
{
  if (sliding() || !shown_)
    return;
  // Whole pixels only: a height of 150 gives steps of 18, which cover 144 in eight ticks. The end
  // sets the exact height and so makes up for the missing 6.
  const int step = height() / 8;
  slide(
      8,
      [this, step] {
        move(x(), y() - step);
        setclientheight(clientheight() - step);
      },
      [this] {
        // With the panel gone only the status bar's height remains. shown_ turns false just here,
        // and the two menu-bar items appear as the way back to the panel.
        setclientheight(form_.statusBar()->height());
        hide();
        shown_ = false;
        MainWizDownOption->setVisible(true);
        MainHelpOption->setVisible(true);
      });
}

void TWizardPanel::ToggleWizardPanel()
{
  // A request during a movement is dropped, not queued, because a second slide would take over the
  // callbacks of the first.
  if (sliding())
    return;
  if (shown_) {
    SpeedButton1Click();
    return;
  }
  form_.setMinimumWidth(minimumwidth);
  // Set when the slide in begins, whereas hiding clears it only when its slide is over.
  shown_ = true;
  ShowWizardState(state_);
  MainWizDownOption->setVisible(false);
  MainHelpOption->setVisible(false);
  const int step = height() / 8;
  // The panel starts just above the client area and moves down. At a height of 150 it begins at
  // -150 and reaches -6 after eight steps of 18; the end puts it at 0.
  move(0, -height());
  show();
  slide(
      8,
      [this, step] {
        move(x(), y() + step);
        setclientheight(clientheight() + step);
      },
      [this] {
        setclientheight(height() + form_.statusBar()->height());
        move(0, 0);
      });
}

// The button's checked state is the fold that is wanted, so code that calls this directly has to
// turn the button over first, as ContextHelpOptClick does.
void TWizardPanel::MainWizHelpButClick()
{
  // The click has already turned the button over; a fold under way keeps
  // the button as it was.
  if (sliding()) {
    MainWizHelpBut->setChecked(!MainWizHelpBut->isChecked());
    return;
  }
  ContextHelpOpt->setChecked(MainWizHelpBut->isChecked());
  form_.setMinimumWidth(minimumwidth);
  if (MainWizHelpBut->isChecked()) {
    // Four steps of 25 add 100 pixels, then the end sets the exact unfolded height. The
    // explanations appear only then, when there is room for them; folding hides them before the
    // first step for the same reason.
    slide(
        4,
        [this] {
          resize(width(), height() + foldstep);
          setclientheight(clientheight() + foldstep);
        },
        [this] {
          resize(width(), unfoldedheight);
          setclientheight(unfoldedheight + form_.statusBar()->height());
          ExplainPanel->show();
        });
    return;
  }
  ExplainPanel->hide();
  slide(
      4,
      [this] {
        resize(width(), height() - foldstep);
        setclientheight(clientheight() - foldstep);
      },
      [this] {
        resize(width(), foldedheight);
        setclientheight(foldedheight + form_.statusBar()->height());
      });
}

void TWizardPanel::ContextHelpOptClick()
{
  form_.raise();
  form_.activateWindow();
  if (sliding())
    return;
  // With the panel in view this works the fold button: turn it over, then act on it. With the
  // panel hidden it brings the panel in and makes sure that it ends up unfolded.
  if (shown_) {
    MainWizHelpBut->setChecked(!MainWizHelpBut->isChecked());
    MainWizHelpButClick();
    return;
  }
  // This call fills end_ through slide, so the longer end below can only be put in place
  // afterwards. It takes over the one just stored and runs it first.
  ToggleWizardPanel();
  // Once the panel is in, an up fold button is pressed.
  end_ = [this, slidein = std::move(end_)] {
    if (slidein)
      slidein();
    // The panel has to be at its final place and height before the unfolding starts, as that is a
    // second slide. A panel already unfolded needs nothing more.
    if (!MainWizHelpBut->isChecked()) {
      MainWizHelpBut->setChecked(true);
      MainWizHelpButClick();
    }
  };
}

// Sets in one go what the slides reach step by step, without the timer.
void TWizardPanel::setlook(bool shown, bool unfolded)
{
  // A slide under way is cancelled along with its end; a late tick would otherwise move the panel
  // away from the look set here.
  timer_.stop();
  step_ = nullptr;
  end_ = nullptr;
  shown_ = shown;
  setVisible(shown);
  move(0, 0);
  MainWizDownOption->setVisible(!shown);
  MainHelpOption->setVisible(!shown);
  MainWizHelpBut->setChecked(unfolded);
  ContextHelpOpt->setChecked(unfolded);
  ExplainPanel->setVisible(unfolded);
  resize(width(), unfolded ? unfoldedheight : foldedheight);
  if (!unfolded)
    form_.setMinimumWidth(minimumwidth);
  // A hidden panel counts as 0, which leaves the height of the status bar alone.
  setclientheight((shown ? height() : 0) + form_.statusBar()->height());
}

// The button is the only record of the fold. During a fold it already tells the state being moved
// to.
bool TWizardPanel::unfolded() const
{
  return MainWizHelpBut->isChecked();
}

void TWizardPanel::startuplayout(bool external)
{
  MainWizInfoBut->hide();
  MainWizInfoContour->hide();
  if (external) {
    // Without the open button the others close up by one slot: run goes from 56 to 4, view from
    // 316 to 264. The move is relative to where the buttons are, so a second external call would
    // shift them again.
    for (QToolButton* button : {MainWizRunBut, MainWizHoldBut, MainWizStopBut, MainWizSaveBut, MainWizExitBut,
                                MainWizViewBut, MainWizViewBestBut, MainWizViewPrevBut, MainWizViewNextBut})
      button->move(button->x() - slot, button->y());
    MainWizOpenBut->hide();
    haspopup_ = false;
    if (shown_)
      form_.setMinimumWidth(316);
  } else {
    form_.setMinimumWidth(minimumwidth);
    MainWizOpenBut->show();
  }
  const std::pair<QFrame*, QToolButton*> pairs[] = {
      {MainWizOpenContour, MainWizOpenBut}, {MainWizExitContour, MainWizExitBut}, {MainWizRunContour, MainWizRunBut},
      {MainWizStopContour, MainWizStopBut}, {MainWizSaveContour, MainWizSaveBut}, {MainWizHoldContour, MainWizHoldBut},
      {MainWizInfoContour, MainWizInfoBut}};
  // Runs after the buttons have moved. Only x is adjusted, since startup changes no button's
  // height or row; the -1 is the margin from makecontour.
  for (const auto& [contour, button] : pairs)
    contour->move(button->x() - 1, contour->y());
  refreshcontours();
}

// True implies that MainGrWin is not null, which is why the callers use the pointer after this
// check without testing it again.
bool TWizardPanel::viewing() const
{
  return MainGrWin != nullptr && MainGrWin->inpopulationview();
}

// Returns true when the key was used; TTxtLogForm passes the key on to its own default handling
// only on false.
bool TWizardPanel::FormKeyPress(QChar key)
{
  // Escape comes before the check for the population view because it also works during a run.
  // MainWizStopButClick then decides which of the two it ends.
  if (key == QChar(27)) {
    if (!GARunning.load() && !viewing())
      return false;
    MainWizStopButClick();
    return true;
  }
  // The remaining keys move through the population and mean nothing outside its view: backspace
  // goes back, space goes on, B in either case shows the best member.
  if (!viewing())
    return false;
  if (key == QChar(8))
    MainGrWin->populationprevious();
  else if (key == ' ')
    MainGrWin->populationnext();
  else if (key == 'B' || key == 'b')
    MainGrWin->populationbest();
  else
    return false;
  return true;
}

// Resizes are only watched: the client area still gets its event, because the call at the end
// passes it on.
bool TWizardPanel::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == client_ && event->type() == QEvent::Resize) {
    // The panel spans the client area's width.
    resize(client_->width(), height());
    // Keeps the 4 pixels of margin given to this panel in the constructor; its height doesn't
    // depend on the client area.
    ExplainPanel->resize(width() - 4, ExplainPanel->height());
  }
  if (event->type() == QEvent::MouseButtonPress) {
    auto* press = static_cast<QMouseEvent*>(event);
    // A right press on the open button is used up even when there is no menu to show, so it never
    // reaches the button.
    if (watched == MainWizOpenBut && press->button() == Qt::RightButton) {
      if (haspopup_ && !WizardPopup->isEmpty())
        WizardPopup->popup(press->globalPosition().toPoint());
      return true;
    }
    if (watched == MainWizSaveBut && (press->modifiers() & Qt::ControlModifier))
      form_.SaveSolution1Click();
  }
  return QFrame::eventFilter(watched, event);
}

void TWizardPanel::MainWizOpenButClick()
{
  if (!GARunning.load())
    form_.Open1Click();
}

void TWizardPanel::MainWizRunButClick()
{
  // In state 7 the run button is down but still enabled, so clicks arrive during a run and are
  // dropped here.
  if (!GARunning.load())
    form_.GoButtClick();
}

void TWizardPanel::MainWizHoldButClick()
{
  if (!viewing())
    form_.HoldButtClick();
}

void TWizardPanel::MainWizStopButClick()
{
  // One button serves two purposes: in the population view it leaves the view, otherwise it asks
  // the form to stop. The view comes first, so a stop there does not reach the run.
  if (viewing())
    MainGrWin->populationend();
  else
    form_.StopButtClick();
}

void TWizardPanel::MainWizSaveButClick()
{
  form_.SaveSolution1Click();
}

void TWizardPanel::MainWizViewButClick()
{
  // The view button is down but enabled in state 11, so a click while viewing must not open the
  // view a second time.
  if (!viewing())
    form_.ShowPopOptionClick();
}

void TWizardPanel::MainWizInfoButClick()
{
  // The engine makes no info window: the button only comes up again.
  MainWizInfoBut->setChecked(false);
}

void TWizardPanel::MainWizProjButClick()
{
  MainWizProjBut->setChecked(false);
}
