/*
 * Exercises the behaviour individuals inherit: identity numbers, dirty flags, copying, reports,
 * per-thread work individuals, the claim on a thread's record and the binary form. The class
 * scored stands in for a real problem; its evaluation counts its calls and writes a preset value,
 * so a test can tell a cached score from a fresh one. Much of the state is process-wide
 * (fittemplate, the thread configuration, the run flags, the sound player), so the fixture sets or
 * clears it around each test. A test that needs worker threads must set the configuration before
 * it calls makepopulation.
 */
#include "engine/framework/individual.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/api/callbacks.h"
#include "engine/api/runflags.h"
#include "engine/framework/fitness.h"
#include "engine/framework/globals.h"
#include "engine/framework/instance.h"
#include "engine/framework/population.h"
#include "engine/framework/randomstate.h"
#include "engine/framework/threaddata.h"
#include "platform/soundplayer.h"
#include "tests/support/recordinghost.h"

namespace {

// An individual whose evaluation counts itself and scores a fixed value.
class scored : public individual {
public:
  // The population makes its members through the template's create, which is why the tests may
  // cast p.indis[0] to scored.
  individual* create() override { return new scored; }
  FITTYPE* evaluate() override
  {
    ++evaluated;
    static_cast<Dfitness*>(fitness)->value = value;
    return fitness;
  }
  // Returns the value without storing it or clearing hashdirty, so a test that finds 0xABCD in the
  // hash field knows that the called method put it there.
  uint32_t genotypehash() override { return 0xABCD; }
  int evaluated = 0;
  double value = 1.0;
};

class recordingplayer : public kvp::SoundPlayer {
public:
  void play(const char* file) override { played.emplace_back(file); }
  std::vector<std::string> played;
};

class Individual : public testing::Test {
protected:
  void SetUp() override
  {
    fittemplate = &templatefit;
    threadconfig = 0;
    threadconfigset = 0;
  }
  void TearDown() override
  {
    // The population goes first, while the fitness template and its own template individual are
    // still there.
    pop.reset();
    fittemplate = nullptr;
    // Some tests end with fastabortflag still set, and the next test would then find its reports
    // suppressed.
    clearrunflags();
    // The player is a local of the test body and is already destroyed when TearDown runs, so the
    // pointer must not stay registered.
    kvp::setsoundplayer(nullptr);
  }
  population& makepopulation(uint32_t size)
  {
    templ = std::make_unique<scored>();
    pop = std::make_unique<population>(templ.get(), size, 0, 0);
    return *pop;
  }

  Dfitness templatefit;
  std::unique_ptr<scored> templ;
  std::unique_ptr<population> pop;
};

TEST_F(Individual, StartsDirtyWithItsOwnIdentity)
{
  scored a, b;
  EXPECT_EQ(a.fitdirty, 255);
  EXPECT_EQ(a.hashdirty, 1);
  EXPECT_EQ(a.threadnbr, -1);
  EXPECT_EQ(a.sourceid, -1);
  EXPECT_EQ(b.id, a.id + 1);
  uint32_t last = b.id;
  { scored gone; }
  scored c;
  // The individual in the inner scope took last + 1, so the next free number is at least last + 2.
  EXPECT_GT(c.id, last + 1) << "a destroyed individual's number is not handed out again";
}

TEST_F(Individual, GetfitnessCountsAndCleansPeekDoesNeither)
{
  population& p = makepopulation(4);
  scored* m = static_cast<scored*>(p.indis[0]);
  m->value = 3.5;
  p.evaluations = 0;
  m->peekfitness();
  EXPECT_EQ(m->evaluated, 1);
  EXPECT_EQ(m->fitdirty, 255) << "peek leaves the flags";
  EXPECT_EQ(p.evaluations.load(), 0u);
  // peekfitness left the score dirty, so this call evaluates a second time; it is the first one to
  // enter the population's count.
  EXPECT_EQ(dvalue(m->getfitness()), 3.5);
  EXPECT_EQ(m->fitdirty, 0);
  EXPECT_EQ(p.evaluations.load(), 1u);
  m->getfitness();
  EXPECT_EQ(m->evaluated, 2) << "a clean score is not evaluated again";
  EXPECT_EQ(p.evaluations.load(), 1u);
  m->markchanged(4);
  EXPECT_EQ(m->fitdirty, 4);
  EXPECT_EQ(m->hashdirty, 1);
}

TEST_F(Individual, CopyTakesTheHashOnlyFromACleanSource)
{
  scored source, target;
  target.hash = 77;
  target.hashdirty = 0;
  source.hash = 5;
  source.hashdirty = 1;
  source.parentuse = 2.5f;
  source.setlastop(opmutated);
  target.copyindi(&source);
  // From a dirty source the old hash value stays in the target, but hashdirty marks it unusable.
  // The value 77 shows that the field was not touched.
  EXPECT_EQ(target.hash, 77u);
  EXPECT_EQ(target.hashdirty, 1);
  EXPECT_EQ(target.parentuse, 2.5f);
  EXPECT_EQ(target.lastop, opmutated);
  EXPECT_EQ(target.copycount, 1u);
  source.hashdirty = 0;
  target.copyindi(&source);
  EXPECT_EQ(target.hash, 5u);
  EXPECT_EQ(target.hashdirty, 0);
  EXPECT_EQ(target.copycount, 2u);
}

TEST_F(Individual, TerminationReportsPerReason)
{
  recordinghost host;
  recordingplayer player;
  kvp::setsoundplayer(&player);
  population& p = makepopulation(4);
  individual* best = p.bestcopy;
  struct {
    int32_t reason;
    bool quiet;
    uint32_t style;
    const char* text;
    bool sound;
  } cases[] = {
      {1, false, 0xFF, "User break detected.\n", false},
      {2, false, 0x7F7F, "Maximum age attained.\n", false},
      {3, false, 0x7F7F, "Generational step attained.\n", false},
      {4, false, 0x7F7F, "Maximum time exceeded.\n", false},
      {5, false, 0x1007F00, "Stop condition attained.\n", true},
      {5, true, 0x1007F00, "Stop condition attained.\n", false},
      {9, false, 0xFF, "Unknown termination condition.\n", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.reason);
    host.clear();
    player.played.clear();
    p.age = 1;
    EXPECT_EQ(best->reporttermination(c.reason, c.quiet), 0);
    auto log = host.log();
    ASSERT_EQ(log.size(), 2u);
    // rfind with start position 0 can match only at the front, so this tests for a prefix; the
    // hash statistics that follow vary.
    EXPECT_EQ(log[0].text.rfind("Hash hit ", 0), 0u);
    EXPECT_EQ(log[1].style, c.style);
    EXPECT_EQ(log[1].text, c.text);
    EXPECT_EQ(player.played.size(), c.sound ? 1u : 0u);
  }
  // The sound played is one this platform has: the completion sound of the
  // installation (or of the desktop), a file that exists.
  player.played.clear();
  best->reporttermination(5, false);
  ASSERT_EQ(player.played.size(), 1u);
  EXPECT_EQ(player.played[0], kvp::completionsound());
  EXPECT_EQ(access(player.played[0].c_str(), R_OK), 0) << player.played[0];
  host.clear();
  // In the rows above age was 1 and the report began directly with the hash statistics. A higher
  // age puts a line break in front of it.
  p.age = 2;
  best->reporttermination(2, false);
  EXPECT_EQ(host.log().at(0).text, "\n") << "after some generations the report starts a line";

  instance silentone;
  silentone.silent = 1;
  curinstance = &silentone;
  player.played.clear();
  best->reporttermination(5, false);
  EXPECT_TRUE(player.played.empty()) << "a silent instance plays no sound";
  // The instance is a local, so the global pointer must be reset before the block ends.
  curinstance = nullptr;

  host.clear();
  fastabortflag = 1;
  best->reporttermination(5, false);
  EXPECT_TRUE(host.log().empty());
  EXPECT_TRUE(player.played.empty());
}

TEST_F(Individual, StatusIsSilentWhileAStopIsAsked)
{
  recordinghost host;
  population& p = makepopulation(4);
  p.generation = 12;
  p.age = 3;
  // In milliseconds: 61500 is 1 minute and 1.5 seconds, shown as 00:01:01.5.
  p.bestfoundtime = 61500;
  p.bestcopy->showstatus(7);
  p.bestcopy->showstatus(0);
  auto statuses = host.statuses();
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0], "Gen 12. Individual 7");
  EXPECT_EQ(statuses[1].rfind("Gen 12. Age 3. Time ", 0), 0u);
  EXPECT_NE(statuses[1].find("(best 00:01:01.5)"), std::string::npos);
  abortflag = 1;
  p.bestcopy->showstatus(0);
  // Lowered again so that the last call is stopped by fastabortflag alone; either flag has to be
  // enough.
  abortflag = 0;
  fastabortflag = 1;
  p.bestcopy->showstatus(0);
  EXPECT_EQ(host.statuses().size(), 2u);
}

TEST_F(Individual, WorkIndividualsOfEachThread)
{
  threadconfig = 20; // two workers, the master only dispatches
  threadconfigset = 1;
  population& p = makepopulation(6);
  EXPECT_EQ(p.W, 6u);
  EXPECT_EQ(p.indis[6], nullptr) << "the idle master's work individuals are not made";
  individual* m = p.indis[0];
  for (int32_t t : {1, 2}) {
    SCOPED_TRACE(t);
    m->threadnbr = t;
    for (uint32_t k = 0; k < 2; ++k) {
      individual* work = m->getworkindi(k);
      // Each thread owns two slots behind the six members, the master included: 6 and 7 for the
      // master, 8 and 9 for worker 1, 10 and 11 for worker 2. The thread number set on the member
      // selects the pair.
      EXPECT_EQ(work, p.indis[6 + 2 * t + k]);
      EXPECT_EQ(work->threadnbr, t);
      EXPECT_EQ(work->randstate, m->randstate);
    }
  }
  EXPECT_EQ(m->getworkindi(2), nullptr) << "only two per thread";
}

TEST_F(Individual, ClaimThreadDataFindsTheHolderOrGoesOnWithout)
{
  recordinghost host;
  uint32_t goneid;
  {
    scored gone;
    // Taken before the population exists, so this number lies below those of all its members and
    // no member can match it.
    goneid = gone.id;
  }
  population& p = makepopulation(4);
  threaddatatype record;
  p.masterrecord = &record;
  for (uint32_t i = 0; i < 4; ++i)
    p.indis[i]->threadnbr = 0;
  individual* a = p.indis[1];
  individual* b = p.indis[3];
  EXPECT_EQ(a->claimthreaddata(), 1);
  EXPECT_EQ(record.holder, static_cast<int32_t>(a->id));
  EXPECT_EQ(a->claimthreaddata(), 0) << "already the holder";
  EXPECT_EQ(b->claimthreaddata(), 1);
  // The former holder is told who took the record from it.
  EXPECT_EQ(a->datataker, static_cast<int32_t>(b->id));
  EXPECT_EQ(record.holder, static_cast<int32_t>(b->id));

  // A holder the population does not know, numbered below its first member.
  record.holder = static_cast<int32_t>(goneid);
  ASSERT_LT(goneid, p.firstmemberid);
  // An unknown holder is logged, but the claim still succeeds.
  EXPECT_EQ(a->claimthreaddata(), 1);
  EXPECT_EQ(record.holder, static_cast<int32_t>(a->id));
  EXPECT_EQ(host.logtext(), "Can't find individual of ID " + std::to_string(goneid) + ".\n");
  // The record is a local, while the population lives on until TearDown.
  p.masterrecord = nullptr;
}

TEST_F(Individual, BinaryFormRoundTrips)
{
  population& p = makepopulation(4);
  scored* out = static_cast<scored*>(p.indis[0]);
  out->value = 2.75;
  out->genstamp = 41;
  out->parentuse = 3.0f;
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  // Nothing reads until the write has returned, so the written form has to fit into the pipe's
  // buffer.
  ASSERT_TRUE(out->writebinary(pipefd[1]));
  EXPECT_EQ(out->evaluated, 1) << "a dirty score is evaluated before it is written";
  EXPECT_EQ(out->hash, 0xABCDu);
  // With the write end closed, a read that asks for too much meets the end of the data instead of
  // waiting for more.
  close(pipefd[1]);
  scored in;
  ASSERT_TRUE(in.readbinary(pipefd[0]));
  close(pipefd[0]);
  EXPECT_EQ(dvalue(in.fitness), 2.75);
  EXPECT_EQ(in.genstamp, 41u);
  EXPECT_EQ(in.parentuse, 3.0f);
  EXPECT_EQ(in.hash, 0xABCDu);
  EXPECT_EQ(in.fitdirty, 0);
  EXPECT_EQ(in.hashdirty, 0);

  // A write that cannot complete, and a read that ends early.
  EXPECT_FALSE(out->writebinary(-1));
  ASSERT_EQ(pipe(pipefd), 0);
  ASSERT_EQ(write(pipefd[1], "12345678ab", 10), 10);
  close(pipefd[1]);
  // Ten bytes are fewer than an individual needs, so the read meets the end of the pipe and
  // reports failure.
  EXPECT_FALSE(in.readbinary(pipefd[0]));
  close(pipefd[0]);
}

TEST_F(Individual, DefaultsThatTalk)
{
  recordinghost host;
  scored x;
  EXPECT_FALSE(x.savesolution(nullptr));
  EXPECT_EQ(x.graphdisp(0, 0), 0);
  // The second call must stay quiet. As the message is given once per process, no earlier test may
  // have called the default graphdisp.
  EXPECT_EQ(x.graphdisp(0, 0), 0);
  x.mutate();
  auto messages = host.messages();
  ASSERT_EQ(messages.size(), 2u) << "the graphic message comes once per process";
  EXPECT_EQ(messages[0], "Procedure not defined. ");
  EXPECT_EQ(messages[1], "Graphic representation unavailable.");
  EXPECT_EQ(host.log().at(0).style, 0x100007Fu);
  EXPECT_EQ(host.log().at(0).text, "Mut" + std::to_string(x.id) + " ");
  // A new individual starts at 255; the default mutate leaves 1 in its place.
  EXPECT_EQ(x.fitdirty, 1);
}

} // namespace
