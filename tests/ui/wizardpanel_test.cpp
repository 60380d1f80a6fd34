/*
 * Drives a real main window through the numbered wizard states and compares its buttons, outlines,
 * save entries and six explanation lines with tables and texts written out here. A test first
 * hands over its prompt script, then builds the window with `make()`, asks for states or presses
 * keys, and reads the widgets back by object name through `look()` and `shown()`. Slides and folds
 * are animated, so those tests wait for them before they measure heights. The engine's flags are
 * globals shared by all the tests, so the fixture deletes the window and puts them back after each
 * one.
 */
#include "ui/wizardpanel.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "tests/ui/qtapp.h"
#include "tests/ui/scriptedtest.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/mainform.h"
#include "ui/runglobals.h"
#include "ui/txtlogform.h"
#include "ui/uiglobals.h"

namespace {

// The engine's software name, as the texts carry it.
const std::string N = "KestravaEP";

using Lines = std::array<std::string, 6>;

// What the window shows in a state, as the user reads it.
struct Look {
  // `look()` fills these from the button: `flat` is its auto-raise property and `down` its checked
  // state. The defaulted comparison below lets one EXPECT_EQ check the three together.
  bool enabled = false, flat = false, down = false;
  bool operator==(const Look&) const = default;
};

// Serves the failure message: the setting "on" reads "enabled raised up", and "off" reads
// "disabled flat up".
std::string describe(const Look& look)
{
  return std::string(look.enabled ? "enabled" : "disabled") + (look.flat ? " flat" : " raised") +
         (look.down ? " down" : " up");
}

// The settings the wizard's state table names.
const std::map<std::string, Look> settings = {
    {"on", {true, false, false}}, {"off", {false, true, false}}, {"down", {true, false, true}}};

// The state table of the wizard: Open, Run, Hold, Stop, Save, View, Exit
// and the data-loaded flag ("-" unchanged).
struct Row {
  // In the column order of `buttonnames`, so one index serves both arrays.
  const char* buttons[7];
  // Kept as text so that "-" can stand beside "0" and "1".
  const char* loaded;
};
// Indexed by the state number itself, 0 to 16, so a row must never be moved or left out. Row 7,
// for example, has Run pressed, Hold, Stop and Exit on, and the other three off.
const Row table[17] = {
    {{"on", "off", "off", "off", "off", "off", "on"}, "0"},
    {{"off", "off", "off", "off", "off", "off", "-"}, "0"},
    {{"off", "off", "off", "off", "off", "off", "off"}, "0"},
    {{"down", "off", "on", "off", "off", "off", "on"}, "-"},
    {{"down", "off", "on", "off", "off", "off", "on"}, "-"},
    {{"on", "on", "off", "off", "on", "on", "on"}, "1"},
    {{"on", "on", "off", "off", "off", "on", "on"}, "1"},
    {{"off", "down", "on", "on", "off", "off", "on"}, "-"},
    {{"off", "off", "on", "off", "down", "off", "on"}, "-"},
    {{"off", "down", "on", "off", "off", "off", "on"}, "-"},
    {{"off", "off", "on", "down", "off", "off", "on"}, "-"},
    {{"off", "off", "off", "on", "off", "down", "off"}, "-"},
    {{"off", "off", "off", "off", "off", "off", "down"}, "-"},
    {{"off", "off", "down", "off", "off", "off", "on"}, "-"},
    {{"down", "off", "on", "off", "off", "off", "on"}, "-"},
    {{"on", "off", "off", "off", "on", "off", "on"}, "1"},
    {{"off", "off", "on", "off", "off", "off", "on"}, "-"},
};

// The texts of a state, the six lines under the two headings.
Lines expectedtexts(int state, int population, bool external, bool optimised, bool editor, const Lines& before)
{
  // The flags matter in a few states only: `editor` in 3, `population` and `external` in 5 and 6,
  // `optimised` in 5. `before` is handed back for 12 alone.
  switch (state) {
  case 0:
  case 1:
  case 2:
    return {N + " is waiting for data to optimize.", "", "", "Choose a data file, or exit " + N + ".", "", ""};
  case 3:
    // With the editor on screen the instruction takes two lines, which moves the abort sentence
    // from the fifth line to the sixth.
    if (editor)
      return {"Your data is being loaded and the algorithm is being", "initialized.", "",
              "You must first specify parameters that " + N, "needs to load your data.",
              "You can also abort and exit " + N + "."};
    return {"Your data is being loaded and the algorithm is being", "initialized.", "",
            "You must wait for the initialization to complete.", "You can also abort and exit " + N + ".", ""};
  case 4:
    return {"The algorithm is being initialized.", "", "", "You must wait for the initialization to complete.",
            "You can also abort and exit " + N + ".", ""};
  case 5:
  case 6:
    // Tested before the state and the other flags: a population of 0 or 1 gives the same viewing
    // text in 5 and 6, whatever `optimised` and `external` say.
    if (population < 2)
      return {N + " has loaded your data. They can be", "viewed in the graphic windows (do try right-clicks).", "",
              "When you are finished viewing the data, you can", "exit " + N + ".", ""};
    // State 6 comes before the look at `optimised`, so it says that there is no solution even when
    // that flag is set.
    if (state == 6)
      return {"Your data have been loaded, and are shown in the",
              "graphic windows, where you can click for more detail (do try right-clicks).",
              "Note: No solution to your problem is available at this stage.",
              "You should run the optimization process by clicking",
              "the Optimize button, to obtain a solution to your problem.",
              external ? "You can also exit " + N + "." : "You can also load another data set, or exit " + N + "."};
    // From here the state is 5. With external data the sentence about loading another data set
    // goes; as it runs over the fifth and sixth lines, both have to change together.
    if (optimised)
      return {"The optimization process is now stopped. A solution",
              "to your problem is available, it is being shown in the graphic windows, where",
              "you can click for more detail (do try right-clicks).",
              "You can continue the optimization process to try to",
              external ? "obtain even better solutions. You can save the current solution."
                       : "obtain even better solutions. You can save the current solution. You can",
              external ? "You can also exit " + N + "." : "also load another data set, or exit " + N + "."};
    return {"The algorithm has been initialized. A first solution to",
            "your problem is available, it is being shown in the graphic windows, where",
            "you can click for more detail (do try right-clicks).",
            "You should run the optimization process by clicking",
            external ? "the Optimize button, to improve this first solution."
                     : "the Optimize button, to improve this first solution. You can save the current",
            external ? "You can also exit " + N + "." : "solution. You can also load another data set, or exit " + N + "."};
  case 7:
    return {N + " is now searching for better solutions",
            "to your problem. The current best solution is shown in the graphic windows.", "",
            "You can stop the optimization process, or abort", "and exit " + N + ".", ""};
  case 8:
  case 9:
    return {N + " is executing a task for you.", "", "", "Please wait for the completion of the task.",
            "You can also abort and exit " + N + ".", ""};
  case 10:
    return {"Your request to stop has been detected.", "The optimization process is finishing the current step.", "",
            "You must wait for the end of the current iteration.", "You can also abort and exit " + N + ".", ""};
  case 11:
    return {N + " is in the population viewing mode.",
            "The navigation buttons beside the view button allow to cycle through all", "current solutions.",
            "Use the Window menu to open more windows,",
            "click in the graphics for more detail (do try right-clicks). Press STOP",
            "or hit ESC to quit the viewing mode and return to normal operation."};
  case 12:
    // Closing puts up no text of its own; the labels keep what the state before it showed.
    return before;
  case 13:
    return {N + " is on hold, all operation is suspended.", "", "", "Click the Hold (red hand) button again to resume",
            "operation. You can also abort and exit " + N + ".", ""};
  default:
    // A value-initialised array: six empty strings, expected for 14, 15 and 16 when they are asked
    // for by number.
    return {}; // the engine's texts: none handed over
  }
}

// The order is that of the columns in `table`: index 1 is Run, 4 is Save and 5 is View, which the
// state test relies on.
const char* const buttonnames[7] = {"MainWizOpenBut", "MainWizRunBut",  "MainWizHoldBut", "MainWizStopBut",
                                    "MainWizSaveBut", "MainWizViewBut", "MainWizExitBut"};
// Pairs each button with its outline frame. View has no pair here, while Info has one although the
// state table does not name it.
const char* const contours[][2] = {{"MainWizOpenBut", "MainWizOpenContour"}, {"MainWizRunBut", "MainWizRunContour"},
                                   {"MainWizHoldBut", "MainWizHoldContour"}, {"MainWizStopBut", "MainWizStopContour"},
                                   {"MainWizSaveBut", "MainWizSaveContour"}, {"MainWizExitBut", "MainWizExitContour"},
                                   {"MainWizInfoBut", "MainWizInfoContour"}};

// A main window with its wizard; the prompts answered from a script.
class Wizard : public ScriptedTest {
protected:
  // Comes before a window is made, because Qt widgets need an application object to exist first.
  void SetUp() override { testapp(); }
  void TearDown() override
  {
    // The window goes first, while the flags still stand as the test left them. Deleting null is
    // harmless, so a test that has already deleted its window only has to null the pointer.
    delete form;
    ScriptedTest::TearDown();
    // These outlive the window. A refused close leaves `MsgBoxOpen` set, for example, and the next
    // test would start with its windows refusing to close too.
    for (auto* flag : {&GARunning, &ExternalMode, &SolutionAvailable, &MsgBoxOpen, &ApplicationCreated,
                       &QuitRequested, &ShuttingDown})
      *flag = false;
    // Any value from 2 up gives states 5 and 6 their ordinary buttons; below 2 Run and View would
    // be off, and tests expecting Run on in state 5 would fail.
    PopulationSize = 16;
  }

  // Overwrites `form` without deleting what it pointed to, so a test that wants a second window
  // deletes the first one itself.
  TForm1& make()
  {
    form = new TForm1;
    return *form;
  }
  TWizardPanel& panel() { return form->wizard(); }
  // Searches the whole window by object name and gives null for an unknown one; `look()` uses the
  // result unchecked, so names must match exactly.
  QToolButton* button(const char* name) { return form->findChild<QToolButton*>(name); }
  Look look(const char* name)
  {
    QToolButton* b = button(name);
    return {b->isEnabled(), b->autoRaise(), b->isChecked()};
  }
  Lines shown()
  {
    Lines lines;
    // The labels are numbered from 1 and the array from 0: "ExplainText1" goes to `lines[0]`.
    for (int k = 0; k < 6; ++k)
      lines[static_cast<size_t>(k)] =
          form->findChild<QLabel*>(QString("ExplainText%1").arg(k + 1))->text().toStdString();
    return lines;
  }
  // Waits for a slide or a fold to end.
  bool slid()
  {
    // The wait keeps the event loop running, without which the animation would not move. It
    // returns true at once when nothing slides, and false after three seconds, so callers assert
    // it.
    return QTest::qWaitFor([&] { return !panel().sliding(); }, 3000);
  }

  // Owned by the fixture; null until `make()`.
  TForm1* form = nullptr;
};

// Goes through 17 states with two populations and three switches, 272 combinations in one window,
// so each round has to set up its own starting point.
TEST_F(Wizard, EveryStateShowsItsButtonsSaveEntriesOutlinesAndTexts)
{
  script("");
  make();
  // A bare widget under the editor's object name is enough here: the text of state 3 is expected
  // to depend on whether such a window is visible.
  QWidget editor;
  editor.setObjectName("ParamEditForm");
  for (int state = 0; state <= 16; ++state)
    for (int population : {1, 16})
      for (bool external : {false, true})
        for (bool optimised : {false, true})
          for (bool editorshown : {false, true}) {
            // Names the combination in each failure below, which the line number alone could not
            // tell.
            SCOPED_TRACE("state " + std::to_string(state) + ", population " + std::to_string(population) +
                         (external ? ", external" : "") + (optimised ? ", optimised" : "") +
                         (editorshown ? ", editor shown" : ""));
            // Set before any state is shown, since the buttons and texts are worked out when the
            // state is asked for.
            PopulationSize = population;
            ExternalMode = external;
            SolutionAvailable = optimised;
            editor.setVisible(editorshown);
            // From state 15 (data loaded, Exit on) and then 7 (texts of the
            // search), so that what stays unchanged is seen.
            form->ShowWizardState(15);
            form->ShowWizardState(7);
            // Read between state 7 and the state under test, because the next call may replace the
            // texts; state 12 must still show these.
            const Lines before = shown();
            form->ShowWizardState(state);
            EXPECT_EQ(panel().state(), state);

            const Row& row = table[state];
            for (int b = 0; b < 7; ++b) {
              // A "-" occurs among the buttons only for Exit in row 1, and is resolved through row
              // 7, the state shown just before: Exit is expected on.
              std::string setting = row.buttons[b];
              // The rows hold for a population of 2 or more. Below that there is nothing to run or
              // browse, so Run and View are expected off in 5 and 6.
              if ((state == 5 || state == 6) && population < 2 && (b == 1 || b == 5))
                setting = "off";
              // Makes a difference in state 6: its row has Save off, but with a population of 1
              // Save is expected on.
              if ((state == 5 || state == 6) && population < 2 && b == 4)
                setting = "on";
              // Unchanged from state 7.
              const Look expected = setting == "-" ? settings.at(table[7].buttons[b]) : settings.at(setting);
              EXPECT_EQ(look(buttonnames[b]), expected)
                  << buttonnames[b] << " is " << describe(look(buttonnames[b])) << ", not " << setting;
            }
            // Taken from the button as shown, not from the table, so that the save entries are
            // held to the button itself.
            const bool saveon = look("MainWizSaveBut").enabled;
            for (QAction* entry : form->saveentries())
              EXPECT_EQ(entry->isEnabled(), saveon) << entry->text().toStdString();
            const std::string loaded = row.loaded;
            // State 15 set the flag and state 7 left it alone, so an unchanged flag reads true
            // here.
            EXPECT_EQ(panel().dataloaded(), loaded == "-" ? true : loaded == "1");
            // An outline is there exactly while its button is flat. `isHidden()` is asked instead
            // of `isVisible()` because the main window is never shown in this test, and its
            // children would all count as not visible.
            for (const auto& [name, contour] : contours)
              EXPECT_EQ(!form->findChild<QFrame*>(contour)->isHidden(), look(name).flat) << contour;
            // The bar belongs to the two initialization states, to 6 and to 14; elsewhere it must
            // be hidden again.
            const bool bar = state == 3 || state == 4 || state == 6 || state == 14;
            EXPECT_EQ(!form->findChild<QProgressBar*>()->isHidden(), bar);
            for (const char* navigation : {"MainWizViewBestBut", "MainWizViewPrevBut", "MainWizViewNextBut"})
              EXPECT_EQ(!button(navigation)->isHidden(), state == 11) << navigation;
            EXPECT_EQ(shown(), expectedtexts(state, population, external, optimised, editorshown, before));
          }
}

// Two memories are kept apart: one for the state under a hold, one for the state under a closing
// question. A closing asked for during a hold uses both.
TEST_F(Wizard, HoldRemembersTheStateBeforeItAndAClosingTheStateBeforeThat)
{
  script("");
  make();
  form->ShowWizardState(7);
  form->ShowWizardState(13);
  EXPECT_EQ(panel().statebeforehold(), 7);
  // A close asked for on hold and refused comes back to the hold, which
  // still remembers the search.
  form->ShowWizardState(12);
  EXPECT_EQ(panel().statebeforeclosing(), 13);
  form->ShowWizardState(13);
  // Coming back from 12 must not count as a new hold. If it did, 12 would be remembered here and
  // releasing the hold would lead to the closing state instead of the search.
  EXPECT_EQ(panel().statebeforehold(), 7);
  form->ShowWizardState(panel().statebeforehold());
  EXPECT_EQ(panel().state(), 7);
  // The search's own look is back: Run pressed, and Hold on but no longer pressed.
  EXPECT_EQ(look("MainWizRunBut"), (Look{true, false, true}));
  EXPECT_EQ(look("MainWizHoldBut"), (Look{true, false, false}));
}

TEST_F(Wizard, ARefusedCloseShowsTheStateBeforeItWithItsTextsKept)
{
  script("");
  make();
  form->ShowWizardState(7);
  const Lines searching = shown();
  std::vector<std::pair<int, Lines>> seen;
  // Records the texts at the moment of each change. After `close()` returns, state 12 has come and
  // gone, and the final state alone would not show that it was ever displayed.
  QObject::connect(&panel(), &TWizardPanel::stateshown, [&](int state) { seen.emplace_back(state, shown()); });
  MsgBoxOpen = true; // a box is up: the close is refused
  EXPECT_FALSE(form->close());
  // An assertion that ends the test, since the lines below index both entries.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, 12);
  EXPECT_EQ(seen[0].second, searching);
  // Exit was pressed in state 12 and must be released again.
  EXPECT_EQ(look("MainWizExitBut"), (Look{true, false, false}));
  EXPECT_EQ(seen[1].first, 7);
  EXPECT_EQ(panel().state(), 7);
}

TEST_F(Wizard, StatesOutsideTheTableAreIgnored)
{
  script("");
  make();
  form->ShowWizardState(5);
  const Lines before = shown();
  // -1 and 17 are the direct neighbours of the valid range 0 to 16, and 255 lies far outside it.
  // The state, the texts and the buttons must all stay as state 5 left them.
  for (int state : {-1, 17, 255}) {
    form->ShowWizardState(state);
    EXPECT_EQ(panel().state(), 5);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(look("MainWizRunBut"), (Look{true, false, false}));
  }
}

// A toolbar state is six button bytes and six texts, and known byte patterns map to states 14, 15
// and 16. An empty optional hands the buttons back to the wizard.
TEST_F(Wizard, TheEnginesToolbarHoldsTheStatesAskedForUntilItGivesTheButtonsBack)
{
  script("");
  make();
  form->ShowWizardState(7);
  // Taken over with no state asked for meanwhile: back to the search.
  form->settoolbarstate(TForm1::ToolbarState{{0, 0, 0, 0, 0, 1}, {"a", "b", "c", "d", "e", "f"}});
  EXPECT_EQ(panel().state(), 14);
  EXPECT_EQ(shown(), (Lines{"a", "b", "c", "d", "e", "f"}));
  form->settoolbarstate(std::nullopt);
  EXPECT_EQ(panel().state(), 7);

  form->settoolbarstate(TForm1::ToolbarState{{1, 0, 0, 1, 1, 1}, {"x", "", "", "", "", "y"}});
  EXPECT_EQ(panel().state(), 15);
  // The flag comes with state 15, as in its table row, though the state was reached through the
  // engine's bytes.
  EXPECT_TRUE(panel().dataloaded());
  // A run's end is kept, its saving and closing are shown.
  form->ShowWizardState(5);
  EXPECT_EQ(panel().state(), 15);
  form->ShowWizardState(8);
  EXPECT_EQ(panel().state(), 8);
  form->ShowWizardState(15);
  form->settoolbarstate(TForm1::ToolbarState{{0, 0, 0, 0, 1, 1}, {}});
  EXPECT_EQ(panel().state(), 16);
  // Six empty texts clear the labels; the earlier "x" and "y" must not remain.
  EXPECT_EQ(shown(), Lines{});
  form->settoolbarstate(std::nullopt);
  // The 5 asked for under the engine's control was held back and is shown now. The 8 and the 15
  // displayed in between did not take its place as the state to return to.
  EXPECT_EQ(panel().state(), 5);
  EXPECT_FALSE(panel().enginecontrol());
}

TEST_F(Wizard, AnUnknownToolbarStateSaysSoAndSetsTheSixButtonsByTheirBytes)
{
  // The digits in the message are the six bytes handed over below, in their order: 1, 1, 0, 0, 0,
  // 0.
  ScriptedPrompts& prompts = script("error | ok | Entering Unknown State 110000\n");
  make();
  form->ShowWizardState(0);
  form->settoolbarstate(TForm1::ToolbarState{{1, 1, 0, 0, 0, 0}, {"one", "", "", "", "", "six"}});
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  std::vector<std::string> enabled;
  // Looks at every tool button of the panel, so that one wrongly left on is found too. The slide
  // and fold buttons are passed over because they work the panel itself.
  for (QToolButton* b : panel().findChildren<QToolButton*>())
    if (b->isEnabled() && b->objectName() != "SpeedButton1" && b->objectName() != "MainWizHelpBut")
      enabled.push_back(b->objectName().toStdString());
  // Sorted because the order of the child widgets is not what is tested.
  std::sort(enabled.begin(), enabled.end());
  EXPECT_EQ(enabled, (std::vector<std::string>{"MainWizOpenBut", "MainWizRunBut"}));
  for (QAction* entry : form->saveentries())
    EXPECT_FALSE(entry->isEnabled());
  EXPECT_EQ(shown(), (Lines{"one", "", "", "", "", "six"}));
  // An unknown pattern still counts as the engine's taking over.
  EXPECT_TRUE(panel().enginecontrol());
  // The open button's popup is taken by an Open byte of 0 only.
  EXPECT_TRUE(panel().haspopup());
}

TEST_F(Wizard, ThePanelSlidesAwayAndBackAndIgnoresAToggleMeanwhile)
{
  script("");
  TForm1& window = make();
  window.show();
  const int statusheight = window.statusBar()->sizeHint().height();
  QWidget* client = window.centralWidget();
  ASSERT_EQ(client->height(), TWizardPanel::unfoldedheight);
  // The click starts the slide at once, so `sliding()` is true before the event loop has run
  // again.
  button("SpeedButton1")->click();
  EXPECT_TRUE(panel().sliding());
  panel().ToggleWizardPanel(); // ignored: the slide goes on out
  ASSERT_TRUE(slid());
  EXPECT_FALSE(panel().shown());
  EXPECT_TRUE(panel().isHidden());
  EXPECT_EQ(client->height() + statusheight, statusheight);
  EXPECT_TRUE(panel().downoption()->isVisible());
  EXPECT_TRUE(panel().helpoption()->isVisible());

  // Asked for while the panel is hidden: the state must be kept, and its text is checked once the
  // panel is back.
  window.ShowWizardState(7); // shown again when the panel comes back
  panel().downoption()->trigger();
  ASSERT_TRUE(slid());
  EXPECT_TRUE(panel().shown());
  EXPECT_EQ(panel().y(), 0);
  EXPECT_EQ(client->height(), TWizardPanel::unfoldedheight);
  EXPECT_FALSE(panel().downoption()->isVisible());
  EXPECT_EQ(window.minimumWidth(), TWizardPanel::minimumwidth);
  EXPECT_EQ(shown()[0], N + " is now searching for better solutions");
}

TEST_F(Wizard, TheFoldButtonFoldsTheExplanationAndTheWizardEntryUnfoldsAHiddenPanel)
{
  script("");
  TForm1& window = make();
  window.show();
  QWidget* client = window.centralWidget();
  QWidget* explain = window.findChild<QWidget*>("ExplainPanel");
  QToolButton* fold = button("MainWizHelpBut");
  ASSERT_TRUE(fold->isChecked());
  fold->click();
  // The explanation disappears as the fold begins, not when it ends; the height is right only
  // after the wait.
  EXPECT_TRUE(explain->isHidden());
  fold->click(); // ignored while folding
  ASSERT_TRUE(slid());
  // Had the second click counted, the button would be checked again and the panel unfolded.
  EXPECT_FALSE(fold->isChecked());
  EXPECT_FALSE(panel().contexthelpoption()->isChecked());
  EXPECT_EQ(panel().height(), TWizardPanel::foldedheight);
  EXPECT_EQ(client->height(), TWizardPanel::foldedheight);

  // Hidden and folded: the Help menu's "Wizard" slides it in and unfolds it.
  button("SpeedButton1")->click();
  ASSERT_TRUE(slid());
  panel().contexthelpoption()->trigger();
  // The panel slides in and then unfolds, and between the two `sliding()` may be false for a
  // moment. The wait therefore asks for the signs of the unfolding as well, and the next line
  // waits for that movement to end.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel().sliding() && fold->isChecked() && !explain->isHidden(); }, 3000));
  ASSERT_TRUE(slid());
  EXPECT_TRUE(panel().shown());
  EXPECT_TRUE(panel().contexthelpoption()->isChecked());
  EXPECT_EQ(panel().height(), TWizardPanel::unfoldedheight);
  EXPECT_EQ(client->height(), TWizardPanel::unfoldedheight);
}

TEST_F(Wizard, F10HidesAndBringsBackThePanelAndF1Folds)
{
  script("");
  TForm1& window = make();
  window.show();
  // Shortcuts go to the active window, so the keys below are sent only once this one is active.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // A button's key clicks it a moment later, as a mouse would.
  QTest::keyClick(window.windowHandle(), Qt::Key_F10);
  // `slid()` would not do here: before the delayed click arrives nothing is sliding yet, and it
  // would return at once. Asking for the new look as well makes the wait span the delay.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel().shown() && !panel().sliding(); }, 3000));
  // Hidden, the menu bar's "Wizard" item takes the key.
  QTest::keyClick(window.windowHandle(), Qt::Key_F10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel().shown() && !panel().sliding(); }, 3000));
  QTest::keyClick(window.windowHandle(), Qt::Key_F1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel().unfolded() && !panel().sliding(); }, 3000));
  EXPECT_EQ(panel().height(), TWizardPanel::foldedheight);
}

TEST_F(Wizard, TheSavedLookIsAppliedAtOnce)
{
  script("");
  TForm1& window = make();
  QWidget* client = window.centralWidget();
  // Both arguments false give a panel that is hidden and folded. No animation runs, so the checks
  // follow without a wait.
  panel().setlook(false, false);
  EXPECT_FALSE(panel().sliding());
  EXPECT_TRUE(panel().isHidden());
  EXPECT_EQ(client->height(), 0);
  EXPECT_TRUE(panel().downoption()->isVisible());
  EXPECT_FALSE(button("MainWizHelpBut")->isChecked());
  EXPECT_TRUE(window.findChild<QWidget*>("ExplainPanel")->isHidden());
  EXPECT_EQ(window.minimumWidth(), TWizardPanel::minimumwidth);
  // Brought back, still folded.
  panel().ToggleWizardPanel();
  ASSERT_TRUE(slid());
  // The fold was remembered while the panel was hidden; bringing it back does not unfold it.
  EXPECT_EQ(client->height(), TWizardPanel::foldedheight);
  panel().setlook(true, true);
  EXPECT_EQ(client->height(), TWizardPanel::unfoldedheight);
  EXPECT_TRUE(panel().unfolded());
  EXPECT_FALSE(panel().downoption()->isVisible());
}

TEST_F(Wizard, EscapeStopsARunAndNothingWithout)
{
  script("");
  TForm1& window = make();
  window.ShowWizardState(7);
  // `sendEvent` delivers at once and does not take ownership, so one event on the stack serves all
  // three deliveries.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  QApplication::sendEvent(&window, &escape);
  EXPECT_EQ(window.wizardstate(), 7);
  // Set only around the key press, so that the flag is down again before the checks and before the
  // window goes.
  GARunning = true;
  QApplication::sendEvent(&window, &escape);
  GARunning = false;
  EXPECT_EQ(window.wizardstate(), 10);
  EXPECT_EQ(window.status(0).toStdString(), "Stopping");
  // The text log hands its keys to the main window's.
  TTxtLogForm log;
  // The first part ended in state 10. Without going back to 7, the last check would pass even if
  // the log swallowed the key.
  window.ShowWizardState(7);
  GARunning = true;
  QApplication::sendEvent(&log, &escape);
  GARunning = false;
  EXPECT_EQ(window.wizardstate(), 10);
}

TEST_F(Wizard, TheTitleReachesTheGraphWindowsAfterThreeBlanks)
{
  script("");
  TForm1& window = make();
  ResetGraphWindows();
  Tgraphwin main(0), second(2);
  main.title = "Line";
  second.title = "Stations";
  MainGrWin = &main;
  GrWins[1] = &second;
  // The two \xe9 bytes are Latin-1 letters and would not be valid UTF-8, hence the explicit
  // conversion.
  const QString title = QString::fromLatin1("KesvaMEP [\xe9t\xe9.tsv]");
  window.SetAppTitle(title);
  // The globals point at local windows, so they are cleared before these are destroyed at the end
  // of the test.
  MainGrWin = nullptr;
  GrWins[1] = nullptr;
  EXPECT_EQ(window.windowTitle(), title);
  EXPECT_EQ(main.windowTitle(), title + "   Line");
  EXPECT_EQ(second.windowTitle(), title + "   Stations");
}

TEST_F(Wizard, TheStartUpLayoutHidesTheInfoButtonAndInExternalModeTheOpenButton)
{
  script("");
  for (bool external : {false, true}) {
    SCOPED_TRACE(external ? "external data" : "files");
    make();
    // Read before the layout is applied, because in external mode Run is expected to move to the
    // place Open had.
    const int run = button("MainWizRunBut")->x(), open = button("MainWizOpenBut")->x();
    panel().startuplayout(external);
    form->ShowWizardState(0);
    EXPECT_TRUE(button("MainWizInfoBut")->isHidden());
    EXPECT_TRUE(form->findChild<QFrame*>("MainWizInfoContour")->isHidden());
    EXPECT_EQ(button("MainWizOpenBut")->isHidden(), external);
    EXPECT_EQ(form->findChild<QFrame*>("MainWizOpenContour")->isHidden(), true) << "the open button is on";
    EXPECT_EQ(button("MainWizRunBut")->x(), external ? open : run);
    EXPECT_EQ(form->minimumWidth(), external ? 316 : TWizardPanel::minimumwidth);
    EXPECT_EQ(panel().haspopup(), !external);
    // Every outline starts at its button's left edge.
    for (const auto& [name, contour] : contours)
      EXPECT_EQ(form->findChild<QFrame*>(contour)->x(), button(name)->x() - 1) << contour;
    // The next round makes another window over this pointer, and after the last round TearDown
    // would delete it a second time if it were not null.
    delete form;
    form = nullptr;
  }
}

TEST_F(Wizard, CommandsGoOffAndOnAndTheOpenButtonsPopupGoesForGood)
{
  script("");
  make();
  QAction* open = form->findChild<QAction*>("Open1");
  QAction* execution = nullptr;
  // The menu is found by its text, whose ampersand marks the keyboard mnemonic and is part of the
  // string.
  for (QAction* menu : form->menuBar()->actions())
    if (menu->text() == "E&xecution")
      execution = menu;
  ASSERT_NE(open, nullptr);
  ASSERT_NE(execution, nullptr);
  form->ShowWizardState(0);
  EXPECT_TRUE(panel().haspopup());
  form->DisableCommands();
  EXPECT_FALSE(open->isEnabled());
  EXPECT_FALSE(execution->isEnabled());
  EXPECT_FALSE(panel().haspopup());
  form->EnableCommands();
  EXPECT_TRUE(open->isEnabled());
  EXPECT_TRUE(execution->isEnabled());
  // Enabling restores the entries but not the popup, which `DisableCommands` removed for good.
  EXPECT_FALSE(panel().haspopup());

  // A load takes the popup away as well.
  delete form;
  // A fresh window is needed, since the first has lost its popup and could not show a load taking
  // it away.
  make();
  form->ShowWizardState(5);
  EXPECT_TRUE(panel().haspopup());
  form->ShowWizardState(3);
  form->ShowWizardState(5);
  // Both visits to state 5 have the same buttons; the passage through the loading state 3 makes
  // the difference.
  EXPECT_FALSE(panel().haspopup());
}

} // namespace
