/*
 * Calls the functions that feed the main form directly, with the form, the work text pane or the
 * global flags read back as the result. Tests that can bring up a box or a menu take their answers
 * from a script. The argument table, the flags, the pane's pointer and the current folder belong
 * to the process and outlive a test, so whoever changes one puts it back. Order matters for the
 * form: it reads the argument table while it is built, so StoreArgs comes first, whereas tools,
 * help entries and the toolbar state are handed to a form that already exists.
 */
#include "ui/formcallbacks.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/qtapp.h"
#include "tests/ui/scriptedtest.h"
#include "ui/argtable.h"
#include "ui/mainform.h"
#include "platform/prompts/prompts.h"
#include "ui/runglobals.h"
#include "platform/prompts/scriptedprompts.h"
#include "ui/uiglobals.h"
#include "ui/worktext.h"

namespace {

// The flags the tests raise are lowered again afterwards.
class ScriptedForm : public ScriptedTest {
protected:
  void TearDown() override
  {
    // ExternalMode is not lowered here; the test that changes it resets it itself.
    ScriptedTest::TearDown();
    GARunning = false;
    QuitRequested = false;
    MenuQuit = false;
    MsgBoxOpen = false;
    ApplicationCreated = false;
  }
};

TEST(StoreArgs, KeepsAtMostTheTableAndNeverReadsPastTheCount)
{
  std::vector<std::string> many;
  for (int i = 0; i < 70; ++i)
    many.push_back("-x" + std::to_string(i));
  // The pointers are taken only once the strings are all in place, since a growing vector moves
  // its strings and would leave earlier pointers dangling.
  std::vector<const char*> manyptrs;
  for (const auto& s : many)
    manyptrs.push_back(s.c_str());
  const char* withnull[] = {"Java class", nullptr, "-i"};
  // The 70 strings start at "-x0", so a last one of "-x64" means 65 are kept. A null entry still
  // takes its place and counts, while a null vector stores nothing whatever the count says.
  struct {
    const char* name;
    int32_t count;
    const char* const* argv;
    int32_t stored;
    std::string last;
  } cases[] = {
      {"70 strings", 70, manyptrs.data(), MaxArgs, "-x64"},
      {"a negative count", -3, withnull, 0, ""},
      {"no vector", 2, nullptr, 0, ""},
      {"a null entry", 3, withnull, 3, "-i"},
      {"fewer than given", 1, withnull, 1, "Java class"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoreArgs(c.count, c.argv);
    EXPECT_EQ(ArgCount(), c.stored);
    // With nothing stored this asks for index -1, which has to read as empty like the index just
    // past the end.
    EXPECT_EQ(ArgStr(ArgCount() - 1), c.last);
    EXPECT_EQ(ArgStr(ArgCount()), "");
    EXPECT_EQ(ArgStr(-1), "");
  }
  StoreArgs(3, withnull);
  EXPECT_EQ(ArgStr(1), "");
  // Empties the table, which otherwise keeps pointing the forms of later tests at these arguments.
  StoreArgs(0, nullptr);
}

TEST(QtFileFilter, PairsBecomeTheToolkitsForm)
{
  // Input alternates description and patterns, split at the bars. Patterns are added in
  // parentheses unless the description has them so already; a bare mention as in "also *.sol" does
  // not count. Semicolons between patterns turn into blanks, and a description without patterns is
  // dropped.
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {nullptr, ""},
      {"", ""},
      {"Solution (*.sol)|*.sol", "Solution (*.sol)"},
      {"Solution, also *.sol|*.sol", "Solution, also *.sol (*.sol)"},
      {"Text|*.txt|All|*.*", "Text (*.txt);;All (*.*)"},
      {"Lines (*.tsv;*.csv)|*.tsv;*.csv|Old|*.dta;*.dat", "Lines (*.tsv *.csv);;Old (*.dta *.dat)"},
      {"Text|*.txt|Dangling", "Text (*.txt)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in ? c.in : "null");
    EXPECT_EQ(qtfilefilter(c.in).toStdString(), c.out);
  }
}

TEST_F(ScriptedForm, TheUserMenuAnswersTheChosenItemAndAnAbortArmsNoQuit)
{
  ScriptedPrompts& prompts = script("menu | =1 | Colours   pick one\n"
                                    "menu | cancel | Colours\n");
  char title[] = "Colours", message[] = "pick one", red[] = "red", green[] = "green";
  // Title, message, then the items; the remaining places are null, and the transcript below shows
  // that the list ends at the first of them.
  char* menu[35] = {title, message, red, green};
  EXPECT_EQ(MMIMenu(menu), 1);
  EXPECT_FALSE(MenuQuit.load());
  EXPECT_EQ(MMIMenu(menu), -1);
  // The abort marks the main window's next close as one that asks nothing;
  // outside a run nothing more.
  EXPECT_TRUE(MenuQuit.load());
  EXPECT_FALSE(QuitRequested.load());
  // A quit already requested answers at once, without a menu.
  QuitRequested = true;
  EXPECT_EQ(MMIMenu(menu), -1);
  // The quit is still requested here, so a null menu gets the same early answer.
  EXPECT_EQ(MMIMenu(nullptr), -1);
  EXPECT_TRUE(AnsweredAsScripted(prompts));
  EXPECT_EQ(prompts.transcript().front().toStdString(), "menu | =1 | Colours   pick one | red;green");
}

TEST_F(ScriptedForm, ToolsAndHelpEntriesShowUpToTheirRoom)
{
  script("");
  TForm1 form;
  EXPECT_FALSE(form.toolsmenu()->menuAction()->isVisible());
  // One more than there is room for, in both loops: "tool 16" and "help 5" must vanish without
  // pushing out an earlier entry.
  for (int k = 0; k < 17; ++k)
    MMIRegisterTool(("tool " + std::to_string(k)).c_str());
  for (int k = 0; k < 6; ++k)
    MMIRegisterHelp(("help " + std::to_string(k)).c_str());
  EXPECT_TRUE(form.toolsmenu()->menuAction()->isVisible());

  // The engine's entries, not the menu's own (Help's "Wizard", "Usage",
  // Tools' "Specify web browser").
  auto visibletexts = [](QMenu* menu) {
    std::vector<std::string> texts;
    for (QAction* action : menu->actions())
      if (action->isVisible() && !action->isSeparator() &&
          (action->objectName().startsWith("HelpOpt") || action->objectName().startsWith("Tool")))
        texts.push_back(action->text().toStdString());
    return texts;
  };
  const auto tools = visibletexts(form.toolsmenu());
  // Stops the test on a wrong size, since front and back of an empty vector are undefined.
  ASSERT_EQ(tools.size(), 16u);
  EXPECT_EQ(tools.front(), "tool 0");
  EXPECT_EQ(tools.back(), "tool 15");
  const auto helps = visibletexts(form.helpmenu());
  ASSERT_EQ(helps.size(), 5u);
  EXPECT_EQ(helps.back(), "help 4");
}

TEST_F(ScriptedForm, TheToolbarStateIsCopiedAndGivenBack)
{
  script("");
  TForm1 form;
  const uint8_t states[6] = {1, 0, 0, 1, 0, 1};
  std::string open = "Open the line";
  MMISetToolbarState(states, open.c_str(), nullptr, "stop", nullptr, nullptr, "exit");
  // Overwrites the caller's string after the call; a form that had kept only the pointer would no
  // longer show "Open the line".
  open = "changed by the engine afterwards";
  ASSERT_TRUE(form.hastoolbarstate());
  EXPECT_EQ(form.toolbarstate()->buttons, (std::array<uint8_t, 6>{1, 0, 0, 1, 0, 1}));
  EXPECT_EQ(form.toolbarstate()->texts, (QStringList{"Open the line", "", "stop", "", "", "exit"}));
  MMISetToolbarState(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(form.hastoolbarstate());
}

TEST_F(ScriptedForm, CloseIsRefusedWhileABoxIsUpAndADropWhileARunGoesOn)
{
  ScriptedPrompts& prompts = script("error | ok | Stop it before dropping new data.\n");
  TForm1 form;
  form.ShowWizardState(5);
  MsgBoxOpen = true;
  EXPECT_FALSE(form.close());
  // A refused close must leave the form as it was: same wizard state, still accepting drops, not
  // terminating.
  EXPECT_EQ(form.wizardstate(), 5);
  EXPECT_TRUE(form.acceptDrops());
  EXPECT_FALSE(form.terminating());
  // Lowered first, so that the drop below meets the running search alone.
  MsgBoxOpen = false;

  GARunning = true;
  form.filesdropped("/tmp/line.tsv", false);
  EXPECT_FALSE(form.runthreadbusy());
  EXPECT_TRUE(AnsweredAsScripted(prompts));
}

TEST(WriteWorkText, KeepsTheNewestLinesBelowTheLimitWhileShown)
{
  QPlainTextEdit pane;
  SetWorkTextPane(&pane);
  // Text written while the pane is hidden is discarded, not kept for later.
  WriteWorkText("hidden");
  EXPECT_TRUE(pane.document()->isEmpty());

  pane.show();
  // Lines of 999 characters, 1000 with their break, numbered 00 to 39.
  auto numbered = [](int i) { return (i < 10 ? "0" : "") + std::to_string(i) + std::string(997, 'x'); };
  for (int i = 0; i < 40; ++i)
    WriteWorkText(numbered(i).c_str());
  const QTextDocument* document = pane.document();
  EXPECT_EQ(document->characterCount(), WorkTextLimit);
  EXPECT_EQ(document->firstBlock().text().toStdString(), numbered(8));
  // One more character takes the oldest line away.
  WriteWorkText(nullptr);
  EXPECT_LE(document->characterCount(), WorkTextLimit);
  EXPECT_EQ(document->blockCount(), 32);
  EXPECT_EQ(document->firstBlock().text().toStdString(), numbered(9));
  EXPECT_EQ(document->lastBlock().previous().text().toStdString(), numbered(39));
  EXPECT_EQ(document->lastBlock().text(), "");
  // The pane is a local, so the global pointer to it is cleared before it is destroyed.
  SetWorkTextPane(nullptr);
}

TEST_F(ScriptedForm, TheWindowReadsTheWorkingFolderAndExternalModeUpToTheFirstAt)
{
  script("");
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString before = QDir::currentPath();
  const std::string there = "-w" + folder.path().toStdString();
  // A bare "-w" takes the folder part of the first argument, here the temporary folder; no file
  // named host is needed.
  const std::string host = folder.path().toStdString() + "/host";
  struct {
    const char* name;
    std::vector<const char*> args;
    bool external;
    QString current;
  } cases[] = {
      {"-i", {"Java class", "-i", "-p32"}, true, before},
      {"-i after @", {"Java class", "@", "-i"}, false, before},
      {"-i with a value", {"Java class", "-ix"}, false, before},
      {"-w with a folder", {"Java class", there.c_str()}, false, folder.path()},
      {"-w alone: the host's folder", {host.c_str(), "-w"}, false, folder.path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Lowered for each case, or the true left by the first would show in the others.
    ExternalMode = false;
    StoreArgs(static_cast<int32_t>(c.args.size()), c.args.data());
    TForm1 form;
    EXPECT_EQ(ExternalMode.load(), c.external);
    // Both sides are resolved first, since the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(QDir::currentPath()).canonicalPath(), QDir(c.current).canonicalPath());
    // Back to the start, because later cases expect that folder and the temporary one is deleted
    // at the end.
    QDir::setCurrent(before);
  }
  StoreArgs(0, nullptr);
  ExternalMode = false;
}

} // namespace
