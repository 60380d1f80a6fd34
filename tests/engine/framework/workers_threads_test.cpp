// Worker threads with the framework's own base classes: start, hand-over,
// suspension and shutdown.
#include "engine/framework/qngathrd.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/api/runflags.h"
#include "engine/framework/dispatch.h"
#include "engine/framework/fitness.h"
#include "engine/framework/globals.h"
#include "engine/framework/individual.h"
#include "engine/framework/instance.h"
#include "engine/framework/population.h"
#include "engine/framework/runcontrol.h"
#include "engine/framework/timerclock.h"
#include "platform/autoresetevent.h"
#include "platform/donequeue.h"
#include "platform/workerthread.h"
#include "tests/support/bounded.h"
#include "tests/support/fakeclock.h"
#include "tests/support/recordinghost.h"
#include "tests/support/unprivileged.h"

namespace {

using namespace std::chrono_literals;

std::atomic<int> evaluations{0};
std::atomic<int> abortat{0}; // the evaluation that asks for an abort; 0 none
std::atomic<bool> abortflags{false}; // the abort raises `abortflag` too
std::atomic<bool> requested{false};  // the evaluation at `abortat` has asked

class counted : public individual {
public:
  individual* create() override { return new counted; }
  FITTYPE* evaluate() override
  {
    int n = evaluations.fetch_add(1) + 1;
    int at = abortat.load();
    if (at != 0 && n == at) {
      if (abortflags.load())
        abortflag = 1;
      abortpending = 1;
      requested = true;
    } else if (at != 0 && n > at) {
      // A later evaluation holds until the request is made: a thread slow
      // to make it must not find the other threads through the whole list
      // meanwhile.
      eventually([] { return requested.load(); });
    }
    return fitness;
  }
};

class Workers : public testing::Test {
protected:
  void SetUp() override
  {
    fittemplate = &templatefit;
    templ = std::make_unique<counted>();
    evaluations = 0;
    abortat = 0;
    abortflags = false;
  }
  void TearDown() override
  {
    pop.reset();
    templ.reset();
    fittemplate = nullptr;
    threadconfigset = 0;
    clearrunflags();
  }
  population& start(uint32_t config, uint32_t size)
  {
    threadconfig = config;
    threadconfigset = 1;
    pop = std::make_unique<population>(templ.get(), size, 0, 0);
    attachinstance(pop.get(), &inst);
    return *pop;
  }

  recordinghost host;
  Dfitness templatefit;
  std::unique_ptr<counted> templ;
  instance inst;
  std::unique_ptr<population> pop;
};

TEST_F(Workers, ThreadConfigurationDecidesWhoWorks)
{
  struct {
    uint32_t config;
    uint32_t workers;
    bool masterworks;
  } cases[] = {{0, 0, true}, {1, 0, true}, {20, 2, false}, {21, 2, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.config);
    population& p = start(c.config, 8);
    EXPECT_EQ(p.runningworkers, c.workers);
    EXPECT_EQ(p.masterworks != 0, c.masterworks);
    pop.reset();
  }
}

TEST_F(Workers, EveryEvaluationJobRunsOnce)
{
  population& p = start(41, 12);
  p.clearjobs();
  for (uint32_t i = 0; i < p.P; ++i)
    p.addjob(jobevaluate, i);
  EXPECT_EQ(dispatchjobs(&p, 7), 1);
  EXPECT_EQ(evaluations.load(), 12);
  for (uint16_t j = 0; j < p.nbrjobs; ++j)
    EXPECT_EQ(p.jobs[j].state.load(), jobdone);
  EXPECT_EQ(dispatchjobs(&p, 7), -1) << "nothing left pending";
}

TEST_F(Workers, ASuspendedWorkerTakesNoJobUntilTheLastResume)
{
  population& p = start(10, 4);
  suspendslaves(&p);
  suspendslaves(&p);
  resumeslaves(&p);
  p.clearjobs();
  p.addjob(jobevaluate, 0);
  jobrecord& job = p.jobs[0];
  job.state = jobhandedout;
  p.jobslots[0].store(&job);
  p.startevents[0].set();
  EXPECT_EQ(p.donequeue->take(100ms), -1) << "suspended twice, resumed once: the job must not start";
  EXPECT_EQ(evaluations.load(), 0);
  resumeslaves(&p);
  EXPECT_EQ(p.donequeue->take(), 0);
  EXPECT_EQ(job.state.load(), jobfinished);
  EXPECT_EQ(evaluations.load(), 1);
  resumeslaves(&p); // at count 0 nothing happens
  EXPECT_EQ(p.threads[0]->thread().gate().count(), 0u);
}

TEST_F(Workers, PrioritiesAreSetOnEveryWorkerAndUnknownOnesIgnored)
{
  population& p = start(20, 4);
  setslavepriority(&p, -1);
  for (uint32_t i = 0; i < 2; ++i)
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(p.threads[i]->thread().tid())), kvp::nicevalue(-1));
  setslavepriority(&p, 3);
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(p.threads[0]->thread().tid())), kvp::nicevalue(-1));
}

// Without the privilege to raise a priority again, the system refuses it:
// the workers stay where they are, and the log says so once for all of
// them, with what was asked and what stays.
TEST_F(Workers, ARefusedPriorityIsSaidOnceWithWhatStays)
{
  population& p = start(40, 8);
  kvtest::unprivilegedpriorities unprivileged;
  host.clear();
  setslavepriority(&p, -2);
  EXPECT_TRUE(host.log().empty()) << "lowering is allowed";
  for (int32_t asked : {0, 1}) {
    SCOPED_TRACE(asked);
    host.clear();
    setslavepriority(&p, asked);
    const auto log = host.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].style, 0xFFu);
    EXPECT_EQ(log[0].text, "The system refused priority " + std::to_string(asked) + " (nice " +
                               std::to_string(kvp::nicevalue(asked)) +
                               ") for the worker threads; they stay at nice 19.\n");
    for (uint32_t i = 0; i < p.runningworkers; ++i)
      EXPECT_EQ(kvtest::kernelnice(p.threads[i]->thread().tid()), 19);
  }
}

TEST_F(Workers, StopIsCleanWithFewerMembersThanWorkers)
{
  population& p = start(80, 2);
  EXPECT_EQ(p.runningworkers, 8u);
  suspendslaves(&p); // a suspended worker is let go to stop
  pop.reset();
  EXPECT_EQ(activeworkers.load(), 0u);
}

// A stop request lets the jobs in flight finish; an abort cancels them.
// Either way the next dispatch runs exactly the jobs not finished.
TEST_F(Workers, AnAbortDuringADispatchCollectsTheJobsInFlightAndResumes)
{
  struct {
    const char* name;
    bool abort;
  } cases[] = {{"stop request", false}, {"abort", true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    population& p = start(20, 10);
    p.clearjobs();
    for (uint32_t i = 0; i < p.P; ++i)
      p.addjob(jobevaluate, i);
    evaluations = 0;
    abortat = 3;
    abortflags = c.abort;
    requested = false;
    EXPECT_EQ(dispatchjobs(&p, 7), 0);
    EXPECT_EQ(p.interruptedphase, 7);
    EXPECT_GE(evaluations.load(), 3);
    int unfinished = 0;
    int cancelled = 0;
    for (uint16_t j = 0; j < p.nbrjobs; ++j) {
      uint8_t state = p.jobs[j].state.load();
      EXPECT_TRUE(state == jobdone || state == jobpending || (c.abort && state == jobcancelled))
          << "job " << j << " in state " << int(state) << ": every job in flight was collected";
      unfinished += state != jobdone;
      cancelled += state == jobcancelled;
    }
    EXPECT_GT(unfinished, 0);
    if (c.abort) {
      EXPECT_GT(cancelled, 0) << "the job that asked for the abort is cancelled";
    }
    // Scores to compute again show every job that runs once more.
    clearrunflags();
    abortat = 0;
    evaluations = 0;
    for (uint32_t i = 0; i < p.P; ++i)
      p.indis[i]->fitdirty = 1;
    EXPECT_EQ(dispatchjobs(&p, 7), 1);
    EXPECT_EQ(evaluations.load(), unfinished) << "the jobs not finished run, the finished ones not again";
    pop.reset();
  }
}

// The run clocks stop while the threads are held: a clock paused by the
// generation step and again by the suspension runs only after both resumed.
TEST_F(Workers, SuspendingAllThreadsPausesEveryRunClock)
{
  fakeclock clock;
  population& p = start(20, 4);
  p.runclock->startclock(true); // between two generation steps
  p.initclock->startclock(false);
  fakeclock::now += 100;
  suspendallthreads(&p);
  for (uint32_t i = 0; i < p.runningworkers; ++i)
    EXPECT_EQ(p.threads[i]->thread().gate().count(), 1u) << "worker " << i;
  fakeclock::now += 5000;
  EXPECT_EQ(p.initclock->readclock(true), 100u) << "held threads: no time runs";
  resumeallthreads(&p);
  for (uint32_t i = 0; i < p.runningworkers; ++i)
    EXPECT_EQ(p.threads[i]->thread().gate().count(), 0u) << "worker " << i;
  fakeclock::now += 200;
  EXPECT_EQ(p.initclock->readclock(true), 300u);
  EXPECT_EQ(p.runclock->readclock(true), 0u) << "still paused by the step";
  p.runclock->resumeclock();
  fakeclock::now += 40;
  EXPECT_EQ(p.runclock->readclock(true), 40u);
}

// Thread control from the window thread while the workers are stopped: it
// must neither park a worker that has to take its stop job nor reach a
// thread that is already gone.
TEST_F(Workers, ThreadControlDuringTheStopIsHarmless)
{
  watchdog dog(std::chrono::seconds(30), "Workers.ThreadControlDuringTheStopIsHarmless");
  population& p = start(80, 8);
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  std::thread window([&] {
    while (!stop.load()) {
      suspendslaves(&p);
      setslavepriority(&p, -1);
      suspendslaves(&p);
      resumeslaves(&p);
      rounds.fetch_add(1);
    }
  });
  ASSERT_TRUE(eventually([&] { return rounds.load() > 10; }));
  stopslaves(&p);
  stop = true;
  window.join();
  EXPECT_EQ(p.runningworkers, 0u);
  EXPECT_EQ(activeworkers.load(), 0u);
  suspendallthreads(&p);
  resumeallthreads(&p);
  pop.reset();
}

// An instance that counts the work records it makes and frees, and makes
// the system refuse every thread from its n-th record on: the default stack
// of a new thread is made larger than any address space.
class refusinginstance : public instance {
public:
  bool newthreaddata(threaddatatype** record) override
  {
    if (++made == refusefrom) {
      pthread_getattr_default_np(&kept);
      pthread_attr_t huge;
      pthread_attr_init(&huge);
      pthread_attr_setstacksize(&huge, size_t{1} << 60);
      refusing = pthread_setattr_default_np(&huge) == 0;
      pthread_attr_destroy(&huge);
    }
    return instance::newthreaddata(record);
  }
  void freethreaddata(threaddatatype* record) override
  {
    ++freed;
    instance::freethreaddata(record);
  }
  ~refusinginstance() override { restore(); }
  /// Lets the system make threads again.
  void restore()
  {
    if (refusing)
      pthread_setattr_default_np(&kept);
    refusing = false;
  }
  int refusefrom = 0;
  int made = 0;
  int freed = 0;
  bool refusing = false;
  pthread_attr_t kept;
};

TEST_F(Workers, ARefusedThreadLeavesTheRunWithTheWorkersStarted)
{
  // A worker left running by a failed start would never be stopped.
  watchdog dog(std::chrono::seconds(30), "Workers.ARefusedThreadLeavesTheRunWithTheWorkersStarted");
  refusinginstance refusing;
  refusing.refusefrom = 2;
  threadconfig = 30;
  threadconfigset = 1;
  auto local = std::make_unique<population>(templ.get(), 8, 0, 0);
  attachinstance(local.get(), &refusing);
  refusing.restore();
  EXPECT_EQ(local->runningworkers, 1u) << "no thread is tried after a refused one";
  EXPECT_EQ(refusing.made, 2);
  EXPECT_EQ(refusing.freed, 1) << "the record of the refused thread is freed";
  local->clearjobs();
  for (uint32_t i = 0; i < local->P; ++i)
    local->addjob(jobevaluate, i);
  EXPECT_EQ(dispatchjobs(local.get(), 7), 1);
  EXPECT_EQ(evaluations.load(), 8);
  local.reset();
  EXPECT_EQ(refusing.freed, refusing.made) << "every record is freed";
  EXPECT_EQ(activeworkers.load(), 0u);
}

} // namespace
