// The application object, the start-up exports that need no product
// classes, the GA parameter strings and the menu descriptor.
#include "engine/app/tavuapplication.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/api/hostmenu.h"
#include "engine/api/tavumgga.h"
#include "engine/app/gaparameters.h"
#include "engine/api/runflags.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "tests/engine/layers/layertesting.h"
#include "tests/support/recordinghost.h"

namespace {

TEST(Application, NamesTheProduct)
{
  ASSERT_EQ(createapplication("/opt/kv/ui"), 1);
  EXPECT_STREQ(softwarename(), "KestravaEP");
  EXPECT_STREQ(releasename(), "8.4");
  EXPECT_STREQ(globalreleasename(), "8.4");
  EXPECT_EQ(buildnumber(), 0);
  EXPECT_EQ(runoptionname(), nullptr);
  EXPECT_EQ(stopoptionname(), nullptr);
  EXPECT_EQ(gaapplication->size, sizeof(tavuapplication));
  EXPECT_EQ(gaapplication->process, static_cast<int32_t>(getpid()));
  EXPECT_EQ(ntplatform, 0);
  utsname system{};
  ASSERT_EQ(uname(&system), 0);
  // Only the first two numbers of the kernel release count: "6.8.0-generic" gives major 6 and
  // minor 8.
  unsigned major = 0, minor = 0;
  ASSERT_EQ(std::sscanf(system.release, "%u.%u", &major, &minor), 2);
  EXPECT_EQ(gaapplication->osmajor, major);
  EXPECT_EQ(gaapplication->osminor, minor);
  // The recording host must exist before ThreadService is called, because the test reads the
  // logged message back from it.
  recordinghost host;
  EXPECT_EQ(gaapplication->ThreadService(7), 54321);
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0], "Inside ThreadService 7.");
  EXPECT_EQ(threadcall(1, 2), 1);
  EXPECT_EQ(threadcallend(1, 2), 1);
  deleteapplication();
  EXPECT_EQ(gaapplication, nullptr);
  EXPECT_EQ(softwarename(), nullptr);
  EXPECT_EQ(threadcall(1, 2), 0);
}

TEST(Application, CreatingAgainReplacesTheObjectAndKeepsThePathUnlessGiven)
{
  ASSERT_EQ(createapplication("/first/ui"), 1);
  QMapplication* first = gaapplication;
  ASSERT_EQ(createapplication(nullptr), 1);
  EXPECT_NE(gaapplication, nullptr);
  (void)first; // freed by the second call; LeakSanitizer checks that
  // The null path of the second call left "/first/ui" in place, and the file name replaces what
  // follows its last slash.
  EXPECT_STREQ(gaapplication->appfilepath("x", 0), "/first/x");
  deleteapplication();
  deleteapplication(); // a second delete is harmless
}

// The expected path is the host path up to and including its last slash, followed by the name.
// Without a slash the whole host path stays in front, so "ui" gives "uiClipbTmp.tsv". A nonzero
// replacement character takes the place of each slash in the result.
TEST(Application, FilePathBesideTheHostProgram)
{
  struct {
    const char* host;
    const char* name;
    char replacement;
    const char* expect;
  } cases[] = {
      {"/Prog/ui", "ClipbTmp.tsv", 0, "/Prog/ClipbTmp.tsv"},
      {"/Prog/ui", "ClipbTmp.tsv", '\\', "\\Prog\\ClipbTmp.tsv"},
      {"ui", "ClipbTmp.tsv", 0, "uiClipbTmp.tsv"},
      {"/Prog/", "a", 0, "/Prog/a"},
      {"", "a", 0, "a"},
  };
  ASSERT_EQ(createapplication(nullptr), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " + " + c.name);
    sethostpath(c.host);
    EXPECT_STREQ(gaapplication->appfilepath(c.name, c.replacement), c.expect);
  }
  EXPECT_EQ(gaapplication->appfilepath(nullptr, 0), nullptr);
  deleteapplication();
  // The host path is a global that outlives the application object, so it is emptied here to keep
  // it from reaching later tests.
  sethostpath("");
}

TEST(Application, FilePathsOverTheLimitAnswerNull)
{
  QMapplication app;
  // The host path is cut at 1024 characters.
  std::string longpath = "/" + std::string(1100, 'p');
  sethostpath(longpath.c_str());
  EXPECT_EQ(hostpath.size(), hostpathlimit);
  std::string folder = "/" + std::string(1000, 'f') + "/ui";
  sethostpath(folder.c_str());
  // The folder part kept from the host path is 1 + 1000 + 1 = 1002 characters, which leaves 22 for
  // the name. That makes exactly 1024, the longest path answered; one more character gives null.
  std::string fits(1024 - 1002, 'n');
  const char* path = app.appfilepath(fits.c_str(), 0);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path).size(), 1024u);
  EXPECT_EQ(app.appfilepath((fits + "n").c_str(), 0), nullptr);
  sethostpath("");
}

TEST(Application, ThePopulationLogsTheSystemLine)
{
  ASSERT_EQ(createapplication(nullptr), 1);
  {
    // The fixture lives only in this inner block, so the population has ended when the links are
    // checked for null after it.
    layerfixture run(layerkind::binpacking);
    ASSERT_TRUE(run.started);
    char line[64];
    std::snprintf(line, sizeof line, "Linux %u.%u\n", gaapplication->osmajor, gaapplication->osminor);
    EXPECT_NE(run.host.logtext().find(line), std::string::npos) << run.host.logtext();
    // The binding filled the application's links.
    EXPECT_EQ(gaapplication->pop, gapopulation);
    EXPECT_EQ(gaapplication->inst, curinstance);
    EXPECT_EQ(gaapplication->bestcopy, templateindi);
  }
  // The population's end clears them.
  EXPECT_EQ(gaapplication->pop, nullptr);
  EXPECT_EQ(gaapplication->inst, nullptr);
  deleteapplication();
}

TEST(GaParameters, KeepTheAnnouncedNumberOfCopies)
{
  setnuberofgaparameters(2);
  std::string first = "/host/ui";
  setgaparameterstring(first.c_str());
  first[1] = 'X'; // the engine keeps its own copy
  setgaparameterstring("second");
  // Two strings were announced, so this third one is dropped and index 2 answers null.
  setgaparameterstring("third");
  EXPECT_STREQ(gaparameter(0), "/host/ui");
  EXPECT_STREQ(gaparameter(1), "second");
  EXPECT_EQ(gaparameter(2), nullptr);
  EXPECT_EQ(gaparameter(-1), nullptr);
  // A new announcement forgets the strings before it.
  setnuberofgaparameters(1);
  EXPECT_EQ(gaparameter(0), nullptr);
  // A null string is accepted without a crash, and its index still answers null.
  setgaparameterstring(nullptr);
  EXPECT_EQ(gaparameter(0), nullptr);
  // A negative announcement leaves room for no string, so the next one is ignored.
  setnuberofgaparameters(-5);
  setgaparameterstring("ignored");
  EXPECT_EQ(gaparameter(0), nullptr);
  // The announced number is capped at maxgaparameters, so the last usable index is maxgaparameters
  // - 1 although one string more is handed over below.
  setnuberofgaparameters(maxgaparameters + 100);
  for (int32_t i = 0; i < maxgaparameters + 1; ++i)
    setgaparameterstring("s");
  EXPECT_NE(gaparameter(maxgaparameters - 1), nullptr);
  EXPECT_EQ(gaparameter(maxgaparameters), nullptr);
  freegaparameters();
  EXPECT_EQ(gaparameter(0), nullptr);
}

TEST(StartUp, TakesTheHostPathFromTheFirstStringOnlyWithoutAnApplication)
{
  recordinghost host;
  setnuberofgaparameters(2);
  setgaparameterstring("/from/parameter/ui");
  setgaparameterstring("second");
  // No application exists yet, so the start-up makes one and takes its host path from string 0.
  // The strings must therefore be set before this call.
  ga_startup();
  ASSERT_NE(gapopulation, nullptr);
  ASSERT_NE(gaapplication, nullptr);
  EXPECT_STREQ(gaapplication->appfilepath("f", 0), "/from/parameter/f");
  EXPECT_STREQ(softwarename(), "KestravaEP");
  EXPECT_EQ(gapopulation->P, 32u);
  EXPECT_EQ(gaapplication->pop, gapopulation);
  EXPECT_EQ(gaparameter(0), nullptr); // freed by the start-up
  // A second start-up changes nothing.
  population* first = gapopulation;
  ga_startup();
  EXPECT_EQ(gapopulation, first);
  ga_cleanup();
  EXPECT_EQ(gapopulation, nullptr);
  // The clean-up has to null these globals along with the population, since a pointer left behind
  // would refer to freed objects.
  EXPECT_EQ(curinstance, nullptr);
  EXPECT_EQ(templateindi, nullptr);
  EXPECT_EQ(fittemplate, nullptr);
  EXPECT_NE(gaapplication, nullptr); // the clean-up leaves the application
  deleteapplication();

  // An application made by the host keeps its path.
  ASSERT_EQ(createapplication("/from/host/ui"), 1);
  setnuberofgaparameters(1);
  setgaparameterstring("/from/parameter/ui");
  ga_startup();
  EXPECT_STREQ(gaapplication->appfilepath("f", 0), "/from/host/f");
  ga_cleanup();
  deleteapplication();
  sethostpath("");
}

TEST(StartUp, AFastStopOfTheEngineBeforeDoesNotCarryOver)
{
  recordinghost host;
  // The request comes before the start-up, so ga_startup itself has to clear both flags, or the
  // new engine would begin with a stop pending.
  fastabortrequest();
  ga_startup();
  EXPECT_EQ(fastabortflag.load(), 0);
  EXPECT_EQ(abortpending.load(), 0);
  ga_cleanup();
  deleteapplication();
}

// Counts the item entries of a descriptor and checks it is null-ended.
int itemcount(char** menu)
{
  // Entry 0 is the title and entry 1 the message, so the items start at 2 and the first null ends
  // them.
  int n = 0;
  while (menu[2 + n] != nullptr)
    ++n;
  return n;
}

TEST(MenuDescriptor, FullDescriptorsStayNullEnded)
{
  char** menu = newmenu("Title", "Message");
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> texts;
  for (int i = 0; i < 33; ++i)
    texts.push_back("item " + std::to_string(i));
  for (int i = 0; i < 33; ++i)
    ASSERT_TRUE(addmenuitems(menu, {texts[i].c_str()}));
  // Of the 33 items 32 are kept, in entries 2 to 33, which leaves entry 34 for the closing null.
  // The call for the surplus item still answers true.
  EXPECT_EQ(itemcount(menu), 32);
  EXPECT_STREQ(menu[33], "item 31");
  EXPECT_EQ(menu[34], nullptr);
  freemenu(menu);
}

TEST(MenuDescriptor, PairsStopAtTheFirstZeroFlagAndAt28Items)
{
  char** menu = newmenu("T", "M");
  // The zero flag of "c" ends the list rather than skipping one entry, so "d" is left out although
  // its own flag is 1.
  ASSERT_TRUE(addmenuitempairs(menu, {{1, "a"}, {1, "b"}, {0, "c"}, {1, "d"}}));
  EXPECT_EQ(itemcount(menu), 2);
  EXPECT_STREQ(menu[3], "b");
  freemenu(menu);
  menu = newmenu("T", "M");
  // A null text ends the list just as a zero flag does, so only "a" is added.
  ASSERT_TRUE(addmenuitempairs(menu, {{1, "a"}, {1, nullptr}, {1, "d"}}));
  EXPECT_EQ(itemcount(menu), 1);
  freemenu(menu);
  menu = newmenu("T", "M");
  std::vector<std::string> texts(30, "x");
  for (int i = 0; i < 30; ++i)
    addmenuitempairs(menu, {{1, texts[i].c_str()}});
  // The limit holds for the whole menu and not for one call: 30 calls with one pair each stop at
  // 28 items, four fewer than addmenuitems allows.
  EXPECT_EQ(itemcount(menu), 28);
  freemenu(menu);
}

TEST(MenuDescriptor, ShowRaisesTheDialogStateAndAnswersTheChoice)
{
  recordinghost host;
  // The answer is scripted before the menu is shown, because showmenu returns what the host's menu
  // callback chooses.
  host.answermenu({1});
  char** menu = newmenu("T", "M");
  addmenuitems(menu, {"a", "b"});
  EXPECT_EQ(showmenu(menu), 1);
  // The dialog state must be down again once showmenu has returned, or the engine would go on
  // reporting an open dialog.
  EXPECT_EQ(dialogrunning(), 0);
  ASSERT_EQ(host.menus().size(), 1u);
  EXPECT_EQ(host.menus()[0], (std::vector<std::string>{"T", "M", "a", "b"}));
  freemenu(menu);
}

} // namespace
