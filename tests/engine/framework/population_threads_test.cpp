// The generation step with worker threads, on the toy problem.
#include "engine/framework/population.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/api/runflags.h"
#include "engine/framework/dispatch.h"
#include "engine/framework/fitness.h"
#include "engine/framework/qngathrd.h"
#include "engine/framework/runcontrol.h"
#include "tests/support/bounded.h"
#include "tests/support/recordinghost.h"
#include "tests/support/toyrun.h"

namespace {

class countedindi : public toyindi {
public:
  individual* create() override { return new countedindi; }
  bool initialize(int32_t member) override
  {
    initialisations.fetch_add(1);
    return toyindi::initialize(member);
  }
  static inline std::atomic<int> initialisations{0};
};

toyindi* makecounted() { return new countedindi; }

// The genotype hash of a partition of n objects, worked out from the
// partition alone: each group's objects in ascending order folded as
// h = object + h * n from 0, the groups' values combined by XOR.
uint32_t partitionhash(const std::vector<std::vector<uint16_t>>& partition, uint32_t n)
{
  uint32_t hash = 0;
  for (const auto& group : partition) {
    uint32_t h = 0;
    for (uint16_t o : group)
      h = o + h * n;
    hash ^= h;
  }
  return hash;
}

class ThreadedPopulation : public testing::TestWithParam<uint32_t> {
protected:
  recordinghost host;
};

TEST_P(ThreadedPopulation, EveryJobRunsOnceAndEveryMemberStaysValid)
{
  countedindi::initialisations = 0;
  {
    toyrun run(GetParam(), 24, 60, 404, &makecounted);
    EXPECT_EQ(run.pop->runningworkers, GetParam() / 10);
    ASSERT_EQ(run.prepare(), -1);
    ASSERT_EQ(finishinit(run.pop), 3);
    EXPECT_EQ(countedindi::initialisations.load(), 24) << "one initialisation job per member";
    for (int g = 0; g < 15; ++g) {
      ASSERT_GE(run.pop->generationstep(true), 0);
      for (uint16_t j = 0; j < run.pop->nbrjobs; ++j)
        EXPECT_EQ(run.pop->jobs[j].state.load(), jobdone) << "job " << j;
      for (uint32_t i = 0; i < run.pop->P; ++i) {
        SCOPED_TRACE(testing::Message() << "generation " << g << " member " << i);
        auto* m = static_cast<toyindi*>(run.pop->indis[i]);
        ASSERT_EQ(checkgrouping(*m), "");
        if (m->hashdirty == 0) {
          EXPECT_EQ(m->hash, partitionhash(partitionof(*m), m->n)) << "a kept hash is the member's own";
        }
        EXPECT_EQ(run.pop->indis[i]->busy.load(), 0);
        EXPECT_EQ(run.pop->indis[i]->jobcopy, nullptr);
      }
    }
    EXPECT_EQ(optimizeloop(run.pop, 10, 1000, true), reasonmaxage);
  }
  EXPECT_EQ(activeworkers.load(), 0u) << "every worker has stopped";
}

INSTANTIATE_TEST_SUITE_P(Configurations, ThreadedPopulation, testing::Values(21u, 41u, 81u),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                           return "config" + std::to_string(info.param);
                         });

// Asks for a stop from inside a generation step: armed by the work text
// the step writes just before the dispatch of a phase, it raises the stop
// flags at once (after 0) or at the n-th evaluation after it: a stop
// request (`abortpending`) or an abort (`abortflag` too, which cancels the
// jobs in flight).
// Every two individuals look alike to it, so that every step has jobs of
// both mutation phases.
class phasedindi : public toyindi {
public:
  phasedindi() { hashfirst = 0; }
  individual* create() override { return new phasedindi; }
  bool samegenotype(individual*) override { return true; }
  void workwrite(const char* text) override
  {
    if (target != nullptr && std::strcmp(text, target) == 0) {
      target = nullptr;
      fired = true;
      if (after == 0)
        stop();
      else
        countdown = after;
    }
    toyindi::workwrite(text);
  }
  FITTYPE* evaluate() override
  {
    int left = countdown.load();
    while (left > 0 && !countdown.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1)
      stop();
    return toyindi::evaluate();
  }
  static void arm(const char* text, int evaluations, bool abort)
  {
    target = text;
    after = evaluations;
    aborting = abort;
    fired = false;
    countdown = 0;
  }
  static void stop()
  {
    if (aborting)
      abortflag = 1;
    abortpending = 1;
  }
  static inline const char* target = nullptr; // master only
  static inline int after = 0;
  static inline bool aborting = false;
  static inline bool fired = false;
  static inline std::atomic<int> countdown{0};
};

toyindi* makephased() { return new phasedindi; }

// An instance that scores a quarter of the members anew after each of its
// `aftergeneration` calls, so that every step has evaluation jobs.
class rescoringinstance : public toyinstance {
public:
  int32_t aftergeneration(population* pop) override
  {
    for (uint32_t i = 0; i < pop->P / 4; ++i)
      pop->indis[i]->fitdirty = 1;
    return -1;
  }
};

// What four whole generation steps left: the phase at which one of them was
// interrupted (0 none), every member's partition, the evaluations and the
// best score.
struct steps {
  uint8_t interruptedat = 0;
  std::vector<std::vector<std::vector<uint16_t>>> members;
  uint32_t evaluations = 0;
  double best = 0.0;
};

steps runsteps(uint32_t config, const char* text, int after, bool abort)
{
  steps seen;
  toyrun run(config, 16, 40, 77, &makephased, new rescoringinstance);
  EXPECT_EQ(run.prepare(), -1);
  EXPECT_EQ(finishinit(run.pop), 3);
  population& p = *run.pop;
  phasedindi::arm(text, after, abort);
  int whole = 0;
  for (int calls = 0; whole < 4 && calls < 8; ++calls) {
    if (p.generationstep(false) >= 0) {
      ++whole;
      continue;
    }
    EXPECT_EQ(seen.interruptedat, 0) << "one interruption only";
    seen.interruptedat = p.interruptedphase;
    for (uint16_t j = 0; j < p.nbrjobs; ++j) {
      uint8_t state = p.jobs[j].state.load();
      EXPECT_TRUE(state == jobdone || state == jobpending || (abort && state == jobcancelled))
          << "job " << j << " in state " << int(state);
    }
    clearrunflags(); // the next run
  }
  EXPECT_EQ(whole, 4);
  EXPECT_EQ(p.interruptedphase, 0);
  for (uint16_t j = 0; j < p.nbrjobs; ++j)
    EXPECT_EQ(p.jobs[j].state.load(), jobdone) << "job " << j;
  for (uint32_t i = 0; i < p.P; ++i) {
    auto* m = static_cast<toyindi*>(p.indis[i]);
    EXPECT_EQ(checkgrouping(*m), "") << "member " << i;
    EXPECT_EQ(m->fitdirty, 0) << "member " << i;
    EXPECT_EQ(m->busy.load(), 0) << "member " << i;
    seen.members.push_back(partitionof(*m));
  }
  seen.evaluations = p.evaluations.load();
  seen.best = dvalue(p.bestcopy->getfitness());
  return seen;
}

// A step interrupted at any point of any phase is completed by the next
// call: the jobs in flight are collected, the jobs not started and those
// an abort cancelled run once. With one worker the jobs run one after
// another, so after a stop request the steps end exactly as uninterrupted
// ones; otherwise every member must still be whole and evaluated.
TEST(ThreadedResume, AnInterruptedPhaseIsCompletedByTheNextStep)
{
  recordinghost host;
  struct {
    const char* text;
    int after;
    bool abort;
    uint8_t phase;
  } points[] = {
      {"** Cross", 0, false, 3},     {"** Cross", 3, false, 3},     {"** Cross", 3, true, 3},
      {"** MuFresh", 0, false, 5},   {"** MuFresh", 2, false, 5},   {"** MuFresh", 0, true, 5},
      {"** MuFresh", 2, true, 5},    {"** ParDivers", 0, false, 6}, {"** ParDivers", 1, false, 6},
      {"** ParDivers", 1, true, 6},  {"** Eval", 0, false, 7},      {"** Eval", 1, false, 7},
      {"** Eval", 1, true, 7},
  };
  for (uint32_t config : {10u, 31u}) {
    watchdog dog(std::chrono::seconds(120), "ThreadedResume with configuration " + std::to_string(config));
    steps whole = runsteps(config, nullptr, 0, false);
    EXPECT_EQ(whole.interruptedat, 0);
    for (auto& point : points) {
      SCOPED_TRACE(testing::Message() << "configuration " << config << ", " << (point.abort ? "abort" : "stop")
                                      << " at " << point.text << " + " << point.after);
      steps cut = runsteps(config, point.text, point.after, point.abort);
      ASSERT_TRUE(phasedindi::fired) << "the phase never came";
      EXPECT_EQ(cut.interruptedat, point.phase);
      if (config == 10 && !point.abort) {
        EXPECT_EQ(cut.members, whole.members);
        EXPECT_EQ(cut.evaluations, whole.evaluations);
        EXPECT_EQ(cut.best, whole.best);
      }
    }
  }
}

// Runs one crossover and one mutation job with fixed seeds on identical
// populations; the children must come out the same wherever they ran.
std::vector<std::vector<std::vector<uint16_t>>> jobresults(uint32_t config)
{
  toyrun run(config, 8, 40, 77);
  EXPECT_EQ(run.prepare(), -1);
  EXPECT_EQ(finishinit(run.pop), 3);
  population& p = *run.pop;
  p.clearjobs();
  p.addjob(jobcrossover, 6);
  p.jobs[0].second = 7;
  p.jobs[0].parent1 = 0;
  p.jobs[0].parent2 = 1;
  p.jobs[0].seed = 12345;
  p.addjob(jobmutate, 5);
  p.jobs[1].seed = 777;
  EXPECT_EQ(dispatchjobs(&p, 3), 1);
  std::vector<std::vector<std::vector<uint16_t>>> results;
  for (uint32_t i : {0u, 1u, 5u, 6u, 7u})
    results.push_back(partitionof(*static_cast<toyindi*>(p.indis[i])));
  return results;
}

TEST(ThreadedJobs, AJobGivesTheSameChildOnTheMasterAndOnAWorker)
{
  recordinghost host;
  auto onmaster = jobresults(1);
  auto onworker = jobresults(10);
  ASSERT_EQ(onmaster.size(), onworker.size());
  for (size_t i = 0; i < onmaster.size(); ++i)
    EXPECT_EQ(onmaster[i], onworker[i]) << "member " << i;
}

} // namespace

// What a seeded run on the toy problem ends with: every member's partition
// and score, the best copy's partition, the evaluations and the generation.
// Fourteen objects make duplicates frequent, so the duplicate tests inside
// the jobs decide often.
struct runoutcome {
  std::vector<std::vector<std::vector<uint16_t>>> members;
  std::vector<double> scores;
  std::vector<std::vector<uint16_t>> best;
  uint32_t evaluations = 0;
  int32_t generation = 0;
  bool operator==(const runoutcome&) const = default;
};

// A toy class whose members take a worker's result by an exchange of
// contents (the plain toy class takes a copy).
class tradingindi : public toyindi {
public:
  individual* create() override { return new tradingindi; }
  bool exchangeindi(individual* other) override
  {
    bool traded = tradegrouping(other, typeid(tradingindi));
    trades.fetch_add(traded ? 1 : 0);
    return traded;
  }
  static inline std::atomic<uint32_t> trades{0};
};

toyindi* maketrading() { return new tradingindi; }

runoutcome seededrun(uint32_t config, toyrun::templatemaker maker = nullptr)
{
  toyrun run(config, 24, 14, 2024, maker);
  EXPECT_EQ(run.prepare(), -1);
  EXPECT_EQ(finishinit(run.pop), 3);
  population& p = *run.pop;
  for (int g = 0; g < 40; ++g)
    EXPECT_GE(p.generationstep(true), 0);
  runoutcome outcome;
  for (uint32_t i = 0; i < p.P; ++i) {
    outcome.members.push_back(partitionof(*static_cast<toyindi*>(p.indis[i])));
    outcome.scores.push_back(static_cast<Dfitness*>(p.indis[i]->getfitness())->value);
  }
  outcome.best = partitionof(*static_cast<toyindi*>(p.bestcopy));
  outcome.evaluations = p.evaluations.load();
  outcome.generation = p.generation;
  return outcome;
}

// The jobs of a dispatch run in whatever order the threads take them; the
// duplicate tests inside them and the trace must not see that order.
TEST(ThreadedRuns, ASeedGivesOneResultWhateverTheWorkersAndTheirTiming)
{
  recordinghost host;
  runoutcome first = seededrun(20);
  EXPECT_EQ(first.generation, 40);
  EXPECT_GT(first.evaluations, 24u + 40u * 12u) << "the children of six crossovers a generation at least";
  for (uint32_t config : {80u, 20u, 80u, 41u, 81u}) {
    SCOPED_TRACE(testing::Message() << "configuration " << config);
    runoutcome again = seededrun(config);
    EXPECT_EQ(again.evaluations, first.evaluations);
    EXPECT_EQ(again.generation, first.generation);
    EXPECT_TRUE(again == first) << "members, scores or best copy differ";
  }
}

// An exchange leaves each side with what a copy would have given it.
TEST(ThreadedRuns, MembersThatTradeWithTheirWorkEndAsMembersThatCopy)
{
  recordinghost host;
  for (uint32_t config : {20u, 81u}) {
    SCOPED_TRACE(testing::Message() << "configuration " << config);
    runoutcome copied = seededrun(config);
    tradingindi::trades = 0;
    runoutcome traded = seededrun(config, &maketrading);
    EXPECT_GT(tradingindi::trades.load(), 0u) << "the members traded";
    EXPECT_EQ(traded.evaluations, copied.evaluations);
    EXPECT_TRUE(traded == copied) << "members, scores or best copy differ";
  }
}
