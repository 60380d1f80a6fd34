/*
 * Runs small toy populations through the run loop and checks the reason it ends with, what an
 * interrupted build leaves behind, and the files, messages and questions that go with a run. A
 * test calls prepare() first and then either finishinit(), which answers 3 once the members are
 * built, or optimizeloop(), which does the building itself if needed. The recording host collects
 * log text, messages, questions and progress calls, and the expectations read them back. The toy
 * individuals are steered through statics shared by all their objects, so the fixture resets these
 * before each test.
 */
#include "engine/framework/runcontrol.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/callbacks.h"
#include "engine/api/runflags.h"
#include "engine/framework/dispatch.h"
#include "engine/framework/fitness.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "engine/framework/replacingfile.h"
#include "engine/framework/threaddata.h"
#include "tests/support/recordinghost.h"
#include "tests/support/toyrun.h"

namespace {

// A toy individual whose stop condition the test switches.
class stoppingindi : public toyindi {
public:
  // Must make this class and not a plain toyindi, or individuals created from this one would lose
  // the switchable stop condition.
  individual* create() override { return new stoppingindi; }
  bool stopcondition() override { return stopnow; }
  // Static, so one assignment switches individuals that already exist as well as later ones.
  static inline bool stopnow = false;
};

toyindi* makestopping() { return new stoppingindi; }

// A toy individual as a layer makes it: its stop condition holds at or
// below one group (a lower bound), so a cleared individual meets it; it can
// ask for an abort, as `abortrequest` does, at its n-th initialisation.
class layerlikeindi : public toyindi {
public:
  individual* create() override { return new layerlikeindi; }
  bool stopcondition() override { return k <= 1; }
  // The request is made before the base class call, which still follows, so the member at which
  // the abort arrives is not skipped here. An `abortat` of 0 never matches, because the counter is
  // at least 1 when compared.
  bool initialize(int32_t member) override
  {
    if (++initialisations == abortat)
      requestabort();
    return toyindi::initialize(member);
  }
  static void requestabort()
  {
    abortflag = 1;
    abortpending = 1;
  }
  // Counts calls over all individuals together, so `abortat` names a call within the whole build
  // and not within one member.
  static inline int initialisations = 0;
  static inline int abortat = 0;
};

toyindi* makelayerlike() { return new layerlikeindi; }

// The host's progress callback of the initialisation, asking for an abort
// at its n-th call.
int progresscalls = 0;
// Zero asks for no abort. The fixture does not reset this pair, so a test sets both before it
// installs the callback.
int abortatprogress = 0;
void abortingprogress(int32_t, int32_t)
{
  if (++progresscalls == abortatprogress)
    layerlikeindi::requestabort();
}

class RunControl : public testing::Test {
protected:
  // The statics outlive a test, and a stop condition or abort left switched on would end the next
  // run early.
  void SetUp() override
  {
    stoppingindi::stopnow = false;
    layerlikeindi::initialisations = 0;
    layerlikeindi::abortat = 0;
  }
  // A save step left set would make later runs rotate population files in whatever folder they run
  // in.
  void TearDown() override { popsavestep = 0; }
  // Made anew with each fixture object and destroyed after the locals of the test body, so it
  // outlives the toyrun that reports to it.
  recordinghost host;
};

TEST_F(RunControl, AMaximumAgeOfZeroMeansOneHundred)
{
  toyrun run(1, 8, 12, 31);
  ASSERT_EQ(run.prepare(), -1);
  // The generational step is far beyond 100, so the age limit is what ends the run.
  EXPECT_EQ(optimizeloop(run.pop, 0, 1000000, true), reasonmaxage);
  EXPECT_EQ(run.pop->age, 100u);
}

TEST_F(RunControl, ANewPreparationBuildsEveryMemberAgain)
{
  toyrun run(1, 8, 12, 31);
  ASSERT_EQ(run.prepare(), -1);
  ASSERT_EQ(finishinit(run.pop), 3);
  // The finished initialisation list of the first build is no interrupted build.
  ASSERT_EQ(run.prepare(), -1);
  EXPECT_EQ(finishinit(run.pop), 3);
  for (uint32_t i = 0; i < run.pop->P; ++i)
    EXPECT_EQ(run.pop->indis[i]->initialised, 1);
}

TEST_F(RunControl, TheBuildReportsItsProgressMemberByMember)
{
  toyrun run(1, 5, 12, 31);
  ASSERT_EQ(run.prepare(), -1);
  ASSERT_EQ(finishinit(run.pop), 3);
  // The preparation, the start of the build, the start of its list, then
  // one report per member built.
  std::vector<std::pair<int32_t, int32_t>> expected = {{5, 0}, {5, 0}, {5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}};
  // The pairs are members in total and members built so far. Comparing the whole list also catches
  // a missing or an extra report: 3 leading ones and 5 members make 8.
  EXPECT_EQ(host.popinitcalls(), expected);
}

TEST_F(RunControl, WithoutAnInstanceNothingRuns)
{
  toyrun run(1, 8, 12, 31);
  // prepare() is left out on purpose, so the loop has to refuse before it builds or runs anything.
  EXPECT_EQ(optimizeloop(run.pop, 10, 10, true), reasonnone);
  EXPECT_NE(host.logtext().find("Must load an instance.\n"), std::string::npos);
}

TEST_F(RunControl, AStopConditionMetByABuiltMemberEndsBeforeTheFirstGeneration)
{
  toyrun run(1, 8, 12, 31, &makestopping);
  ASSERT_EQ(run.prepare(), -1);
  // Switched on after the preparation but before the build, which happens inside optimizeloop().
  stoppingindi::stopnow = true;
  EXPECT_EQ(optimizeloop(run.pop, 10, 1000, true), reasonstopcondition);
  EXPECT_EQ(run.pop->generation, 0);
  EXPECT_NE(host.logtext().find("Stop condition attained.\n"), std::string::npos);
  // Once it is marked reported it no longer ends the run.
  run.pop->stopreported = 1;
  // The stop condition still holds here, so the mark alone lets the run go on until its age limit
  // of 5.
  EXPECT_EQ(optimizeloop(run.pop, 5, 1000, true), reasonmaxage);
  EXPECT_GT(run.pop->generation, 0);
}

TEST_F(RunControl, ReasonsInTheirOrderOfPrecedence)
{
  struct {
    const char* name;
    bool stop;
    bool reported;
    int32_t maxage;
    int32_t genstep;
    int32_t expected;
  } cases[] = {
      {"stop condition before everything", true, false, 1, 1, reasonstopcondition},
      {"generational step before age", false, false, 1, 1, reasongenstep},
      {"age alone", false, false, 1, 50, reasonmaxage},
      {"a reported stop condition is no reason", true, true, 50, 2, reasongenstep},
  };
  // Each row gets a fresh run, so age and generation start over. In the second row both limits of
  // 1 fall due after the same generation and the step wins; in the third a step of 50 leaves only
  // the age.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier row may have left it on, and the members are to be built with it off.
    stoppingindi::stopnow = false;
    toyrun run(1, 8, 12, 31, &makestopping);
    ASSERT_EQ(run.prepare(), -1);
    ASSERT_EQ(finishinit(run.pop), 3);
    run.pop->stopreported = c.reported ? 1 : 0;
    stoppingindi::stopnow = c.stop;
    EXPECT_EQ(optimizeloop(run.pop, c.maxage, c.genstep, true), c.expected);
  }
}

TEST_F(RunControl, AbortMakesAUserBreak)
{
  toyrun run(1, 8, 12, 31);
  ASSERT_EQ(run.prepare(), -1);
  ASSERT_EQ(finishinit(run.pop), 3);
  // Raised only after finishinit(), so the break is found with all members built, unlike an abort
  // during the build.
  abortflag = 1;
  abortpending = 1;
  EXPECT_EQ(optimizeloop(run.pop, 50, 1000, true), reasonuserbreak);
  EXPECT_NE(host.logtext().find("User break detected.\n"), std::string::npos);
}

// Members that were never built cannot meet a stop condition: a cleared
// output copy meets a layer's lower bound, but the run is a user break.
TEST_F(RunControl, AnAbortWhileTheMembersAreBuiltIsAUserBreak)
{
  struct {
    const char* name;
    int call; // of the progress callback, from the start of the build
  } cases[] = {
      {"before any member is built", 1},
      {"after some members are built", 4},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    toyrun run(1, 8, 12, 31, &makelayerlike);
    ASSERT_EQ(run.prepare(), -1);
    host.clear();
    // Zeroed after prepare(), whose own report therefore does not count. Call 1 is the start of
    // the build, call 2 the start of its list and call 3 the first member, so call 4 arrives with
    // two members built.
    progresscalls = 0;
    abortatprogress = c.call;
    setpopinitcallback(&abortingprogress);
    EXPECT_EQ(optimizeloop(run.pop, 10, 1000, true), reasonuserbreak);
    setpopinitcallback(nullptr);
    std::string log = host.logtext();
    EXPECT_NE(log.find("Initializing the population...\n"), std::string::npos);
    EXPECT_EQ(log.find("Stop condition attained."), std::string::npos) << log;
    EXPECT_EQ(log.find("Population initialized"), std::string::npos) << log;
    EXPECT_EQ(run.pop->generation, -1) << "no generation may run";
    // The next run builds what is left and goes on.
    clearrunflags();
    // Without the cleared flags this would be a user break again. Built members do not meet the
    // lower bound, so the age limit of 3 ends it.
    EXPECT_EQ(optimizeloop(run.pop, 3, 1000, true), reasonmaxage);
    for (uint32_t i = 0; i < run.pop->P; ++i)
      EXPECT_EQ(run.pop->indis[i]->initialised, 1) << "member " << i;
  }
}

// An initialisation list whose first and last jobs were done before an
// interruption is still one: it reports its progress, and a further
// interruption records no generation phase.
TEST_F(RunControl, AnInitialisationListWithItsEndsDoneResumesAsOne)
{
  toyrun run(1, 8, 12, 31, &makelayerlike);
  ASSERT_EQ(run.prepare(), -1);
  population& p = *run.pop;
  // Builds the list by hand, one job per member; emptying it first makes job k the one just added
  // for member k.
  p.clearjobs();
  for (uint32_t k = 0; k < p.P; ++k) {
    p.addjob(jobinitialise, k);
    p.jobs[k].second = static_cast<uint16_t>(k);
  }
  // As an interrupted build with workers leaves it: both ends ran, the
  // jobs between were cancelled.
  {
    // The two jobs run on the test's own thread with the master record, and no dispatcher collects
    // them, so their state is set by hand.
    threaddatascope scope(p.masterrecord);
    for (uint16_t j : {uint16_t{0}, static_cast<uint16_t>(p.nbrjobs - 1)}) {
      bindjobmembers(&p, &p.jobs[j], 0, p.masterrecord);
      ASSERT_EQ(dothejob(&p, &p.jobs[j]), 1);
      p.jobs[j].state = jobdone;
    }
  }
  for (uint16_t j = 1; j + 1 < p.nbrjobs; ++j)
    p.jobs[j].state = jobcancelled;
  host.clear();
  // The two end jobs have already raised the counter to 2, so the resumed list makes calls 3 and
  // 4.
  layerlikeindi::abortat = 4; // the second job of the resumed list
  EXPECT_EQ(finishinit(&p), reasonuserbreak);
  EXPECT_EQ(p.interruptedphase, 0) << "an interrupted build is no interrupted generation";
  auto reports = host.popinitcalls();
  EXPECT_NE(std::find(reports.begin(), reports.end(), std::make_pair(8, 2)), reports.end())
      << "the resumed list reports 2 of 8 done";
  EXPECT_NE(std::find(reports.begin(), reports.end(), std::make_pair(8, 3)), reports.end());
  clearrunflags();
  // `abortat` is still 4, but the counter has passed it and the comparison is for equality, so no
  // second abort comes.
  EXPECT_EQ(finishinit(&p), 3);
  for (uint32_t i = 0; i < p.P; ++i)
    EXPECT_EQ(p.indis[i]->initialised, 1) << "member " << i;
}

TEST_F(RunControl, TheResultFileHeader)
{
  toyrun run(1, 8, 12, 31);
  std::snprintf(run.problem.inst->name, sizeof run.problem.inst->name, "line.tsv");
  run.pop->bestfoundgen = 42;
  run.pop->bestfoundevals = 1234;
  // In milliseconds: 3600000 + 120000 + 3000 + 400 gives the 01:02:03.4 expected below.
  run.pop->bestfoundtime = 3723400;
  char path[] = "/tmp/kvresultXXXXXX";
  // mkstemp() writes the unique name into the array, which must therefore be writable; the
  // descriptor itself is not needed.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string common = ";Results of Genetic Algorithm QNGA/QNGRP/QNORD/QNPRO/QNSTD\n"
                             ";\n;Datasource: line.tsv\n;\n;42 generation(s)\n;1234 evaluations\n"
                             ";01:02:03.4 elapsed time\n;\n;\n";
  struct {
    uint32_t rank;
    std::string tail;
  } cases[] = {{0, ";Best solution:\n;\n"}, {3, ";Solution rank 2:\n;\n"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.rank);
    replacingfile file;
    ASSERT_TRUE(openresultfile(run.pop, path, c.rank, file));
    // Both rows use the same path, so the exact comparison after the commit also shows that the
    // second text replaces the first and is not appended.
    ASSERT_TRUE(file.commit());
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, common + c.tail);
  }
  unlink(path);
  replacingfile nowhere;
  EXPECT_FALSE(openresultfile(run.pop, "/nonexistent/folder/x.txt", 0, nowhere));
  EXPECT_EQ(host.messages().back(), "Can't open \"/nonexistent/folder/x.txt\" for writing.");
}

// Runs in a folder of its own: the population files have fixed names.
class PopulationFiles : public RunControl {
protected:
  void SetUp() override
  {
    RunControl::SetUp();
    char pattern[] = "/tmp/kvpopXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    // Remembered before the change of folder, because TearDown has to leave the temporary folder
    // before deleting it.
    ASSERT_EQ(getcwd(previous, sizeof previous), previous);
    ASSERT_EQ(chdir(folder.c_str()), 0);
  }
  void TearDown() override
  {
    ASSERT_EQ(chdir(previous), 0);
    std::system(("rm -rf " + folder).c_str());
    RunControl::TearDown();
  }
  // A missing file reads as an empty string, so tests check absence with access() instead.
  static std::string content(const char* path)
  {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string folder;
  char previous[4096];
};

// Writes a fresh "qngapop.pop" naming the generation before every tenth.
void writepopfile(uint8_t, int32_t generation, int32_t)
{
  // Holds for 9 and 19, so a file is waiting when the save step of 10 comes round.
  if (generation % 10 == 9) {
    std::ofstream out("qngapop.pop");
    out << "g" << generation;
  }
}

TEST_F(PopulationFiles, ASaveStepOfTenRotatesAtGenerationsTenAndTwenty)
{
  toyrun run(1, 8, 12, 31);
  ASSERT_EQ(run.prepare(), -1);
  setcallbackfunc(&writepopfile);
  popsavestep = 10;
  // Generation 10 moves g9 to the backup and generation 20 replaces it with g19. The next write
  // would be at 29, but the step of 25 ends the run first, so no current file remains.
  EXPECT_EQ(optimizeloop(run.pop, 1000, 25, true), reasongenstep);
  setcallbackfunc(nullptr);
  int rotations = 0;
  for (const std::string& message : host.messages())
    rotations += message == "Tried to save population\nto qngapop.pop";
  EXPECT_EQ(rotations, 3) << "after the initialisation, at 10 and at 20";
  EXPECT_EQ(content("qngapopb.pop"), "g19");
  EXPECT_NE(access("qngapop.pop", F_OK), 0);
}

TEST_F(PopulationFiles, TheRotationLeavesLinksAndFoldersAlone)
{
  toyrun run(1, 8, 12, 31);
  {
    std::ofstream target("target");
    target << "kept";
  }
  ASSERT_EQ(symlink("target", "qngapopb.pop"), 0);
  {
    std::ofstream out("qngapop.pop");
    out << "current";
  }
  rotatepopulationfiles(run.pop);
  EXPECT_EQ(content("target"), "kept") << "a linked backup is not followed";
  EXPECT_EQ(content("qngapop.pop"), "current") << "nothing may be renamed over the link";
  ASSERT_EQ(unlink("qngapopb.pop"), 0);
  ASSERT_EQ(unlink("qngapop.pop"), 0);
  ASSERT_EQ(symlink("target", "qngapop.pop"), 0);
  rotatepopulationfiles(run.pop);
  // access() follows links and the target exists, so a moved link would be found under this name.
  EXPECT_NE(access("qngapopb.pop", F_OK), 0) << "a linked population file is not moved";
  ASSERT_EQ(unlink("qngapop.pop"), 0);
  ASSERT_EQ(mkdir("qngapopb.pop", 0700), 0);
  rotatepopulationfiles(run.pop);
  struct stat info;
  ASSERT_EQ(stat("qngapopb.pop", &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(RunControl, CloseAsksForUnsavedResults)
{
  toyrun run(1, 8, 12, 31);
  ASSERT_EQ(run.prepare(), -1);
  ASSERT_EQ(finishinit(run.pop), 3);
  // Two answers for two questions: the refusal keeps the run open, the consent closes it. The
  // count must then stay at 2.
  host.answer({false, true});
  EXPECT_EQ(canclosecore(run.pop), 0);
  EXPECT_EQ(canclosecore(run.pop), 1);
  EXPECT_EQ(host.questions().size(), 2u);
  EXPECT_EQ(host.questions()[0], "Results not saved. Lose them?");
  run.pop->savemarkers[0] = run.pop->generation;
  EXPECT_EQ(canclosecore(run.pop), 1) << "saved at this generation: no question";
  // Makes the results unsaved again, so that only the abort flag can explain the missing question.
  run.pop->savemarkers[0] = -1;
  abortflag = 1;
  EXPECT_EQ(canclosecore(run.pop), 1) << "a stop asked for closes without asking";
  EXPECT_EQ(host.questions().size(), 2u);
}

TEST_F(RunControl, LoadersWithoutAReaderFailCleanly)
{
  toyrun run(1, 8, 12, 31);
  EXPECT_EQ(reruninstance(run.pop), 0);
  EXPECT_EQ(host.messages().back(), "No problem defined. ");
  EXPECT_EQ(loadinstancefile(run.pop, "some/file.txt"), 0);
  // The name must not keep the path of the file that could not be loaded.
  EXPECT_STREQ(run.problem.inst->name, "UNDEFINED");
  EXPECT_EQ(host.messages().back(), "Procedure not defined. ");
  EXPECT_EQ(run.pop->instancestate, 0);
}

} // namespace
