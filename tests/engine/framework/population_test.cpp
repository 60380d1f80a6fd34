// The population and its generation step on the toy problem, master only.
#include "engine/framework/population.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/api/runflags.h"
#include "engine/framework/dispatch.h"
#include "engine/framework/fitness.h"
#include "engine/framework/globals.h"
#include "engine/framework/runcontrol.h"
#include "engine/framework/timerclock.h"
#include "tests/support/fakeclock.h"
#include "tests/support/recordinghost.h"
#include "tests/support/toyrun.h"

namespace {

// A toy individual that reports its crossovers, keeps refused duplicates
// when asked to, and can ask for an abort at a chosen evaluation.
class watchedindi : public toyindi {
public:
  individual* create() override { return new watchedindi; }
  void crossover(individual* second, individual* child1, individual* child2) override
  {
    // Counts calls, not children: one crossover fills two individuals.
    ++crossovers;
    toyindi::crossover(second, child1, child2);
  }
  // The duplicate test asks this once it has found a match; 0 lets the refusal stand.
  int32_t keepduplicate(individual*) override { return keepduplicates ? 1 : 0; }
  void mutate() override
  {
    // Counted before the switch is looked at, so tries that change nothing are seen too.
    ++mutations[id];
    if (mutationchanges)
      toyindi::mutate();
  }
  FITTYPE* evaluate() override
  {
    // One fake millisecond per evaluation. It matters to the test that installs a fakeclock;
    // elsewhere it is only a counter.
    ++fakeclock::now;
    // The flags go up during the chosen evaluation, which still completes. Equality makes this
    // happen once, so a resumed step is not stopped again, and the default -1 is never reached by
    // a count that starts at 0.
    if (++evaluatecalls == abortat)
      for (std::atomic<uint8_t>* flag : abortraises)
        *flag = 1;
    return toyindi::evaluate();
  }
  // These are static because members are made through create, and a test has no other common place
  // to set them or read them.
  static inline int crossovers = 0;
  /// Mutations asked of each individual (by identity number); they change
  /// nothing unless `mutationchanges` is set.
  static inline std::map<uint32_t, int> mutations;
  static inline bool mutationchanges = true;
  static inline bool keepduplicates = false;
  static inline int evaluatecalls = 0;
  static inline int abortat = -1;
  /// The flags raised at evaluation `abortat`.
  static inline std::vector<std::atomic<uint8_t>*> abortraises{&abortpending};
};

// An instance hook on the step's second `aftergeneration`: the ranking is
// still the tournament's, and every job of the mutation phases has run.
class hookedinstance : public toyinstance {
public:
  int32_t aftergeneration(population* pop) override
  {
    // The hook runs on calls 2, 4 and so on. A test therefore sets calls to 0 after finishinit, so
    // that calls made during initialisation cannot shift the count.
    if (++calls % 2 == 0 && hook)
      hook(pop);
    return -1;
  }
  int calls = 0;
  std::function<void(population*)> hook;
};

class Population : public testing::Test {
protected:
  void SetUp() override
  {
    // mutationchanges and mutations are not reset here; the one test that uses them sets them up
    // and puts mutationchanges back itself.
    watchedindi::crossovers = 0;
    watchedindi::keepduplicates = false;
    watchedindi::evaluatecalls = 0;
    watchedindi::abortat = -1;
    watchedindi::abortraises = {&abortpending};
  }
  recordinghost host;
};

std::string runsignature(uint32_t seed)
{
  toyrun run(1, 16, 40, seed);
  // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
  // in a function that returns one.
  EXPECT_EQ(run.prepare(), -1);
  int32_t reason = optimizeloop(run.pop, 30, 1000000, true);
  // Stopping by age makes the end of the run depend on its course, and so on the seed; a run ended
  // by elapsed time could differ from one call to the next.
  EXPECT_EQ(reason, reasonmaxage);
  std::string signature = std::to_string(dvalue(run.pop->bestcopy->getfitness())) + "/" +
                          std::to_string(run.pop->evaluations.load()) + "/" +
                          std::to_string(run.pop->generation);
  // The grouping is part of the signature since two different groupings can have the same score.
  for (const auto& group : partitionof(*static_cast<toyindi*>(run.pop->bestcopy))) {
    signature += "|";
    for (uint16_t o : group)
      signature += std::to_string(o) + ",";
  }
  return signature;
}

TEST_F(Population, TheSameSeedRepeatsTheRun)
{
  std::string first = runsignature(4711);
  EXPECT_EQ(runsignature(4711), first);
  // Guards against a signature that would come out the same for any seed.
  EXPECT_NE(runsignature(4712), first);
}

TEST_F(Population, EveryMemberStaysAValidGrouping)
{
  toyrun run(1, 12, 40, 99);
  ASSERT_EQ(run.prepare(), -1);
  ASSERT_EQ(finishinit(run.pop), 3);
  for (int g = 0; g < 25; ++g) {
    // A negative answer means that the step was interrupted; nothing here asks for a stop.
    ASSERT_GE(run.pop->generationstep(true), 0);
    for (uint32_t i = 0; i < run.pop->P; ++i) {
      SCOPED_TRACE(testing::Message() << "generation " << g << " member " << i);
      ASSERT_EQ(checkgrouping(*static_cast<toyindi*>(run.pop->indis[i])), "");
      // A finished step leaves no member with a score still to be made.
      EXPECT_EQ(run.pop->indis[i]->fitdirty, 0);
    }
  }
  // The best copy is never worse than any member.
  for (uint32_t i = 0; i < run.pop->P; ++i)
    EXPECT_FALSE(run.pop->indis[i]->getfitness()->isbetter(run.pop->bestcopy->getfitness()));
}

TEST_F(Population, ThirtyTwoMembersMakeEightCrossoversOverTheLowerHalf)
{
  auto* hooked = new hookedinstance;
  toyrun run(1, 32, 40, 5, []() -> toyindi* { return new watchedindi; }, hooked);
  ASSERT_EQ(run.prepare(), -1);
  ASSERT_EQ(finishinit(run.pop), 3);
  hooked->calls = 0;
  bool checked = false;
  hooked->hook = [&checked](population* pop) {
    // Bit 0 of the mark is expected on ranks 16 to 31, the members replaced in this step. Sixteen
    // replacements at two children per crossover make the eight crossovers counted below.
    for (uint32_t r = 0; r < pop->P; ++r)
      EXPECT_EQ(pop->membermarks[pop->ranking[r]] & 1, r >= 16 ? 1 : 0) << "rank " << r;
    checked = true;
  };
  watchedindi::crossovers = 0;
  run.pop->generationstep(true);
  // Without this the test would pass when the hook, and the checks inside it, had never run.
  EXPECT_TRUE(checked);
  EXPECT_EQ(watchedindi::crossovers, 8);
}

// A duplicate of a better rank is mutated until the duplicate test accepts
// it; after ten refused tries it is built anew.
TEST_F(Population, DuplicatesOfBetterRanksAreMutated)
{
  struct {
    const char* name;
    bool mutationchanges;
    int32_t lastop;
  } cases[] = {
      {"a mutation that gives a new genotype is kept", true, opmutated},
      {"ten mutations that keep the genotype re-initialise", false, opinitialised},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* hooked = new hookedinstance;
    toyrun run(1, 8, 40, 21, []() -> toyindi* { return new watchedindi; }, hooked);
    ASSERT_EQ(run.prepare(), -1);
    ASSERT_EQ(finishinit(run.pop), 3);
    // Every member the same genotype.
    for (uint32_t i = 1; i < run.pop->P; ++i)
      run.pop->indis[i]->copyindi(run.pop->indis[0]);
    // Set after the initialisation, so that the starting members are made with mutations that
    // work.
    watchedindi::mutationchanges = c.mutationchanges;
    watchedindi::mutations.clear();
    hooked->calls = 0;
    bool checked = false;
    hooked->hook = [&](population* pop) {
      // With identical members everybody below rank 0 is a duplicate of it. Rank 1 is left out of
      // the loop because it is renewed by a strong mutation instead.
      for (uint32_t r = 2; r < pop->P; ++r) {
        EXPECT_EQ(pop->atrank(r)->lastop, c.lastop) << "rank " << r;
        // A member that was never asked to mutate is missing from the map; the lookup then inserts
        // it with 0, which fails both checks below.
        int tries = watchedindi::mutations[pop->atrank(r)->id];
        if (c.mutationchanges)
          EXPECT_GE(tries, 1) << "rank " << r;
        else
          EXPECT_EQ(tries, 10) << "rank " << r;
      }
      EXPECT_EQ(pop->atrank(1)->lastop, opstrongmutated) << "a duplicate of rank 0 is refused and renewed";
      checked = true;
    };
    run.pop->generationstep(true);
    EXPECT_TRUE(checked);
  }
  // Static, and not restored by SetUp, so later tests would otherwise run with mutations that do
  // nothing.
  watchedindi::mutationchanges = true;
}

TEST_F(Population, TheTraceRefusesAStoredGenotypeUnlessItBeatsTheBest)
{
  toyrun run(1, 4, 20, 3, []() -> toyindi* { return new watchedindi; });
  ASSERT_EQ(run.prepare(), -1);
  ASSERT_EQ(finishinit(run.pop), 3);
  // The checks below mean something only while the trace is in use.
  ASSERT_EQ(run.pop->traceon, 1);
  toyptr stored(static_cast<toyindi*>(run.templ->create()));
  // An individual straight from create is not yet tied to the problem; adopt and the population
  // pointer supply what make and the population give to others.
  run.problem.adopt(*stored);
  stored->pop = run.pop;
  buildgrouping(*stored, {{0, 1, 2}, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}});
  stored->markchanged(255);
  EXPECT_EQ(run.pop->isuniqueindi(stored.get(), 0), 1) << "not traced yet";
  run.pop->tracestore(stored.get());
  // Leaves the decision to the comparison with the best copy. Passing takes both: a score that
  // beats the best copy and a non-zero keepduplicate.
  watchedindi::keepduplicates = true;
  static_cast<Dfitness*>(run.pop->bestcopy->fitness)->value = 1e9;
  // A clean flag makes getfitness return the planted value; a dirty one would have it evaluated
  // again and overwritten.
  run.pop->bestcopy->fitdirty = 0;
  EXPECT_EQ(run.pop->isuniqueindi(stored.get(), 0), 0) << "traced and not better than the best copy";
  // A best copy that scores worse than the traced genotype lets it through.
  static_cast<Dfitness*>(run.pop->bestcopy->fitness)->value = -1e9;
  run.pop->bestcopy->fitdirty = 0;
  EXPECT_EQ(run.pop->isuniqueindi(stored.get(), 0), 1);
  watchedindi::keepduplicates = false;
  EXPECT_EQ(run.pop->isuniqueindi(stored.get(), 0), 0) << "keepduplicate decides";
}

TEST_F(Population, ATraceWithoutRoomStaysOff)
{
  toyrun run(1, 4, 20, 3);
  ASSERT_EQ(run.prepare(), -1);
  uint32_t kept = tracememory;
  tracememory = 1;
  // Has to be changed before inittrace, which works out anew whether the trace has room and so
  // turns off the one that prepare set up.
  run.problem.inst->codesize = 2u * 1048576u; // one code would not fit the budget
  run.pop->inittrace();
  EXPECT_EQ(run.pop->traceon, 0);
  toyptr x = run.problem.make();
  x->pop = run.pop;
  // Only two objects are assigned, a grouping that the initialised members are not expected to
  // have.
  buildgrouping(*x, {{0, 1}});
  x->markchanged(255);
  EXPECT_EQ(run.pop->isuniqueindi(x.get(), 0), 1) << "no member has it, and no trace is searched";
  // tracememory is global, and later runs need the former budget.
  tracememory = kept;
}

// The duplicate test over the members answers, and counts its comparisons,
// hash computations and hash mismatches, as a plain loop of the layer's
// own comparisons does: equal partitions under other group orders, hash
// collisions of different partitions, hashes still to be made, and an
// inconsistent hash that the layer's comparison refuses as well.
TEST_F(Population, TheDuplicateTestAnswersAsTheLayersComparisons)
{
  toyrun run(1, 8, 12, 3);
  ASSERT_EQ(run.prepare(), -1);
  ASSERT_EQ(finishinit(run.pop), 3);
  population& p = *run.pop;
  p.traceon = 0; // the members alone
  toyptr outsider = run.problem.make();
  outsider->pop = &p;
  using partition = std::vector<std::vector<uint16_t>>;
  const partition halves = {{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11}};
  const partition threeandrest = {{0, 1, 2}, {3, 4, 5, 6, 7, 8, 9, 10, 11}};
  const partition whole = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
  const std::vector<partition> members = {
      halves,
      threeandrest,
      {{6, 7, 8, 9, 10, 11}, {5, 4, 3, 2, 1, 0}}, // member 0 in another group order
      threeandrest,
      whole,
      {{0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {{0, 1}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, // given member 4's hash: a collision
      whole,                                       // given another hash than member 4
  };
  // Every member built anew, its hash to be made, but for the two forced
  // hashes.
  auto arrange = [&](const partition& outside) {
    for (uint32_t i = 0; i < p.P; ++i) {
      auto* m = static_cast<toyindi*>(p.indis[i]);
      buildgrouping(*m, members[i]);
      m->markchanged(255);
    }
    buildgrouping(*outsider, outside);
    outsider->markchanged(255);
    // Borrows member 4's true hash for the two forced ones, then marks it dirty again so that the
    // code under test still has to compute it.
    uint32_t wholehash = p.indis[4]->genotypehash();
    p.indis[4]->hashdirty = 1;
    p.indis[6]->hash = wholehash;
    p.indis[6]->hashdirty = 0;
    // The same partition as member 4 under a different clean hash: the comparison trusts the
    // hashes and calls the two different.
    p.indis[7]->hash = wholehash + 1;
    p.indis[7]->hashdirty = 0;
  };
  struct counts {
    unsigned long comparisons, mismatches, computations;
  };
  // The counters are global and only grow, so the cost of a stretch of code is the difference
  // between two readings.
  auto now = [] { return counts{genotypecomparisons.load(), hashmismatches.load(), hashcomputations.load()}; };
  auto since = [&now](counts before) {
    counts after = now();
    return std::vector<unsigned long>{after.comparisons - before.comparisons, after.mismatches - before.mismatches,
                                      after.computations - before.computations};
  };
  struct probe {
    const char* name;
    int32_t member; // -1 the outsider
    uint32_t n;
    partition outside;
  };
  std::vector<probe> probes;
  // Four limits times nine candidates, the outsider and the eight members, make 36 probes; two
  // more follow by hand. A limit of 0 means all members.
  for (uint32_t n : {0u, 3u, 5u, 8u})
    for (int32_t i = -1; i < 8; ++i)
      probes.push_back({"", i, n, i == -1 ? partition{{0, 1}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}} : whole});
  probes.push_back({"an outsider equal to member 0", -1, 0, halves});
  probes.push_back({"an outsider equal to member 1 and 3", -1, 2, threeandrest});
  for (const probe& c : probes) {
    SCOPED_TRACE(testing::Message() << c.name << " member " << c.member << ", n " << c.n);
    arrange(c.outside);
    individual* x = c.member < 0 ? outsider.get() : p.indis[c.member];
    counts before = now();
    // Mirrors the reading of n in isuniqueindi: 0 or more than P means every member, otherwise the
    // first n.
    uint32_t count = c.n == 0 || c.n > p.P ? p.P : c.n;
    int32_t expected = 1;
    // Stops at the first duplicate and skips the candidate itself, as isuniqueindi must; going on
    // would give the right answer but too many comparisons. The outsider equal to member 1 under n
    // = 2 is compared with members 0 and 1 and then refused.
    for (uint32_t i = 0; i < count && expected == 1; ++i)
      if (p.indis[i] != x && p.indis[i]->samegenotype(x))
        expected = 0; // toy individuals keep no duplicate
    std::vector<unsigned long> plain = since(before);
    // The loop above left hashes computed and clean. Both ways must start from the same state, or
    // the second would compute fewer.
    arrange(c.outside);
    // Read after arrange, which computes a hash of its own that must not be counted.
    before = now();
    EXPECT_EQ(p.isuniqueindi(x, c.n), expected);
    EXPECT_EQ(since(before), plain) << "comparisons, mismatches, hash computations";
  }
}

// A toy individual whose comparison ignores the hashes.
class lookalike : public toyindi {
public:
  // Tells the duplicate test that it may not rule out a pair by its hashes before calling
  // samegenotype.
  lookalike() { hashfirst = 0; }
  individual* create() override { return new lookalike; }
  bool samegenotype(individual*) override
  {
    ++asked;
    return answer;
  }
  static inline int asked = 0;
  static inline bool answer = false;
};

// A class whose comparison does not start with the hashes is asked about
// every pair, whatever its hashes.
TEST_F(Population, AComparisonThatIgnoresTheHashesIsAskedAboutEveryPair)
{
  toyrun run(1, 6, 12, 3, []() -> toyindi* { return new lookalike; });
  ASSERT_EQ(run.prepare(), -1);
  ASSERT_EQ(finishinit(run.pop), 3);
  run.pop->traceon = 0;
  for (uint32_t i = 0; i < run.pop->P; ++i) {
    // All hashes differ, so a test that relied on them would skip every pair and leave asked at 0.
    run.pop->indis[i]->hash = i;
    run.pop->indis[i]->hashdirty = 0;
  }
  for (bool answer : {false, true}) {
    lookalike::answer = answer;
    lookalike::asked = 0;
    EXPECT_EQ(run.pop->isuniqueindi(run.pop->indis[5], 0), answer ? 0 : 1);
    // Member 5 is not compared with itself, which leaves five pairs. When the answer is yes, the
    // first pair settles it.
    EXPECT_EQ(lookalike::asked, answer ? 1 : 5);
  }
}

TEST_F(Population, AnInterruptedStepResumesWithoutRepeatingFinishedJobs)
{
  auto evaluationsofstep = [](int abortat) {
    watchedindi::evaluatecalls = 0;
    // Switched off while the run is prepared; the abort is armed further down, when the count
    // starts again at 0, so abortat counts evaluations of the step alone.
    watchedindi::abortat = -1;
    toyrun run(1, 16, 40, 77, []() -> toyindi* { return new watchedindi; });
    EXPECT_EQ(run.prepare(), -1);
    EXPECT_EQ(finishinit(run.pop), 3);
    uint32_t before = run.pop->evaluations.load();
    watchedindi::evaluatecalls = 0;
    watchedindi::abortat = abortat;
    int32_t first = run.pop->generationstep(true);
    if (abortat > 0) {
      EXPECT_EQ(first, -1);
      EXPECT_NE(run.pop->interruptedphase, 0);
      // The flag is not lowered by the test in between. This call has to pick up at the
      // interrupted phase and finish the step.
      EXPECT_GE(run.pop->generationstep(true), 0);
    }
    return std::make_pair(run.pop->evaluations.load() - before, dvalue(run.pop->bestcopy->getfitness()));
  };
  auto whole = evaluationsofstep(-1);
  auto interrupted = evaluationsofstep(5);
  // A job done twice would raise the count and a lost one would lower it; the equal best score
  // shows that the resumed step also arrives at the same result.
  EXPECT_EQ(interrupted.first, whole.first);
  EXPECT_EQ(interrupted.second, whole.second);
}

// The run clock measures the time spent in generation steps: however a
// step ends, the time until the next call is not counted.
TEST_F(Population, EveryReturnFromTheStepLeavesTheRunClockPaused)
{
  struct {
    const char* name;
    int abortat; // evaluation of the step; 0 its last one
    std::vector<std::atomic<uint8_t>*> raises;
  } cases[] = {
      {"a whole step", -1, {}},
      {"a stop request in the crossovers", 1, {&abortpending}},
      {"a stop request in the last job", 0, {&abortpending}},
      {"an abort in the crossovers", 1, {&abortflag, &abortpending}},
      {"an abort in the last job", 0, {&abortflag}},
      {"a fast abort in the crossovers", 1, {&fastabortflag, &abortpending}},
  };
  // Every evaluation takes one millisecond, and nothing else takes time.
  fakeclock clock;
  // Number of evaluations in a whole step, found by the first row. That row must stay first, since
  // rows with abortat 0 use it to hit the last evaluation. Every row runs from the same seed, so
  // the number holds for them all.
  int perstep = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    toyrun run(1, 16, 40, 77, []() -> toyindi* { return new watchedindi; });
    ASSERT_EQ(run.prepare(), -1);
    ASSERT_EQ(finishinit(run.pop), 3);
    watchedindi::evaluatecalls = 0;
    watchedindi::abortat = c.abortat == 0 ? perstep : c.abortat;
    watchedindi::abortraises = c.raises;
    uint64_t before = run.pop->runclock->readclock(true);
    run.pop->generationstep(true);
    if (c.abortat == -1)
      perstep = watchedindi::evaluatecalls;
    // Far more than the evaluations of a step take, so a clock left running would show clearly in
    // the sum.
    fakeclock::now += 10000; // idle between two calls
    clearrunflags();
    watchedindi::abortat = -1;
    // Finishes the interrupted step or runs a new one. Either way the clock must have started
    // again for its evaluations to be counted.
    ASSERT_GE(run.pop->generationstep(true), 0);
    fakeclock::now += 10000;
    EXPECT_EQ(run.pop->runclock->readclock(true) - before, static_cast<uint64_t>(watchedindi::evaluatecalls))
        << "the clock counts the steps' evaluations, and nothing between the steps";
  }
}

TEST_F(Population, SortingKeepsTiesByHigherIndexFirst)
{
  toyrun run(1, 5, 10, 1);
  double scores[] = {1.0, 3.0, 1.0, 3.0, 2.0};
  for (uint32_t i = 0; i < 5; ++i) {
    static_cast<Dfitness*>(run.pop->indis[i]->fitness)->value = scores[i];
    run.pop->indis[i]->fitdirty = 0;
  }
  run.pop->sortpopulation();
  std::vector<uint32_t> order(run.pop->qualityorder, run.pop->qualityorder + 5);
  // The two scores of 3.0 come first as members 3 and 1, then 2.0 as member 4, then the two scores
  // of 1.0 as members 2 and 0.
  EXPECT_EQ(order, (std::vector<uint32_t>{3, 1, 4, 2, 0}));
}

TEST_F(Population, TheTournamentNeverMovesRankZero)
{
  toyrun run(1, 10, 10, 8);
  for (uint32_t i = 0; i < 10; ++i) {
    static_cast<Dfitness*>(run.pop->indis[i]->fitness)->value = i;
    // Keeps the planted scores from being replaced by an evaluation.
    run.pop->indis[i]->fitdirty = 0;
  }
  for (int round = 0; round < 20; ++round) {
    uint32_t holder = run.pop->ranking[0];
    run.pop->tournamentorder(0);
    EXPECT_EQ(run.pop->ranking[0], holder);
    std::set<uint32_t> all(run.pop->ranking, run.pop->ranking + 10);
    // A set drops repeats, so ten entries mean that no member was lost or entered twice.
    EXPECT_EQ(all.size(), 10u) << "the ranking stays a permutation";
  }
}

TEST_F(Population, TooManyThreadsAreAskedForAgain)
{
  struct {
    std::vector<std::string> answers;
    // Ten times the number of workers, plus 1 when the master works too: the answer 3 becomes 30,
    // and a cancelled question leaves 1, the master without workers.
    uint32_t config;
  } cases[] = {
      {{"3"}, 30},
      {{"99", "x", "2"}, 20},
      {{"!"}, 1}, // cancelled: the master alone
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.config);
    host.clear();
    for (const std::string& answer : c.answers)
      host.answertext({answer});
    // Stands for 65 workers, one above the limit. The answers are queued beforehand because the
    // question is asked while the population is being constructed.
    threadconfig = 650;
    threadconfigset = 1;
    toyproblem problem(toyrun::sizesfor(10, 1), 60);
    toyptr templ(new toyindi);
    {
      population pop(templ.get(), 4, 0, 0);
      EXPECT_EQ(threadconfig, c.config);
      EXPECT_EQ(pop.workerthreads, c.config / 10);
      // The message comes before every question: once for the 650, then again for each answer
      // refused. In the second row 99 and x are refused and 2 is taken, which makes three.
      EXPECT_EQ(host.messages().size(), c.answers.size());
      EXPECT_EQ(host.messages().at(0), "64 threads at most, please.");
      EXPECT_EQ(host.prompts().at(0), "Number of threads to run:");
      pop.inst = problem.inst;
    }
    threadconfigset = 0;
  }
}

} // namespace
