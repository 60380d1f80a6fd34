// The run, instance, parameter and save exports: before start-up, on the
// multi-product layer (a line handed over as text) and on the toy problem.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/api/runflags.h"
#include "engine/api/tavumgga.h"
#include "engine/framework/fitness.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "engine/framework/qmapplic.h"
#include "engine/framework/timerclock.h"
#include "tests/engine/layers/multiproduct/mplbtesting.h"
#include "tests/engine/layers/multiproduct/randomline.h"
#include "tests/support/toyrun.h"

namespace {

// Before start-up (no application object, population, instance or
// template) every export answers its neutral value and touches nothing.
TEST(ExportsBeforeStartUp, AnswerTheirNeutralValues)
{
  ASSERT_EQ(gapopulation, nullptr);
  ASSERT_EQ(gaapplication, nullptr);
  recordinghost host;
  char text[] = "not a line";
  char* result = nullptr;
  char* choices = nullptr;
  char* items[22] = {};
  char* values = nullptr;
  int32_t generation = -7;
  int32_t age = -7;
  struct {
    const char* name;
    std::function<intptr_t()> call;
    intptr_t expect;
  } cases[] = {
      {"softwarename", [] { return reinterpret_cast<intptr_t>(softwarename()); }, 0},
      {"releasename", [] { return reinterpret_cast<intptr_t>(releasename()); }, 0},
      {"globalreleasename", [] { return reinterpret_cast<intptr_t>(globalreleasename()); }, 0},
      {"buildnumber", [] { return intptr_t{buildnumber()}; }, 0},
      {"runtitle", [] { return reinterpret_cast<intptr_t>(runtitle()); }, 0},
      {"runoptionname", [] { return reinterpret_cast<intptr_t>(runoptionname()); }, 0},
      {"stopoptionname", [] { return reinterpret_cast<intptr_t>(stopoptionname()); }, 0},
      {"importdata", [] { return intptr_t{importdata()}; }, 0},
      {"threadcall", [] { return intptr_t{threadcall(1, 2)}; }, 0},
      {"threadcallend", [] { return intptr_t{threadcallend(1, 2)}; }, 0},
      {"getmaxage", [] { return intptr_t{getmaxage()}; }, 100},
      {"getgenstep", [] { return intptr_t{getgenstep()}; }, 1000000},
      {"getgenandage", [&] { return intptr_t{getgenandage(&generation, &age)}; }, 0},
      {"randinstance", [] { return intptr_t{randinstance()}; }, 0},
      {"readinstance", [] { return intptr_t{readinstance("/nonexistent")}; }, 0},
      {"reruninstance", [] { return intptr_t{reruninstance()}; }, 0},
      {"randinstance4ext", [] { return randinstance4ext(); }, 0},
      {"readinstance4ext", [] { return readinstance4ext("/nonexistent"); }, 0},
      {"setinstancememio", [&] { return setinstancememio(text, &result); }, 0},
      {"freedata4ext", [] { return intptr_t{freedata4ext(1)}; }, 0},
      {"getdatafromclipboard", [] { return reinterpret_cast<intptr_t>(getdatafromclipboard()); }, 0},
      {"putresultinclipboard", [] { return intptr_t{putresultinclipboard()}; }, 0},
      {"MMIreset", [] { return intptr_t{MMIreset(0)}; }, 1},
      {"paramentrytype", [&] { return intptr_t{paramentrytype(0, &choices, &values)}; }, 0},
      {"paramentryinput", [] { return reinterpret_cast<intptr_t>(paramentryinput(0, "1", 1)); }, 0},
      {"paramfullcheck", [] { return reinterpret_cast<intptr_t>(paramfullcheck(0)); }, 0},
      {"runtool", [] { return intptr_t{runtool(1)}; }, 0},
      {"runhelp", [] { return intptr_t{runhelp(1)}; }, 0},
      {"ga_canclose", [] { return intptr_t{ga_canclose(0, 0)}; }, 1},
      {"Optimize", [] { return intptr_t{Optimize(1, 0)}; }, 0},
      {"ga_optimize", [] { return intptr_t{ga_optimize()}; }, 0},
      {"callpreloopfunc", [] { return intptr_t{callpreloopfunc()}; }, 0},
      {"calluserfunc", [] { return intptr_t{calluserfunc()}; }, 0},
      {"dialogrunning", [] { return intptr_t{dialogrunning()}; }, 0},
      {"getsavefilefilter", [] { return reinterpret_cast<intptr_t>(getsavefilefilter()); }, 0},
      {"beforesavesolution", [] { return intptr_t{beforesavesolution()}; }, 0},
      {"savesolution", [] { return intptr_t{savesolution("/tmp/kv-never-written")}; }, 0},
      {"savesolindi", [] { return intptr_t{savesolindi(0, "/tmp/kv-never-written")}; }, 0},
      {"savesolutiondirect", [] { return intptr_t{savesolutiondirect()}; }, 0},
      {"saveinstance", [] { return intptr_t{saveinstance("/tmp/kv-never-written")}; }, 0},
      {"savepopulation", [] { return intptr_t{savepopulation("p")}; }, 0},
      {"loadpopulation", [] { return intptr_t{loadpopulation("p")}; }, 0},
      {"grpopup", [&] { return intptr_t{grpopup(1, 2, 0, items)}; }, 0},
      {"grpopupoptcall", [] { return intptr_t{grpopupoptcall(1, 2, 0, 0)}; }, 0},
      {"grsetwinsize", [] { return intptr_t{grsetwinsize(800, 400, 0, 0)}; }, 0},
      {"grmousedn", [] { return intptr_t{grmousedn(1, 2, 0)}; }, 0},
      {"grmousehint", [] { return reinterpret_cast<intptr_t>(grmousehint(1, 2, 0)); }, 0},
      {"grkeydn", [] { return intptr_t{grkeydn(11, 2, 1, 2, 0)}; }, 0},
      {"cmdgrkeydn", [] { return intptr_t{cmdgrkeydn(11, 2, 1, 2)}; }, 0},
      {"grmousewheel", [] { return intptr_t{grmousewheel(1, 2, 0, 120)}; }, 0},
      {"grmouseup", [] { return intptr_t{grmouseup(1, 2, 0)}; }, 0},
      {"grmouseok4drag", [] { return intptr_t{grmouseok4drag(1, 2, 0)}; }, 0},
      {"grmousedrag", [] { return intptr_t{grmousedrag(1, 2, 3, 4, 0)}; }, 0},
      {"grmousedrop", [] { return intptr_t{grmousedrop(1, 2, 3, 4, 0)}; }, 0},
      {"grshowwinsatstart", [] { return intptr_t{grshowwinsatstart()}; }, 1},
      {"grwinhelp", [] { return intptr_t{grwinhelp(1, 2, 3)}; }, 0},
      {"graphdisplayglobal", [] { return intptr_t{graphdisplayglobal(nullptr, 0, 0)}; }, 0},
      {"graphdisplayindi", [] { return intptr_t{graphdisplayindi(0)}; }, 0},
      {"grsynchronizecall", [] { return intptr_t{grsynchronizecall(nullptr, 1, 2)}; }, 0},
      {"callgraphuserfunc", [] { return intptr_t{callgraphuserfunc()}; }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.expect);
  }
  // The setters and requests have nothing to act on and change nothing
  // that is read before start-up, apart from their own settings.
  updateinstancenow();
  setmaxage(5);
  updatemaxage(5);
  setstep(5);
  setmaxtime(5);
  SuspendAllThreads();
  ResumeAllThreads();
  SetPriorityOfAllThreads(1);
  setmainwinhandle(0);
  setwebbrowserexe(nullptr);
  interruptrequest();
  spendtime();
  showpop();
  EXPECT_EQ(getmaxage(), 100);
  EXPECT_EQ(generation, -7);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(choices, nullptr);
  EXPECT_STREQ(text, "not a line");
  EXPECT_EQ(access("/tmp/kv-never-written", F_OK), -1);
  EXPECT_EQ(host.messages(), (std::vector<std::string>{"Error: application not created.",
                                                       "Tried to save population\nto p",
                                                       "Tried to load population\nfrom p"}));
  clearrunflags();
}

TEST(ExportsBeforeStartUp, PopulationSettingsAreCheckedAndKept)
{
  recordinghost host;
  setpopulationsize(40);
  EXPECT_EQ(presetpopsize, 40u);
  setpopulationsize(-1);
  setpopulationsize(0x7FFFFFFF);
  EXPECT_EQ(presetpopsize, 40u);
  ASSERT_EQ(host.messages().size(), 2u);
  EXPECT_NE(host.messages()[1].find("2147483647"), std::string::npos) << host.messages()[1];
  setpopulationsize(0);
  setthreadconfig(21);
  EXPECT_EQ(threadconfig, 21u);
  EXPECT_EQ(threadconfigset, 1);
  setthreadconfig(-3);
  EXPECT_EQ(threadconfig, 21u);
  threadconfig = 0;
  threadconfigset = 0;
  setpopsavestep(4);
  EXPECT_EQ(popsavestep, 4u);
  setpopsavestep(0);
}

TEST(RunExports, StopRequestsFlagsAndAnswers)
{
  EXPECT_EQ(abortrequest(), 1);
  EXPECT_EQ(abortflag.load(), 1);
  EXPECT_EQ(abortpending.load(), 1);
  clearrunflags();
  instanceready = 1;
  EXPECT_EQ(fastabortrequest(), 1);
  EXPECT_EQ(instanceready.load(), 0);
  EXPECT_EQ(fastabortflag.load(), 1);
  EXPECT_EQ(abortpending.load(), 1);
  EXPECT_EQ(abortflag.load(), 0);
  clearrunflags();
}

// The multi-product layer with a random line handed over as text, as a
// host does it: setinstancememio, then Optimize with its handle.
class LineRun : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(run.started);
    text = randomline::make(14, 5).text();
  }
  intptr_t handover() { return setinstancememio(text.data(), &run.result); }

  mplbfixture run;
  std::string text;
};

TEST_F(LineRun, ReadyOnlyOnceThePopulationIsPrepared)
{
  intptr_t handle = handover();
  ASSERT_NE(handle, 0) << everything(run.host);
  EXPECT_EQ(instanceready.load(), 0);
  EXPECT_EQ(curinstance->externaltext, text.data());
  setstep(2);
  EXPECT_EQ(Optimize(handle, 0), TAVU_STOP_GENSTEP) << everything(run.host);
  EXPECT_EQ(instanceready.load(), 1);
  EXPECT_EQ(run.pop->instancestate, 3);
  int32_t generation = 0, age = 0;
  ASSERT_EQ(getgenandage(&generation, &age), 1);
  EXPECT_GT(generation, 0);
  EXPECT_EQ(getgenstep(), 2);
  // A stop asks for no question and ends it for good.
  fastabortrequest();
  EXPECT_EQ(instanceready.load(), 0);
  EXPECT_EQ(Optimize(0, 0), TAVU_STOP_USERBREAK);
  EXPECT_EQ(ga_canclose(0, 0), 1);
  EXPECT_EQ(run.result, nullptr);
  EXPECT_TRUE(run.host.questions().empty());
}

TEST_F(LineRun, AStopBetweenTwoCallsEndsTheNextContinuation)
{
  intptr_t handle = handover();
  ASSERT_NE(handle, 0);
  setstep(2);
  ASSERT_EQ(Optimize(handle, 0), TAVU_STOP_GENSTEP);
  int32_t before = run.pop->generation;
  abortrequest();
  EXPECT_EQ(Optimize(0, 0), TAVU_STOP_USERBREAK);
  EXPECT_EQ(run.pop->generation, before);
  EXPECT_EQ(abortflag.load(), 0);
  EXPECT_EQ(abortpending.load(), 0);
  // The request was used up: the next continuation searches again.
  setstep(run.pop->genthisrun + 2);
  EXPECT_EQ(Optimize(0, 0), TAVU_STOP_GENSTEP);
  EXPECT_GT(run.pop->generation, before);
}

// A stop asked for as a search ends, after its last poll (the log's last
// line of the search), with the generational step reached: the search
// answers it as a user break, with none left over, for Optimize and for
// ga_optimize alike; the next continuation searches.
TEST_F(LineRun, AStopAskedAsTheSearchEndsIsAnsweredNotLost)
{
  intptr_t handle = handover();
  ASSERT_NE(handle, 0);
  for (const bool continuation : {false, true}) {
    SCOPED_TRACE(continuation ? "ga_optimize" : "Optimize");
    bool asked = false;
    run.host.aftertext([&asked](const std::string& text) {
      if (!asked && text.find("Time elapsed was") != std::string::npos) {
        abortrequest();
        asked = true;
      }
    });
    setstep(continuation ? run.pop->genthisrun + 2 : 2);
    EXPECT_EQ(continuation ? ga_optimize() : Optimize(handle, 0), TAVU_STOP_USERBREAK) << everything(run.host);
    run.host.aftertext(nullptr);
    EXPECT_TRUE(asked);
    EXPECT_EQ(abortflag.load(), 0);
    EXPECT_EQ(abortpending.load(), 0);
  }
  const int32_t before = run.pop->generation;
  setstep(run.pop->genthisrun + 2);
  EXPECT_EQ(Optimize(0, 0), TAVU_STOP_GENSTEP);
  EXPECT_GT(run.pop->generation, before);
}

TEST_F(LineRun, AStopDuringTheLoadEndsItAsAUserBreak)
{
  intptr_t handle = handover();
  ASSERT_NE(handle, 0);
  // The load has read the line's figures; it prepares the members next.
  bool asked = false;
  run.host.aftertext([&asked](const std::string& text) {
    if (!asked && text.find("Number of operations") != std::string::npos) {
      fastabortrequest();
      asked = true;
    }
  });
  EXPECT_EQ(Optimize(handle, 0), TAVU_STOP_USERBREAK) << everything(run.host);
  run.host.aftertext(nullptr);
  EXPECT_TRUE(asked);
  EXPECT_EQ(instanceready.load(), 0);
  EXPECT_EQ(run.result, nullptr);
}

// A stop asked for during a load ends that load; the next load of the line
// and its search go on as if none had been asked.
TEST_F(LineRun, AStopAnsweredByItsLoadIsNotCarriedIntoTheNext)
{
  intptr_t handle = handover();
  ASSERT_NE(handle, 0);
  bool asked = false;
  run.host.aftertext([&asked](const std::string& text) {
    if (!asked && text.find("Number of operations") != std::string::npos) {
      abortrequest();
      asked = true;
    }
  });
  EXPECT_EQ(Optimize(handle, 0), TAVU_STOP_USERBREAK) << everything(run.host);
  run.host.aftertext(nullptr);
  ASSERT_TRUE(asked);
  setstep(1);
  EXPECT_EQ(Optimize(handle, 0), TAVU_STOP_GENSTEP) << everything(run.host);
  EXPECT_EQ(instanceready.load(), 1);
}

TEST_F(LineRun, CloseQuestionOnlyWithABestSolution)
{
  intptr_t handle = handover();
  ASSERT_NE(handle, 0);
  // Handed over but never optimised: nothing to return, nothing asked.
  EXPECT_EQ(ga_canclose(0, 0), 1);
  EXPECT_TRUE(run.host.questions().empty());
  EXPECT_EQ(run.result, nullptr);
  setstep(1);
  ASSERT_EQ(Optimize(handle, 0), TAVU_STOP_GENSTEP);
  run.host.answer({false, true});
  EXPECT_EQ(ga_canclose(0, 0), 0);
  EXPECT_EQ(run.result, nullptr);
  EXPECT_EQ(ga_canclose(0, 0), 1);
  ASSERT_NE(run.result, nullptr);
  EXPECT_EQ(run.host.questions().size(), 2u);
  // While a stop is requested the engine may close at once.
  abortrequest();
  EXPECT_EQ(ga_canclose(0, 0), 1);
  EXPECT_EQ(run.host.questions().size(), 2u);
  clearrunflags();
}

TEST_F(LineRun, AMalformedTextGivesNoHandle)
{
  char bad[] = "[Operations]\n1\tx\ty\n\x01\x02garbage";
  std::string copy = bad;
  EXPECT_EQ(setinstancememio(bad, &run.result), 0);
  EXPECT_EQ(copy, bad); // restored after the reader cut it
  EXPECT_EQ(Optimize(0, 0), TAVU_STOP_NONE);
  EXPECT_EQ(run.pop->instancestate, 0);
}

TEST(Cleanup, FreesAWholeStartUpAndWhateverAHalfOneMade)
{
  {
    mplbfixture run;
    ASSERT_TRUE(run.started);
    ga_cleanup();
    EXPECT_EQ(gapopulation, nullptr);
    EXPECT_EQ(curinstance, nullptr);
    EXPECT_EQ(templateindi, nullptr);
    EXPECT_EQ(fittemplate, nullptr);
    EXPECT_EQ(infotemplate, nullptr);
  }
  // Templates without a population or an instance (LeakSanitizer checks
  // that they are freed).
  fittemplate = new Dfitness;
  infotemplate = new mplbinfo;
  ga_cleanup();
  EXPECT_EQ(fittemplate, nullptr);
  EXPECT_EQ(infotemplate, nullptr);
  ga_cleanup(); // nothing left: harmless
}

// The run clocks' time source for the time limit: every reading is 10 ms
// after the one before, so a generation (resumed, then paused) takes 10 ms.
std::atomic<uint64_t> ticks{0};
uint64_t ticking() { return ticks += 10; }

TEST(MaxTime, ASearchEndsAfterTheGenerationThatReachesTheLimit)
{
  recordinghost host;
  setclocksource(&ticking);
  toyrun run(1, 8, 12, 3);
  ASSERT_NE(run.prepare(), 0);
  setmaxage(1000000);
  setstep(1000000);
  setmaxtime(500);
  EXPECT_EQ(ga_optimize(), TAVU_STOP_MAXTIME);
  const uint32_t spent = run.pop->runclock->readclock(true);
  EXPECT_GE(spent, 500u);
  EXPECT_GT(run.pop->generation, 1);
  EXPECT_NE(host.logtext().find("Maximum time exceeded.\n"), std::string::npos);
  // The limit stays reached: a continuation ends after one generation.
  const int32_t before = run.pop->generation;
  EXPECT_EQ(ga_optimize(), TAVU_STOP_MAXTIME);
  EXPECT_EQ(run.pop->generation, before + 1);
  // A negative limit is ignored; 0 lifts it, and the step ends the search.
  setmaxtime(-1);
  EXPECT_EQ(run.pop->timelimit.load(), 500u);
  setmaxtime(0);
  setstep(run.pop->genthisrun + 3);
  EXPECT_EQ(ga_optimize(), TAVU_STOP_GENSTEP);
  setclocksource(nullptr);
}

// A toy individual with a solution writer that writes a line and then
// succeeds or fails.
template <bool succeeds>
class solutionwriter : public toyindi {
public:
  individual* create() override { return new solutionwriter; }
  void destroy() override { delete this; }
  bool savesolution(std::FILE* file) override
  {
    std::fputs("a solution\n", file);
    return succeeds;
  }
};

class SaveRun : public testing::Test {
protected:
  std::string path(const char* name) { return testing::TempDir() + "save" + std::to_string(getpid()) + name; }
  // A short search, so that the line has a solution to save.
  static void search()
  {
    setstep(2);
    ASSERT_EQ(ga_optimize(), TAVU_STOP_GENSTEP);
  }
  recordinghost host;
};

// A line prepared but not searched has no solution: every save is refused
// with the message, and no file is written.
TEST_F(SaveRun, ALineNotSearchedHasNothingToSave)
{
  toyrun run(1, 8, 12, 3, [] { return static_cast<toyindi*>(new solutionwriter<true>); });
  ASSERT_NE(run.prepare(), 0);
  const std::string file = path("unsearched");
  host.clear();
  EXPECT_EQ(beforesavesolution(), 0);
  EXPECT_EQ(savesolution(file.c_str()), 0);
  EXPECT_EQ(savesolindi(0, file.c_str()), 0);
  EXPECT_EQ(savesolindi(2, file.c_str()), 0);
  EXPECT_EQ(savesolutiondirect(), 0);
  EXPECT_EQ(host.messages(),
            std::vector<std::string>(5, "The line loaded has no solution yet: there is nothing to save."));
  EXPECT_EQ(access(file.c_str(), F_OK), -1);
  EXPECT_EQ(run.pop->savemarkers[0], -1);
}

TEST_F(SaveRun, WritesTheBestAndRecordsItAsSaved)
{
  toyrun run(1, 8, 12, 3, [] { return static_cast<toyindi*>(new solutionwriter<true>); });
  ASSERT_NE(run.prepare(), 0);
  setstep(2);
  ASSERT_EQ(ga_optimize(), TAVU_STOP_GENSTEP);
  std::string file = path("best");
  ASSERT_EQ(savesolution(file.c_str()), 1);
  std::FILE* in = std::fopen(file.c_str(), "r");
  ASSERT_NE(in, nullptr);
  char first[128] = {};
  ASSERT_NE(std::fgets(first, sizeof first, in), nullptr);
  std::fclose(in);
  EXPECT_EQ(std::string(first).rfind(";Results of Genetic Algorithm", 0), 0u);
  EXPECT_EQ(run.pop->savemarkers[0], run.pop->generation);
  // Saved: the close question asks nothing.
  EXPECT_EQ(ga_canclose(0, 0), 1);
  EXPECT_TRUE(host.questions().empty());
  // A member by rank; ranks outside the population are refused.
  EXPECT_EQ(savesolindi(2, file.c_str()), 1);
  EXPECT_EQ(savesolindi(static_cast<int32_t>(run.pop->P), file.c_str()), 0);
  EXPECT_EQ(savesolindi(-1, file.c_str()), 0);
  EXPECT_EQ(savesolution(nullptr), 0);
  std::remove(file.c_str());
}

TEST_F(SaveRun, AFailedWriteLeavesNoFile)
{
  toyrun run(1, 8, 12, 3, [] { return static_cast<toyindi*>(new solutionwriter<false>); });
  ASSERT_NE(run.prepare(), 0);
  search();
  std::string file = path("failed");
  EXPECT_EQ(savesolution(file.c_str()), 0);
  EXPECT_EQ(access(file.c_str(), F_OK), -1);
  ASSERT_FALSE(host.messages().empty());
  EXPECT_EQ(host.messages().back(), "Can't write the solution. ");
  EXPECT_EQ(savesolindi(0, file.c_str()), 0);
  EXPECT_EQ(access(file.c_str(), F_OK), -1);
  EXPECT_EQ(run.pop->savemarkers[0], -1);
}

// A save onto a file that exists: the old file stays whole until the new
// text is written whole; what is not a regular file is never written to
// or removed.
class SaveOver : public SaveRun {
protected:
  void SetUp() override
  {
    std::string pattern = testing::TempDir() + "kvsaveXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  static std::string read(const std::string& path)
  {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  size_t entries() const
  {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                             std::filesystem::directory_iterator()));
  }

  std::string folder;
};

TEST_F(SaveOver, AFailedSaveLeavesTheOldFileWhole)
{
  toyrun run(1, 8, 12, 3, [] { return static_cast<toyindi*>(new solutionwriter<false>); });
  ASSERT_NE(run.prepare(), 0);
  search();
  const std::string file = folder + "/line.txt";
  std::ofstream(file) << "the old solution\n";
  EXPECT_EQ(savesolution(file.c_str()), 0);
  EXPECT_EQ(host.messages().back(), "Can't write the solution. ");
  EXPECT_EQ(read(file), "the old solution\n");
  EXPECT_EQ(savesolindi(3, file.c_str()), 0);
  EXPECT_EQ(read(file), "the old solution\n");
  EXPECT_EQ(entries(), 1u) << "no temporary file stays behind";
}

TEST_F(SaveOver, ADeviceNodeStaysInPlace)
{
  toyrun run(1, 8, 12, 3, [] { return static_cast<toyindi*>(new solutionwriter<true>); });
  ASSERT_NE(run.prepare(), 0);
  search();
  // A node of the device on which every write fails for want of room.
  const std::string node = folder + "/full";
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
  EXPECT_EQ(savesolution(node.c_str()), 0);
  EXPECT_EQ(host.messages().back(), "\"" + node + "\" is not a regular file: the solution is not saved there.");
  struct stat status {};
  ASSERT_EQ(lstat(node.c_str(), &status), 0) << "the node was removed";
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_EQ(entries(), 1u);
}

TEST_F(SaveOver, ThroughALinkTheLinkedFileIsReplaced)
{
  toyrun run(1, 8, 12, 3, [] { return static_cast<toyindi*>(new solutionwriter<true>); });
  ASSERT_NE(run.prepare(), 0);
  search();
  const std::string file = folder + "/line.txt";
  const std::string link = folder + "/current.txt";
  std::ofstream(file) << "the old solution\n";
  ASSERT_EQ(symlink("line.txt", link.c_str()), 0);
  ASSERT_EQ(savesolution(link.c_str()), 1);
  struct stat status {};
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link stays a link";
  const std::string text = read(file);
  EXPECT_EQ(text.rfind(";Results of Genetic Algorithm", 0), 0u);
  EXPECT_NE(text.find("a solution\n"), std::string::npos);
  EXPECT_EQ(entries(), 2u);
}

TEST_F(SaveRun, AMissingFolderIsReportedByTheOpenerAlone)
{
  toyrun run(1, 8, 12, 3);
  ASSERT_NE(run.prepare(), 0);
  search();
  EXPECT_EQ(savesolution("/nonexistent-folder/x.txt"), 0);
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0].find("Can't write"), std::string::npos);
}

} // namespace
