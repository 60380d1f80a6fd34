// The dialogs driven as a user would: keys and clicks while each form is on
// screen, the engine's parameter, run and monitor calls recorded, every box
// answered from a script.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/api/tavumgga.h"
#include "tests/ui/qtapp.h"
#include "tests/ui/scriptedtest.h"
#include "ui/dialogs/copyrght.h"
#include "ui/dialogs/dialogcallbacks.h"
#include "ui/dialogs/dialogengine.h"
#include "ui/dialogs/endmsg.h"
#include "ui/dialogs/formprompts.h"
#include "ui/dialogs/gettxt.h"
#include "ui/dialogs/magnify.h"
#include "ui/dialogs/modalresult.h"
#include "ui/dialogs/paramedt.h"
#include "ui/dialogs/prgressw.h"
#include "ui/dialogs/runprefs.h"
#include "ui/dialogs/thtaskfm.h"
#include "ui/dialogs/usrmenu.h"
#include "ui/dialogs/valedit.h"
#include "ui/hostcallbacks.h"
#include "ui/mainform.h"
#include "ui/runglobals.h"
#include "ui/uiglobals.h"

namespace {

// What the dialogs asked of the engine, and how it answers.
std::vector<std::string> calls;
// The tests below use kind 2 for an entry that Enter toggles between Yes and No, and kind 1 for
// one picked from the choice list. An entry left at 0 opens the value dialog.
std::map<int32_t, int32_t> kinds;     // entry -> kind (0 when not named)
// Looked up only when the apply flag is 0, so a value handed back with apply 1 is accepted even if
// it is listed here.
std::set<std::string> refused;        // values paramentryinput refuses
// An empty string in the queue is a check that passes, which lets a test script a failure followed
// by a success.
std::vector<std::string> fullchecks;  // answers of paramfullcheck, in turn (empty: none)
int32_t genstep = 1000000;

// The lambdas capture nothing: all they record or answer from lives in the variables above, so a
// test can change an answer while a form is already open.
DialogEngine recordingengine()
{
  DialogEngine engine{};
  engine.paramentrytype = [](int32_t entry, char** choices, char**) -> int32_t {
    // Each choice ends in a zero byte, and the literal's own terminator adds a second one, so an
    // empty string closes the list. The array is static because the caller reads it after this
    // call has returned.
    static char levels[] = "Low\0Medium\0High\0";
    *choices = levels;
    const auto kind = kinds.find(entry);
    return kind == kinds.end() ? 0 : kind->second;
  };
  engine.paramentryinput = [](int32_t entry, const char* text, uint8_t apply) -> const char* {
    // The call is recorded before it is judged, so refused values show up in the list too. The
    // flag goes through to_string as a number, giving for example "input 0 Yes 0".
    calls.push_back("input " + std::to_string(entry) + " " + text + " " + std::to_string(apply));
    return apply == 0 && refused.count(text) != 0 ? "Not this value" : nullptr;
  };
  engine.paramfullcheck = [](int32_t context) -> const char* {
    calls.push_back("fullcheck " + std::to_string(context));
    // Static, so that the pointer handed out stays valid after the return; the next call that
    // finds a queued answer overwrites it.
    static std::string answer;
    if (fullchecks.empty())
      return nullptr;
    answer = fullchecks.front();
    fullchecks.erase(fullchecks.begin());
    return answer.empty() ? nullptr : answer.c_str();
  };
  engine.setmaxage = [](int32_t n) { calls.push_back("setmaxage " + std::to_string(n)); };
  engine.getgenstep = []() -> int32_t { return genstep; };
  engine.setstep = [](int32_t n) { calls.push_back("setstep " + std::to_string(n)); };
  engine.setpriority = [](int32_t p) { calls.push_back("priority " + std::to_string(p)); };
  engine.setmonitoravailable = [](int32_t flag) { calls.push_back("monitor " + std::to_string(flag)); };
  return engine;
}

// Events are delivered synchronously: when a key opens a modal form, this call returns only after
// that form has closed. The release is sent even if the press closed the target, so the widget
// must still exist then. A null target fails the test but returns only from this helper.
void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  ASSERT_NE(target, nullptr);
  QKeyEvent down(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &up);
}

// Runs `step` once a modal form of its kind is on screen (looked for every
// 10 ms, for at most 5 s).
template <class Form>
void whenshown(std::function<void(Form&)> step, int tries = 500)
{
  // Must be called before the blocking call that opens the form, since the timer fires from that
  // form's own event loop. The first look comes at once, each later one after 10 ms, so 500
  // retries make up the 5 s.
  QTimer::singleShot(tries == 500 ? 0 : 10, [step, tries] {
    // The cast gives null both when nothing is modal and when the modal widget is of another type,
    // so a different form on top is waited out as well.
    auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
    if (form == nullptr) {
      if (tries > 0) {
        whenshown<Form>(step, tries - 1);
        return;
      }
      // Giving up also closes whatever modal form is there, because the test's blocking call would
      // otherwise not return.
      ADD_FAILURE() << "no modal form on screen";
      if (QWidget* other = QApplication::activeModalWidget())
        other->close();
      return;
    }
    // The step runs inside the form's event loop. Even if it presses OK, the call that opened the
    // form cannot return before this callback does, so the form can still be looked at below.
    step(*form);
    // A form the step left open is closed, so that the test goes on.
    if (form->isVisible()) {
      ADD_FAILURE() << "the form is still open";
      form->done(mrNone);
    }
  });
}

// Every prompt a test does not script is unexpected; the service in place
// before the test comes back afterwards.
class Dialogs : public testing::Test {
protected:
  // The recorded state is shared by all tests of the process, so it is reset before each one.
  void SetUp() override
  {
    testapp();
    calls.clear();
    kinds.clear();
    refused.clear();
    fullchecks.clear();
    genstep = 1000000;
    dialogengine() = recordingengine();
    // An empty script has no answer for any box. The service it replaces is kept for TearDown to
    // put back.
    previous_ = installprompts(std::make_unique<ScriptedPrompts>(""));
  }
  void TearDown() override
  {
    // The cast also matches classes derived from ScriptedPrompts. A test that installs another
    // kind of service has to put the scripted one back itself if its failures are to be reported
    // here.
    if (const auto* scripted = dynamic_cast<const ScriptedPrompts*>(&prompts())) {
      EXPECT_FALSE(scripted->failed()) << scripted->transcript().join('\n').toStdString();
    }
    dialogengine() = EngineDialogCalls();
    // Tests set some of these flags. Clearing them here rather than at the end of a test body also
    // covers a test that stops early at a failed ASSERT.
    QuitRequested = false;
    ShuttingDown = false;
    GARunning = false;
    installprompts(std::move(previous_));
  }
  // Replaces the service in place and drops it. Moving the owner does not move the object, so the
  // reference stays good until another service is installed in its place.
  ScriptedPrompts& script(const QString& text)
  {
    auto owned = std::make_unique<ScriptedPrompts>(text);
    ScriptedPrompts& service = *owned;
    installprompts(std::move(owned));
    return service;
  }

private:
  std::unique_ptr<PromptService> previous_;
};

// The texts of one parameter request, kept while the editor runs.
struct Request {
  // Parallel lists: the position of an add() call is the entry number the engine sees.
  std::vector<std::string> names, values, helps;
  std::vector<const char*> nameptrs, valueptrs, helpptrs, contextptrs;
  std::vector<char> contextbytes;
  std::vector<std::string> contexts;

  void add(const std::string& name, const std::string& value, char context = 0)
  {
    names.push_back(name);
    values.push_back(value);
    helps.push_back("About " + name);
    // The byte is the index of the entry's context in `contexts`; with contexts A and B, an entry
    // added with 1 belongs to B.
    contextbytes.push_back(context);
  }
  // Blocks until the editor closes and returns its result, so the step that drives the form has to
  // be armed first. The pointer lists are rebuilt on each run because adding entries may move the
  // strings.
  int32_t run(uint8_t readonly, uint8_t cancancel, int32_t* contextindex = nullptr)
  {
    nameptrs.clear();
    valueptrs.clear();
    helpptrs.clear();
    contextptrs.clear();
    for (size_t i = 0; i < names.size(); ++i) {
      nameptrs.push_back(names[i].c_str());
      valueptrs.push_back(values[i].c_str());
      helpptrs.push_back(helps[i].c_str());
    }
    // The text lists end in a null pointer, which is how their length is told. The context bytes
    // have no terminator; there is one per name.
    nameptrs.push_back(nullptr);
    valueptrs.push_back(nullptr);
    helpptrs.push_back(nullptr);
    for (const auto& c : contexts)
      contextptrs.push_back(c.c_str());
    // Without contexts the list holds just this terminator, and the editor then hides its context
    // panel.
    contextptrs.push_back(nullptr);
    return MMIParamEdit("Run", readonly, nameptrs.data(), valueptrs.data(), helpptrs.data(), cancancel,
                        contextbytes.data(), contextptrs.data(), "Context:", contextindex);
  }
};

QTreeWidget* listof(TParamEditForm& form)
{
  return form.findChild<QTreeWidget*>("ParamList");
}

// Reads the top-level rows from top to bottom; column 0 holds the names and column 2 the current
// values.
QStringList column(QTreeWidget* list, int c)
{
  QStringList texts;
  for (int k = 0; k < list->topLevelItemCount(); ++k)
    texts.append(list->topLevelItem(k)->text(c));
  return texts;
}

TEST_F(Dialogs, ParameterEditorListsTheFirst32EntriesAndCancelHandsTheValuesBack)
{
  Request request;
  // 40 entries are offered and 32 listed, so the last row is p31 with the value 100 + 31 = 131.
  for (int i = 0; i < 40; ++i)
    request.add("p" + std::to_string(i), std::to_string(100 + i));
  whenshown<TParamEditForm>([](TParamEditForm& form) {
    QTreeWidget* list = listof(form);
    // A failed ASSERT leaves only this lambda; whenshown then finds the form still open, reports
    // it and closes it.
    ASSERT_EQ(list->topLevelItemCount(), 32);
    EXPECT_EQ(list->topLevelItem(31)->text(0), "p31");
    EXPECT_EQ(list->topLevelItem(31)->text(2), "131");
    EXPECT_EQ(form.windowTitle(), "Run");
    EXPECT_EQ(form.findChild<QLabel*>("HelpPanel")->text(), "About p0");
    EXPECT_TRUE(form.findChild<QWidget*>("ContextPanel")->isHidden());
    // With cancancel 1 the editor offers Cancel in place of Abort.
    EXPECT_FALSE(form.findChild<QPushButton*>("CancelBtn")->isHidden());
    EXPECT_TRUE(form.findChild<QPushButton*>("AbortBtn")->isHidden());
    EXPECT_TRUE(form.findChild<QPushButton*>("HelpBtn")->isHidden());
    // Nothing has been modified yet, so there is nothing to reset.
    EXPECT_FALSE(form.findChild<QPushButton*>("ResetBtn")->isEnabled());
    form.findChild<QPushButton*>("CancelBtn")->click();
  });
  EXPECT_EQ(request.run(0, 1), mrCancel);
  // Cancel gives the engine back every value it listed, under its own number.
  ASSERT_EQ(calls.size(), 32u);
  EXPECT_EQ(calls.front(), "input 0 100 1");
  EXPECT_EQ(calls.back(), "input 31 131 1");
}

TEST_F(Dialogs, YesNoEntriesToggleAndARefusedToggleEndsTheEditAfterOneMessage)
{
  ScriptedPrompts& prompts = script("error | ok | Not this value\n");
  Request request;
  request.add("Verbose", "");
  request.add("Trace", "No");
  // Both entries are of the toggling kind, so Enter changes them in place without a dialog.
  kinds = {{0, 2}, {1, 2}};
  whenshown<TParamEditForm>([](TParamEditForm& form) {
    QTreeWidget* list = listof(form);
    press(list, Qt::Key_Return);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "Yes") << "an empty value toggles to Yes";
    EXPECT_TRUE(form.marked(0));
    press(list, Qt::Key_Return);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "No");
    // The row was toggled twice but counts once. It still counts because "No" differs from the
    // empty value it started with.
    EXPECT_EQ(form.modifiedcount(), 1);

    // Set while the editor is open: the next toggle, from No to Yes, is the first one refused.
    refused = {"Yes"};
    list->setCurrentItem(list->topLevelItem(1));
    press(list, Qt::Key_Return);
    EXPECT_EQ(list->topLevelItem(1)->text(2), "No") << "the refused value is not taken";
    EXPECT_FALSE(form.marked(1));

    // Backspace puts the first row's current value back.
    list->setCurrentItem(list->topLevelItem(0));
    // Putting the value back sends nothing to the engine, as the call list after the run shows.
    press(list, Qt::Key_Backspace);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "");
    EXPECT_EQ(form.modifiedcount(), 0);
    press(&form, Qt::Key_Q, Qt::ControlModifier);
  });
  // Ctrl+Q in the editor aborts without asking; a question would fail the test, as the script
  // holds only the one error.
  EXPECT_EQ(request.run(0, 0), mrAbort);
  EXPECT_EQ(calls, (std::vector<std::string>{"input 0 Yes 0", "input 0 No 0", "input 1 Yes 0"}));
  EXPECT_TRUE(AnsweredAsScripted(prompts));
}

TEST_F(Dialogs, AChoiceEntryIsOfferedInTheUserMenuUnderItsName)
{
  // "=2" picks the item at index 2, counted from 0: Low, Medium, High, so High.
  ScriptedPrompts& prompts = script("menu | =2 | Level\n"
                                    "menu | cancel | Level\n");
  Request request;
  request.add("Level", "Medium");
  kinds = {{0, 1}};
  whenshown<TParamEditForm>([](TParamEditForm& form) {
    press(listof(form), Qt::Key_Return);
    EXPECT_EQ(listof(form)->topLevelItem(0)->text(2), "High");
    // A menu answered with an abort aborts the editor.
    press(listof(form), Qt::Key_Return);
  });
  EXPECT_EQ(request.run(0, 0), mrAbort);
  // The aborted second menu leaves no call behind; only the choice that was made reached the
  // engine.
  EXPECT_EQ(calls, (std::vector<std::string>{"input 0 High 0"}));
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  // The transcript also shows the choices, split at their zero bytes, in the engine's order.
  EXPECT_EQ(prompts.transcript().front(), "menu | =2 | Level | Low;Medium;High");
}

TEST_F(Dialogs, ResetUnderAContextRestoresTheListedRowsUnderTheirOwnEntryNumbers)
{
  ScriptedPrompts& prompts = script("warning | yes | O.k. to discard the modifications?\n");
  Request request;
  request.add("a0", "No", 0);
  request.add("b1", "No", 1);
  request.add("a2", "No", 0);
  request.add("b3", "No", 1);
  request.contexts = {"A", "B"};
  kinds = {{0, 2}, {1, 2}, {2, 2}, {3, 2}};
  // Context 1 lists entries 1 and 3 as rows 0 and 1, so a row number and an entry number differ
  // throughout this test.
  int32_t context = 1;
  whenshown<TParamEditForm>([](TParamEditForm& form) {
    QTreeWidget* list = listof(form);
    EXPECT_EQ(column(list, 0), (QStringList{"b1", "b3"}));
    EXPECT_FALSE(form.findChild<QWidget*>("ContextPanel")->isHidden());
    EXPECT_EQ(form.findChild<QLabel*>("ContextLabel")->text(), "Context:");
    for (int row = 0; row < 2; ++row) {
      list->setCurrentItem(list->topLevelItem(row));
      press(list, Qt::Key_Return);
    }
    EXPECT_EQ(column(list, 2), (QStringList{"Yes", "Yes"}));
    EXPECT_TRUE(form.findChild<QPushButton*>("ResetBtn")->isEnabled());
    // Ctrl+Backspace resets all the listed rows after the scripted question, while plain Backspace
    // puts back a single one.
    press(&form, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(column(list, 2), (QStringList{"No", "No"}));
    EXPECT_FALSE(form.marked(0));
    EXPECT_FALSE(form.findChild<QPushButton*>("ResetBtn")->isEnabled());
    form.findChild<QPushButton*>("OkBtn")->click();
  });
  EXPECT_EQ(request.run(0, 0, &context), mrOk);
  // Rows 0 and 1 go out as entries 1 and 3. The toggles are tried with apply 0, the reset hands
  // the old values back with apply 1, and the full check is given the context index.
  EXPECT_EQ(calls, (std::vector<std::string>{"input 1 Yes 0", "input 3 Yes 0", "input 1 No 1", "input 3 No 1",
                                             "fullcheck 1"}));
  EXPECT_EQ(context, 1);
  EXPECT_TRUE(AnsweredAsScripted(prompts));

  // A context the request does not name opens the first; the choice made
  // goes back to the engine.
  calls.clear();
  // There are two contexts, so 7 is out of range and the list opens with index 0, the entries of
  // A.
  context = 7;
  whenshown<TParamEditForm>([](TParamEditForm& form) {
    EXPECT_EQ(column(listof(form), 0), (QStringList{"a0", "a2"}));
    auto* combo = form.findChild<QComboBox*>("ContextCombo");
    // Switching the context refills the list at once, and the full check and the returned index
    // follow the new choice.
    combo->setCurrentIndex(1);
    EXPECT_EQ(column(listof(form), 0), (QStringList{"b1", "b3"}));
    form.findChild<QPushButton*>("OkBtn")->click();
  });
  EXPECT_EQ(request.run(0, 0, &context), mrOk);
  EXPECT_EQ(context, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"fullcheck 1"}));
}

// A script that keeps the caption of each box, empty for the
// application's.
class CaptionedPrompts : public ScriptedPrompts {
public:
  using ScriptedPrompts::ScriptedPrompts;
  // Both overrides add one caption per box, in the order shown, so the list lines up with the
  // script.
  PromptButton message(BoxKind kind, const QString& text, unsigned buttons) override
  {
    captions.append(QString());
    return ScriptedPrompts::message(kind, text, buttons);
  }
  PromptButton captionedmessage(BoxKind kind, const QString& caption, const QString& text, unsigned buttons) override
  {
    captions.append(caption);
    // The qualified call goes straight to the base class, so the override above does not run and
    // no second caption is added.
    return ScriptedPrompts::message(kind, text, buttons);
  }
  QStringList captions;
};

TEST_F(Dialogs, ARefusedTextIsAskedAgainAndAFailedFullCheckKeepsTheEditorOpen)
{
  auto owned = std::make_unique<CaptionedPrompts>("error | ok | Not this value\n"
                                                  "error | ok | Sizes do not add up\n");
  CaptionedPrompts& prompts = *owned;
  installprompts(std::move(owned));
  Request request;
  request.add("Size", "10");
  request.add("Name", "line");
  refused = {"abc"};
  fullchecks = {"Sizes do not add up", ""};
  whenshown<TParamEditForm>([](TParamEditForm& form) {
    QTreeWidget* list = listof(form);
    // The value dialog twice: "abc" is refused, then "12" is taken.
    auto answer = [](const QString& text) {
      // This step is armed from within the editor's own step. It fires in the event loop of the
      // value dialog that Enter opens.
      whenshown<TValueEditForm>([text](TValueEditForm& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Size");
        auto* edit = dialog.findChild<QLineEdit*>("ValueEdit");
        EXPECT_EQ(edit->selectedText(), edit->text()) << "the edit box's text is selected";
        edit->setText(text);
        dialog.findChild<QPushButton*>("OkBtn")->click();
      });
    };
    answer("abc");
    // The second answer is armed from a timer of its own, which puts its look for a dialog behind
    // that of "abc".
    QTimer::singleShot(0, [answer] { answer("12"); });
    // Returns only when the value dialogs are over, so the row can be checked right after it.
    press(list, Qt::Key_Return);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "12");
    EXPECT_TRUE(form.marked(0));

    // No row selected: Enter does nothing.
    list->setCurrentItem(nullptr);
    press(list, Qt::Key_Return);

    // F5 accepts like OK: the first full check takes the queued error and the editor stays, the
    // second takes the empty answer and closes it.
    press(&form, Qt::Key_F5);
    EXPECT_TRUE(form.isVisible()) << "a failed full check keeps the editor";
    press(&form, Qt::Key_F5);
  });
  EXPECT_EQ(request.run(0, 0), mrOk);
  // The refused text was tried as well, Enter without a selected row left no call, and accepting
  // the editor does not send "12" again.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"input 0 abc 0", "input 0 12 0", "fullcheck 0", "fullcheck 0"}));
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  // The refused value comes under a caption of its own, the failed full check under the
  // application's.
  EXPECT_EQ(prompts.captions, QStringList({"Error: Invalid Value", QString()}));
}

TEST_F(Dialogs, AbortInTheValueDialogAbortsTheEditorAndReadOnlyListsEditNothing)
{
  Request request;
  request.add("Size", "10");
  whenshown<TParamEditForm>([](TParamEditForm& form) {
    // Armed before Enter is pressed, since that press blocks in the value dialog until Ctrl+Q ends
    // it.
    whenshown<TValueEditForm>(
        [](TValueEditForm& dialog) { press(dialog.findChild<QLineEdit*>("ValueEdit"), Qt::Key_Q, Qt::ControlModifier); });
    press(listof(form), Qt::Key_Return);
  });
  EXPECT_EQ(request.run(0, 0), mrAbort);

  whenshown<TParamEditForm>([](TParamEditForm& form) {
    EXPECT_FALSE(form.findChild<QPushButton*>("OkBtn")->isEnabled());
    // In a read-only list Enter opens no value dialog. No step is armed for one, so a dialog
    // opening here would block the test.
    press(listof(form), Qt::Key_Return);
    form.findChild<QPushButton*>("AbortBtn")->click();
  });
  EXPECT_EQ(request.run(1, 0), mrAbort);
  // Covers both runs: neither the aborted edit nor the read-only list sent a value or asked for a
  // full check.
  EXPECT_TRUE(calls.empty());
}

TEST_F(Dialogs, TheParameterEditorWaitsForTheSplashToGo)
{
  TForm1 main;
  TCopyRightForm about;
  main.setaboutbox(&about);
  main.setsplashinterval(20);
  about.show();
  Request request;
  request.add("Size", "10");
  // The step runs once the editor is the modal form, so finding the splash already hidden shows
  // which of the two came first.
  whenshown<TParamEditForm>([&about, &main](TParamEditForm& form) {
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(main.splashdone());
    form.findChild<QPushButton*>("AbortBtn")->click();
  });
  EXPECT_EQ(request.run(0, 0), mrAbort);
  // TearDown does not reset this flag, so the test clears it itself.
  ApplicationCreated = false;
}

TEST_F(Dialogs, UserMenuEscapeAnswersTheLastItemAndCtrlQAsksFirst)
{
  ScriptedPrompts& prompts = script("warning | no | Abort immediately and lose all data?\n"
                                    "warning | yes | Abort immediately and lose all data?\n");
  TUserMenuForm menu;
  const QStringList items{"Manual assign", "Peak-time Weight", "Quit"};
  // The same menu object serves every question below, so this pointer stays valid throughout.
  auto* list = menu.findChild<QListWidget*>("MenuList");

  whenshown<TUserMenuForm>([list](TUserMenuForm&) { press(list, Qt::Key_Escape); });
  // Escape gives index 2, the last of three items, and not -1, which is kept for an abort.
  EXPECT_EQ(menu.ask("Kestrava   User Menu", items), 2);
  EXPECT_EQ(menu.windowTitle(), "Kestrava   User Menu");

  whenshown<TUserMenuForm>([list](TUserMenuForm& form) {
    EXPECT_EQ(list->currentRow(), 1) << "the item asked for is selected";
    // No selection: Enter does nothing.
    list->setCurrentRow(-1);
    press(list, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    // No keeps the menu, Yes aborts.
    press(list, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(form.isVisible());
    // The two scripted answers are used in order: the first Ctrl+Q got No and left the menu open,
    // this one gets Yes.
    press(list, Qt::Key_Q, Qt::ControlModifier);
  });
  EXPECT_EQ(menu.ask("Kestrava", items, 1), -1);

  whenshown<TUserMenuForm>([list](TUserMenuForm&) {
    list->setCurrentRow(1);
    press(list, Qt::Key_Return);
  });
  EXPECT_EQ(menu.ask("Kestrava", items), 1);
  EXPECT_TRUE(AnsweredAsScripted(prompts));

  QuitRequested = true;
  // No step is armed, so a menu that did open would have nobody to close it.
  EXPECT_EQ(menu.ask("Kestrava", items), -1) << "a quit under way answers at once";
}

TEST_F(Dialogs, RunPreferencesApplyWhatComesBeforeANonNumber)
{
  ScriptedPrompts& prompts = script("error | ok | 'abc' is not a valid integer value\n");
  // These settings are global and TearDown does not restore them, so the old values are saved here
  // and put back at the end. The test uses only EXPECT, which does not stop it before that.
  const int32_t initialage = InitialMaxAge.load(), priority = GAPriority.load();
  InitialMaxAge = 100;
  GAPriority = -2;
  genstep = 500;
  TRunPrefsForm form;
  form.show();
  auto* age = form.findChild<QLineEdit*>("MaxAgeEdit");
  auto* step = form.findChild<QLineEdit*>("GenStepEdit");
  auto* bar = form.findChild<QSlider*>("PriorityBar");
  EXPECT_EQ(age->text(), "100");
  EXPECT_EQ(step->text(), "500");
  EXPECT_EQ(bar->value(), -2);

  age->setText("250");
  step->setText("abc");
  bar->setValue(1);
  // The fields are applied in the order age, step, priority. "abc" stops at the second, so 250 is
  // already in force while the priority stays at -2.
  form.findChild<QPushButton*>("OkBtn")->click();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(InitialMaxAge.load(), 250);
  EXPECT_EQ(GAPriority.load(), -2);
  EXPECT_EQ(calls, (std::vector<std::string>{"setmaxage 250"}));
  EXPECT_TRUE(AnsweredAsScripted(prompts));

  calls.clear();
  step->setText("77");
  form.findChild<QPushButton*>("OkBtn")->click();
  EXPECT_FALSE(form.isVisible());
  // The second OK starts from the top and sets the age again before the step and the priority.
  EXPECT_EQ(calls, (std::vector<std::string>{"setmaxage 250", "setstep 77", "priority 1"}));
  EXPECT_EQ(GAPriority.load(), 1);
  InitialMaxAge = initialage;
  GAPriority = priority;
}

TEST_F(Dialogs, TextInputKeepsLatin1BytesThroughTheForm)
{
  TGetTxtForm form;
  char buffer[TextBufferBytes];
  std::strcpy(buffer, "old");
  // 300 characters of e acute: one byte each, cut to 255.
  whenshown<TGetTxtForm>([](TGetTxtForm& shown) {
    auto* edit = shown.findChild<QLineEdit*>("TextEdit");
    EXPECT_EQ(edit->text(), "old");
    EXPECT_EQ(edit->selectedText(), "old");
    EXPECT_EQ(shown.findChild<QLabel*>("PromptLabel")->text(), "Name?");
    edit->setText(QString(300, QChar(0xE9)));
    shown.findChild<QPushButton*>("OkBtn")->click();
  });
  // The real forms answer here instead of a script. The scripted service waits in `previous` and
  // goes back at the end, so TearDown can still check it.
  auto previous = installprompts(std::make_unique<FormPrompts>());
  EXPECT_EQ(AskText("Name?", buffer), 1);
  EXPECT_EQ(std::strlen(buffer), 255u);
  // In Latin-1 the character is the single byte 0xE9, where UTF-8 would take two. The cast matters
  // because a signed char would compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(buffer[254]), 0xE9);

  whenshown<TGetTxtForm>([](TGetTxtForm& shown) { shown.findChild<QPushButton*>("CancelBtn")->click(); });
  // Cancel is told by the 0 and also empties the buffer, so the earlier text does not survive it.
  EXPECT_EQ(AskText("Name?", buffer), 0);
  EXPECT_STREQ(buffer, "");
  installprompts(std::move(previous));
}

TEST_F(Dialogs, TaskWindowShowsTheEnginesProgressAndRefusesTheUsersClose)
{
  TThTaskForm form;
  // The same call is made before and after show(), so the hidden window is the only difference.
  MMIRunThreadProgress(3, 10, 1, "Sorting");
  EXPECT_EQ(form.findChild<QLabel*>("TaskLabel")->text(), "A task") << "nothing while it is hidden";

  form.show();
  EXPECT_EQ(form.windowTitle(), "Kestrava Multi-Product Equal Piles MGGATask in Progress");
  MMIRunThreadProgress(3, 10, 1, "Sorting");
  auto* bar = form.findChild<QProgressBar*>("ProgressBar1");
  EXPECT_EQ(form.findChild<QLabel*>("TaskLabel")->text(), "Sorting");
  EXPECT_FALSE(form.findChild<QWidget*>("ProgressPanel")->isHidden());
  EXPECT_EQ(bar->maximum(), 10);
  EXPECT_EQ(bar->value(), 3);
  EXPECT_FALSE(form.findChild<QWidget*>("StopPanel")->isHidden());
  const int tall = form.height();

  // A zero total hides the bar, a zero flag the stop panel, and a null text brings back the
  // default label.
  MMIRunThreadProgress(0, 0, 0, nullptr);
  EXPECT_EQ(form.findChild<QLabel*>("TaskLabel")->text(), "A task");
  EXPECT_TRUE(form.findChild<QWidget*>("ProgressPanel")->isHidden());
  EXPECT_TRUE(form.findChild<QWidget*>("StopPanel")->isHidden());
  EXPECT_LT(form.height(), tall) << "the height fits the visible panels";

  // The user's close is ignored; the same call works once ShuttingDown is set. TearDown clears the
  // flag again.
  form.close();
  EXPECT_TRUE(form.isVisible());
  ShuttingDown = true;
  form.close();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(Dialogs, MagnifierCopiesTheSquareAroundThePointTwiceEnlarged)
{
  QImage source(200, 200, QImage::Format_RGB32);
  source.fill(Qt::white);
  source.setPixel(90, 80, qRgb(255, 0, 0));
  source.setPixel(0, 0, qRgb(0, 0, 255));
  TMagnifyForm magnifier;
  // 128 pixels at twice the size show a square of 64, which reaches 32 to the left of and above
  // the point.
  EXPECT_EQ(magnifier.size(), QSize(128, 128));

  // Around (100, 100) the square begins at (68, 68): (90, 80) lands on
  // (44, 24) and covers two pixels each way.
  magnifier.magnify(source, QPoint(100, 100));
  const QImage& image = magnifier.image();
  for (QPoint at : {QPoint(44, 24), QPoint(45, 25)})
    EXPECT_EQ(image.pixel(at), qRgb(255, 0, 0)) << at.x() << "," << at.y();
  // Column 46 is 46 / 2 + 68 = 91 in the source, the white neighbour of the red pixel.
  EXPECT_EQ(image.pixel(46, 24), qRgb(255, 255, 255));
  // The cross runs through column and row 64, the middle of the 128 pixels, and is drawn over the
  // copied picture.
  EXPECT_EQ(image.pixel(64, 10), qRgb(0, 0, 0)) << "the cross";
  EXPECT_EQ(image.pixel(10, 64), qRgb(0, 0, 0));

  // Near the corner, what lies outside the bitmap is white and the red
  // pixel of the last copy is gone.
  magnifier.magnify(source, QPoint(10, 10));
  EXPECT_EQ(magnifier.image().pixel(20, 20), qRgb(255, 255, 255));
  // The square now begins at 10 - 32 = -22, so the blue pixel at (0, 0) lands on (0 + 22) * 2 = 44
  // both ways. Position (20, 20) would be source pixel (-12, -12), outside the bitmap.
  EXPECT_EQ(magnifier.image().pixel(44, 44), qRgb(0, 0, 255));
  EXPECT_EQ(magnifier.image().pixel(45, 45), qRgb(0, 0, 255));
  EXPECT_EQ(magnifier.image().pixel(44, 24), qRgb(255, 255, 255));
}

TEST_F(Dialogs, AboutBoxShowsTheReleaseNames)
{
  // The application may already exist when this test runs. It is created, and later deleted, only
  // if it was not there before.
  const bool made = softwarename() == nullptr;
  if (made) {
    ASSERT_NE(createapplication("host"), 0);
  }
  {
    TCopyRightForm box;
    box.show();
    EXPECT_EQ(box.productline(), "KestravaEP  8.4");
    EXPECT_EQ(box.height(), 187);
    EXPECT_EQ(box.windowTitle(), "Kestrava Multi-Product Equal Piles MGGA");
  }
  // The box without names can be checked only when this test made the application, because
  // deleting one that others use would disturb them.
  if (made) {
    deleteapplication();
    TCopyRightForm box;
    box.show();
    EXPECT_EQ(box.productline(), "") << "without names the panel is hidden";
    EXPECT_TRUE(box.findChild<QWidget*>("ProductPanel")->isHidden());
  }
}

TEST_F(Dialogs, MonitorAndEndNoticeTellWhatTheyShow)
{
  {
    TProgressWindow monitor;
    monitor.show();
    monitor.hide();
  }
  // Read after the window has been destroyed: showing and hiding report once each, and the
  // destructor adds nothing.
  EXPECT_EQ(calls, (std::vector<std::string>{"monitor 1", "monitor 0"}));

  // Cleared first, so that finding it set below is the work of show().
  EndMessageShown = false;
  TEndMsgForm notice;
  notice.show();
  EXPECT_TRUE(EndMessageShown.load());
  EXPECT_TRUE(notice.findChild<QPushButton*>("EndBtn")->isHidden());
  // The notice has its button hidden here, yet Escape still closes it.
  press(&notice, Qt::Key_Escape);
  EXPECT_FALSE(notice.isVisible());
  EndMessageShown = false;
}

} // namespace
