// Many short dispatches and generations on eight workers while another
// thread asks for aborts and suspends and resumes the workers at random
// moments: nothing hangs, no job is lost, and the members stay sound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "engine/api/runflags.h"
#include "engine/framework/dispatch.h"
#include "engine/framework/fitness.h"
#include "engine/framework/globals.h"
#include "engine/framework/individual.h"
#include "engine/framework/instance.h"
#include "engine/framework/population.h"
#include "engine/framework/qngathrd.h"
#include "engine/framework/runcontrol.h"
#include "tests/support/recordinghost.h"
#include "tests/support/toyrun.h"

namespace {

using namespace std::chrono_literals;

// Ends the process when the test makes no progress for `limit`, so that a
// hang fails the test instead of holding up the suite.
class watchdog {
public:
  explicit watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          unsigned seen = beats_.load();
          auto since = std::chrono::steady_clock::now();
          while (!done_.load()) {
            std::this_thread::sleep_for(20ms);
            unsigned now = beats_.load();
            if (now != seen) {
              seen = now;
              since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > limit) {
              std::fprintf(stderr, "watchdog: no progress for %lld s\n", static_cast<long long>(limit.count()));
              std::_Exit(3);
            }
          }
        })
  {
  }
  ~watchdog()
  {
    done_ = true;
    thread_.join();
  }
  void beat() { beats_.fetch_add(1); }

private:
  std::atomic<unsigned> beats_{0};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Stop requests and suspensions of the workers at random moments, from a
// thread of its own; every suspension is resumed when it ends.
class chaos {
public:
  chaos(population* pop, bool hardaborts)
      : thread_([this, pop, hardaborts] {
          std::mt19937 random(20240611);
          unsigned suspended = 0;
          while (!done_.load()) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
            switch (random() % 4) {
            case 0:
              abortpending = 1;
              break;
            case 1:
              if (suspended < 3) {
                suspendslaves(pop);
                ++suspended;
              }
              break;
            case 2:
              if (suspended > 0) {
                resumeslaves(pop);
                --suspended;
              }
              break;
            default:
              if (hardaborts)
                abortflag = 1;
              break;
            }
          }
          for (; suspended > 0; --suspended)
            resumeslaves(pop);
        })
  {
  }
  ~chaos()
  {
    done_ = true;
    thread_.join();
  }

private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Counts the evaluations of every member; and what else an evaluation
// does, on the thread that runs it (set while no job runs).
std::vector<std::atomic<int>>* evaluationcounts = nullptr;
std::function<void(population*)> onevaluation;

class countedmember : public toyindi {
public:
  individual* create() override { return new countedmember; }
  FITTYPE* evaluate() override
  {
    if (memberflag != 0 && pop != nullptr && evaluationcounts != nullptr)
      (*evaluationcounts)[id - pop->firstmemberid].fetch_add(1);
    if (onevaluation && pop != nullptr)
      onevaluation(pop);
    return toyindi::evaluate();
  }
};

toyindi* makecountedmember() { return new countedmember; }

// Every job in the list has been collected: none is still handed out or
// finished without being taken back, and no member is busy.
void expectcollected(population& p)
{
  for (uint16_t j = 0; j < p.nbrjobs; ++j) {
    uint8_t state = p.jobs[j].state.load();
    EXPECT_TRUE(state == jobdone || state == jobpending || state == jobcancelled) << "job " << j << " state " << +state;
  }
  for (uint32_t i = 0; i < p.P; ++i)
    EXPECT_EQ(p.indis[i]->busy.load(), 0) << "member " << i;
}

// Eight workers and 40 members that count their evaluations.
struct countedrun {
  countedrun() { evaluationcounts = &counts; }
  ~countedrun() { evaluationcounts = nullptr; }
  countedrun(const countedrun&) = delete;
  countedrun& operator=(const countedrun&) = delete;

  // A list of one evaluation job per member, each member's score made
  // stale; the counts before it runs.
  std::vector<int> evaluateall()
  {
    population& p = *run.pop;
    std::vector<int> before(counts.size());
    for (uint32_t i = 0; i < p.P; ++i) {
      before[i] = counts[i].load();
      p.indis[i]->fitdirty = 255;
    }
    p.clearjobs();
    for (uint32_t i = 0; i < p.P; ++i)
      p.addjob(jobevaluate, i);
    return before;
  }

  recordinghost host;
  std::vector<std::atomic<int>> counts = std::vector<std::atomic<int>>(40);
  toyrun run{80, 40, 60, 99, &makecountedmember};
};

TEST(WorkerStress, InterruptedListsRunEveryJobOnce)
{
  {
    countedrun counted;
    ASSERT_EQ(counted.run.prepare(), -1);
    ASSERT_EQ(finishinit(counted.run.pop), 3);
    population& p = *counted.run.pop;
    const std::vector<std::atomic<int>>& counts = counted.counts;
    watchdog guard(60s);
    {
      chaos noise(&p, true);
      for (int round = 0; round < 300; ++round) {
        const std::vector<int> before = counted.evaluateall();
        // An interrupted list is dispatched again until it is through; -1
        // then says nothing was left (the request came after the last job).
        int32_t answer;
        bool resumed = false;
        while ((answer = dispatchjobs(&p, 7)) == 0) {
          guard.beat();
          expectcollected(p);
          abortflag = 0;
          resumed = true;
        }
        guard.beat();
        ASSERT_TRUE(answer == 1 || (answer == -1 && resumed)) << answer;
        for (uint32_t i = 0; i < p.P; ++i)
          ASSERT_EQ(counts[i].load() - before[i], 1) << "round " << round << " member " << i;
        // Done, or cancelled when an abort flag came while it ran.
        for (uint16_t j = 0; j < p.nbrjobs; ++j)
          ASSERT_TRUE(p.jobs[j].state.load() == jobdone || p.jobs[j].state.load() == jobcancelled) << "job " << j;
      }
    }
    clearrunflags();
  }
  EXPECT_EQ(activeworkers.load(), 0u);
}

// Workers suspended during a dispatch finish the job they hold and take no
// further one: the jobs still pending wait for them, and the dispatch ends
// once every job has run, not when the last suspended worker comes back
// empty-handed.
TEST(WorkerStress, JobsLeftByWorkersSuspendedMeanwhileRunOnceTheyAreResumed)
{
  {
    countedrun counted;
    ASSERT_EQ(counted.run.prepare(), -1);
    ASSERT_EQ(finishinit(counted.run.pop), 3);
    population& p = *counted.run.pop;
    const std::vector<int> before = counted.evaluateall();
    // The first evaluation suspends every worker. They are resumed once the
    // dispatch has returned, or after a while when it waits for them.
    std::atomic<bool> suspended{false};
    onevaluation = [&suspended](population* pop) {
      if (!suspended.exchange(true))
        suspendslaves(pop);
    };
    std::promise<void> returned;
    std::thread resumer([&p, &suspended, done = returned.get_future()] {
      while (!suspended.load())
        std::this_thread::sleep_for(1ms);
      done.wait_for(500ms);
      resumeslaves(&p);
    });
    const int32_t answer = dispatchjobs(&p, 7);
    returned.set_value();
    resumer.join();
    onevaluation = nullptr;
    EXPECT_EQ(answer, 1);
    for (uint32_t i = 0; i < p.P; ++i)
      EXPECT_EQ(counted.counts[i].load() - before[i], 1) << "member " << i;
    expectcollected(p);
  }
  EXPECT_EQ(activeworkers.load(), 0u);
}

TEST(WorkerStress, GenerationsSurviveAbortsAndSuspensionsAtAnyPoint)
{
  recordinghost host;
  toyrun run(80, 32, 60, 4242);
  ASSERT_EQ(run.prepare(), -1);
  ASSERT_EQ(finishinit(run.pop), 3);
  population& p = *run.pop;
  watchdog guard(60s);
  int interrupted = 0;
  {
    chaos noise(&p, true);
    for (int step = 0; step < 400; ++step) {
      if (p.generationstep(true) < 0)
        ++interrupted;
      guard.beat();
      expectcollected(p);
      abortflag = 0;
    }
  }
  EXPECT_GT(interrupted, 0) << "the requests must have reached the steps";
  // Without requests the run goes on from wherever it was stopped.
  clearrunflags();
  int32_t generation = p.generation;
  for (int step = 0; step < 5; ++step)
    ASSERT_GE(p.generationstep(true), 0);
  guard.beat();
  EXPECT_GT(p.generation, generation);
  EXPECT_EQ(p.interruptedphase, 0);
  for (uint32_t i = 0; i < p.P; ++i) {
    SCOPED_TRACE(testing::Message() << "member " << i);
    EXPECT_EQ(checkgrouping(*static_cast<toyindi*>(p.indis[i])), "");
    EXPECT_EQ(p.indis[i]->jobcopy.load(), nullptr);
    EXPECT_EQ(p.indis[i]->fitdirty, 0);
  }
}

} // namespace
