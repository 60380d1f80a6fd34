// The job dispatcher and the job runner.
#include "engine/framework/dispatch.h"

#include <algorithm>
#include <vector>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"
#include "engine/api/fatal.h"
#include "engine/api/runflags.h"
#include "engine/framework/dispatchprofile.h"
#include "engine/framework/fitness.h"
#include "engine/framework/generalsync.h"
#include "engine/framework/individual.h"
#include "engine/framework/jobrecord.h"
#include "engine/framework/population.h"
#include "engine/framework/randomstate.h"
#include "engine/framework/runcontrol.h"
#include "engine/framework/threaddata.h"
#include "engine/framework/tracetouches.h"
#include "platform/autoresetevent.h"
#include "platform/donequeue.h"

namespace {

constexpr int mutationtries = 10;

// Which jobs the threads take first: a dispatch lasts until its last job
// ends, so the long ones start first and the short ones fill the gaps. A
// strong mutation or a crossover rebuilds much of a member (each takes two
// to five times a mutation on the line-balancing and bin-packing layers),
// an evaluation only scores one.
int claimrank(uint16_t code)
{
  switch (code) {
  case jobstrongmutate:
  case jobcrossover:
    return 0;
  case jobmutate:
    return 1;
  default:
    return 2;
  }
}

bool stopping() { return abortflag.load() != 0 || fastabortflag.load() != 0; }

// The work individual that stands in for member m on m's thread.
individual* workindifor(individual* m, uint32_t k)
{
  individual* work = m->getworkindi(k);
  work->sourceid = static_cast<int32_t>(m->id);
  return work;
}

// The work individual for member m as a child to be built. It is not
// emptied first: a crossover builds each child from a parent (on the
// master the children are the members themselves, as they were).
individual* workchildfor(individual* m, uint32_t k)
{
  individual* work = workindifor(m, k);
  work->lastop = opbound;
  work->initialised = m->initialised.load();
  return work;
}

// When the master runs a job without workers it works on the member
// itself; a master copy keeps the member as it was for the duplicate tests
// of the job.
void keepjobcopy(individual* m, individual* copy)
{
  if (copy == nullptr)
    return;
  copy->copyindi(m);
  copy->sourceid = static_cast<int32_t>(m->id);
  m->jobcopy.store(copy, std::memory_order_relaxed);
}

// A work individual's result goes to member `index`. Its hash is made
// first, on the processor that just built the genotype, and goes with the
// result: the duplicate tests after the dispatch then find it made.
void putresult(population* pop, uint32_t index, individual* work)
{
  pop->tracehashof(work);
  pop->takejobresult(index, work);
}

// Mutation (24) or strong mutation (25) of member `index`, on `work`; true
// when the job ran to its end. With workers the work individual starts as a
// copy of the member (which only this job rewrites) and the member takes the
// result.
bool mutatejob(population* pop, uint32_t index, individual* work, bool strong)
{
  individual* m = pop->indis[index];
  bool copied = work != m;
  if (copied)
    syncget(m->lock, work);
  int tries = 0;
  for (; tries < mutationtries; ++tries) {
    if (strong)
      work->strongmutate();
    else
      work->mutate();
    if (abortflag.load() != 0)
      return false;
    work->setlastop(strong ? opstrongmutated : opmutated);
    if (pop->isuniqueindi(work, 0) != 0)
      break;
  }
  if (tries == mutationtries) {
    work->initialize(-1);
    work->setlastop(opinitialised);
  }
  if (copied)
    putresult(pop, index, work);
  m->getfitness();
  return true;
}

} // namespace

jobrecord* claimjob(population* pop)
{
  if (pop->claimsopen.load(std::memory_order_acquire) == 0 || stopping() || abortpending.load() != 0)
    return nullptr;
  for (uint32_t k = pop->claimcursor.fetch_add(1); k < pop->nbrjobs; k = pop->claimcursor.fetch_add(1)) {
    jobrecord& job = pop->jobs[pop->claimorder[k]];
    uint8_t expected = jobpending;
    if (job.state.compare_exchange_strong(expected, jobhandedout, std::memory_order_acq_rel))
      return &job;
  }
  return nullptr;
}

void bindjobmembers(population* pop, jobrecord* job, int32_t threadnbr, threaddatatype* record)
{
  individual* m = pop->indis[job->subject];
  m->threadnbr = threadnbr;
  m->bindthreaddata(record);
  if (job->code == jobcrossover) {
    individual* c2 = pop->indis[job->second];
    c2->threadnbr = threadnbr;
    c2->bindthreaddata(record);
  }
}

int32_t dothejob(population* pop, jobrecord* job)
{
  uint16_t code = job->code;
  if (code == jobauxbest) {
    showmsg(-1, "Threaded auxbestfit not implemented in dothejob.");
    return 0;
  }
  if (code != jobinitialise && code != jobcrossover && code != jobmutate && code != jobstrongmutate &&
      code != jobevaluate) {
    txtwrite(0x7F, "Work %u ignored.\n", static_cast<unsigned>(code));
    return 0;
  }

  // Who does the work: with workers a work individual of the member's
  // thread, without them the member itself.
  individual* m = pop->indis[job->subject];
  bool workers = pop->runningworkers > 0;
  bool oncopy = workers && (code == jobcrossover || code == jobmutate || code == jobstrongmutate);
  int32_t t = m->threadnbr;
  if (workers)
    pop->touches->beginjob(t, static_cast<uint16_t>(job - pop->jobs));
  else if (code != jobinitialise && code != jobevaluate)
    keepjobcopy(m, pop->mastercopy1);

  // The member is busy while the job runs.
  m->busy = 1;
  individual* c2 = nullptr;

  // The work itself.
  switch (code) {
  case jobinitialise: {
    threadseeds[t] = job->seed;
    m->fitdirty = 255;
    m->hashdirty = 1;
    m->genstamp = static_cast<uint32_t>(pop->generation);
    m->parentuse = 0.0f;
    bool ok = m->initialize(job->second);
    if (abortflag.load() != 0)
      break;
    if (!ok)
      txtwrite(stylered, "%u failed to initialize.\n", m->id);
    m->setlastop(opinitialised);
    // The score first: a member counts as built only with its score, since
    // the master reads the scores of built members while jobs still run.
    m->getfitness();
    m->initialised = ok ? 1 : 0;
    break;
  }
  case jobcrossover: {
    c2 = pop->indis[job->second];
    individual* p1 = pop->indis[job->parent1];
    individual* p2 = pop->indis[job->parent2];
    individual* child1 = m;
    individual* child2 = c2;
    if (oncopy) {
      // The members stay as the dispatch found them until the children
      // are put in.
      child1 = workchildfor(m, 0);
      child2 = workchildfor(m, 1);
      child2->sourceid = static_cast<int32_t>(c2->id);
    } else {
      keepjobcopy(c2, pop->mastercopy2);
    }
    threadseeds[t] = job->seed;
    // The parents are read only: several jobs may use one parent at once.
    p1->crossover(p2, child1, child2);
    if (abortflag.load() != 0)
      break;
    child1->setlastop(opchild);
    child2->setlastop(opchild);
    if (oncopy) {
      putresult(pop, job->subject, child1);
      putresult(pop, job->second, child2);
    }
    m->getfitness();
    c2->getfitness();
    break;
  }
  case jobmutate:
  case jobstrongmutate:
    threadseeds[t] = job->seed;
    // The work individual becomes a copy of the member first: nothing to
    // empty.
    mutatejob(pop, job->subject, oncopy ? workindifor(m, 0) : m, code == jobstrongmutate);
    break;
  case jobevaluate:
    m->getfitness();
    break;
  }

  // The member is free again.
  for (individual* done : {m, c2})
    if (done != nullptr) {
      done->busy = 0;
      if (!workers)
        done->jobcopy.store(nullptr, std::memory_order_relaxed);
    }
  if (oncopy)
    for (uint32_t k = 0; k < m->nbrworkindis(); ++k)
      if (individual* work = m->getworkindi(k))
        work->sourceid = -1;
  return 1;
}

namespace {

class dispatcher {
public:
  dispatcher(population* pop, uint8_t phase) : pop_(pop), phase_(phase), workers_(pop->runningworkers) {}

  int32_t run();

private:
  jobrecord* firstpending();
  void handout(jobrecord* job);
  int waitdone();
  void collect(int worker);
  void collectfinished();
  bool interruptrequested();
  void runonmaster(jobrecord* job);
  void finished(jobrecord* job);
  void bookparents();
  void reportinit();
  void beginviews();
  void endviews();
  void handeach(bool masterworks);
  void letworkerstake(bool masterworks);
  void handoutclaims();

  population* pop_;
  uint8_t phase_;
  uint32_t workers_;
  uint32_t pending_ = 0;
  uint32_t inflight_ = 0;
  uint32_t freeworkers_ = 0;
  bool initlist_ = false;
  bool stopped_ = false;
  bool views_ = false;
  std::vector<uint8_t> finishedhere_;
};

jobrecord* dispatcher::firstpending()
{
  for (uint16_t j = 0; j < pop_->nbrjobs; ++j)
    if (pop_->jobs[j].state.load() == jobpending)
      return &pop_->jobs[j];
  return nullptr;
}

void dispatcher::reportinit()
{
  if (initlist_)
    initprogress(pop_, pop_->P - pending_ - inflight_, pop_->P);
}

// The master's share of a finished job: the best copy after an
// initialisation; a crossover's parents are noted for `bookparents`.
void dispatcher::finished(jobrecord* job)
{
  if (job->state.load() != jobdone)
    return;
  if (job->code == jobcrossover) {
    finishedhere_[job - pop_->jobs] = 1;
  } else if (job->code == jobinitialise) {
    reportinit();
    individual* m = pop_->indis[job->subject];
    if (m->initialised == 0)
      return;
    individual* best = pop_->bestcopy;
    if (best->initialised != 0 && !m->getfitness()->isbetter(best->getfitness()))
      best->showstatus(-1);
    else
      pop_->setbest(job->subject);
  }
}

// The bookkeeping of the parents of the crossovers that finished in this
// dispatch, done when no job runs any more: a parent is read by every job
// that uses it, and only the master writes it.
void dispatcher::bookparents()
{
  for (uint16_t j = 0; j < pop_->nbrjobs; ++j) {
    if (finishedhere_[j] == 0)
      continue;
    const jobrecord& job = pop_->jobs[j];
    individual* p1 = pop_->indis[job.parent1];
    individual* p2 = pop_->indis[job.parent2];
    p1->setlastop(opparent);
    p2->setlastop(opparent);
    pop_->indis[job.subject]->countparentuse(p1, p2);
    pop_->indis[job.second]->countparentuse(p2, p1);
  }
}

void dispatcher::handout(jobrecord* job)
{
  uint32_t worker = workers_;
  for (uint32_t i = 0; i < workers_; ++i)
    if (pop_->available[i] != 0) {
      worker = i;
      break;
    }
  if (worker == workers_) {
    showmsg(-1, "No free slave available, though nbravail %u.", freeworkers_);
    hostcall(closehelpfunc)();
    fatalexit(-3);
  }
  job->state.store(jobhandedout);
  job->worker = static_cast<int32_t>(worker);
  pop_->available[worker] = 0;
  pop_->inflight[worker] = job;
  --freeworkers_;
  --pending_;
  ++inflight_;
  dispatchtimes.threads[worker + 1].handedat.store(profilenow(), std::memory_order_relaxed);
  pop_->jobslots[worker].store(job, std::memory_order_release);
  pop_->startevents[worker].set();
}

int dispatcher::waitdone()
{
  uint64_t since = profilenow();
  int worker = pop_->donequeue->take();
  profileadd(dispatchtimes.masterwaitns, since);
  return worker;
}

// A worker posted: it is free again. A number that names no busy worker
// (a stray post) changes nothing.
void dispatcher::collect(int worker)
{
  if (worker < 0 || static_cast<uint32_t>(worker) >= workers_ || pop_->available[worker] != 0)
    return;
  jobrecord* job = pop_->inflight[worker];
  pop_->inflight[worker] = nullptr;
  pop_->available[worker] = 1;
  ++freeworkers_;
  --inflight_;
  if (job == nullptr) {
    txtwrite(stylered, "Master wait failed 2.\n");
    return;
  }
  collectfinished();
}

// Every job a worker finished becomes done (a cancelled one stays
// cancelled), in list order.
void dispatcher::collectfinished()
{
  for (uint16_t j = 0; j < pop_->nbrjobs; ++j) {
    jobrecord& job = pop_->jobs[j];
    if (job.state.load(std::memory_order_acquire) != jobfinished)
      continue;
    job.state.store(jobdone);
    finished(&job);
  }
}

// Consumes a pending request to interrupt: the phase is recorded (not for
// an initialisation list) and no job starts any more.
bool dispatcher::interruptrequested()
{
  if (abortpending.exchange(0) == 0)
    return false;
  if (!initlist_)
    pop_->interruptedphase = phase_;
  pending_ = 0;
  pop_->interrupted = 1;
  pop_->claimsopen.store(0, std::memory_order_release);
  return true;
}

void dispatcher::runonmaster(jobrecord* job)
{
  bindjobmembers(pop_, job, 0, pop_->masterrecord);
  job->worker = -1;
  threaddatascope scope(pop_->masterrecord);
  profilemark ran = profilemarknow();
  int32_t ok = dothejob(pop_, job);
  profilejob(0, static_cast<uint16_t>(job - pop_->jobs), ran);
  job->state.store(abortflag.load() != 0 ? jobcancelled : jobdone);
  if (ok != 0)
    finished(job);
  else
    txtwrite(stylered, "Master failed job %u (wrkptr %p).\n", static_cast<unsigned>(job->code),
             static_cast<void*>(job));
}

// With workers, the jobs compare with the members as the dispatch found
// them. The members the jobs rewrite are marked; every member's hash and
// score are made now, so that a comparison on a worker only reads.
void dispatcher::beginviews()
{
  for (uint16_t j = 0; j < pop_->nbrjobs; ++j) {
    const jobrecord& job = pop_->jobs[j];
    uint16_t code = job.code;
    views_ = views_ || code == jobcrossover || code == jobmutate || code == jobstrongmutate;
    pop_->jobmarks[job.subject] = 1;
    if (code == jobcrossover)
      pop_->jobmarks[job.second] = 1;
  }
  if (!views_)
    return;
  for (uint32_t i = 0; i < pop_->P; ++i) {
    pop_->tracehashof(pop_->indis[i]);
    pop_->indis[i]->getfitness();
  }
  pop_->phaseviews.store(1, std::memory_order_release);
}

// No job runs any more: the phase copies are let go and the LRU moves the
// jobs asked for are made, in job order.
void dispatcher::endviews()
{
  if (!views_)
    return;
  pop_->phaseviews.store(0, std::memory_order_release);
  for (uint16_t j = 0; j < pop_->nbrjobs; ++j) {
    const jobrecord& job = pop_->jobs[j];
    pop_->indis[job.subject]->jobcopy.store(nullptr, std::memory_order_relaxed);
    if (job.code == jobcrossover)
      pop_->indis[job.second]->jobcopy.store(nullptr, std::memory_order_relaxed);
  }
  pop_->touches->drain([this](uint16_t entry) { synctouch(pop_->tracelock, entry); });
}

// The master hands out every job itself and collects each: without
// workers (it runs them all), and for an initialisation list, whose
// progress and best are reported job by job.
void dispatcher::handeach(bool masterworks)
{
  bool masterran = false;
  for (;;) {
    if (stopping() && pending_ > 0) {
      // The jobs still pending are not started; they stay pending.
      pending_ = 0;
      stopped_ = true;
    }
    if (interruptrequested())
      break;
    if (pending_ > 0 && freeworkers_ > 0) {
      jobrecord* job = firstpending();
      if (job == nullptr) {
        showmsg(-1, "Slave(s) starving with nbrjobs %u.\n", pending_);
        hostcall(closehelpfunc)();
        fatalexit(-3);
      }
      handout(job);
      masterran = false;
      continue;
    }
    if (pending_ > 0 && masterworks && (workers_ == 0 || !masterran)) {
      jobrecord* job = firstpending();
      if (job == nullptr) {
        txtwrite(stylered, "Can't find a job with nbrjobs %d.\n", static_cast<int>(pending_));
        pending_ = 0;
        continue;
      }
      --pending_;
      masterran = true;
      runonmaster(job);
      continue;
    }
    if (inflight_ > 0) {
      collect(waitdone());
      continue;
    }
    break;
  }
}

// The threads take the jobs longest expected first (in list order among
// jobs of one rank). Every free worker is handed the first pending one;
// from then on each thread takes the next pending job itself when it is
// done with one (`claimjob`), the master too when it works, and a worker
// posts on the done queue only when it finds none left. The master sleeps
// meanwhile, or runs jobs.
void dispatcher::letworkerstake(bool masterworks)
{
  uint16_t* order = pop_->claimorder;
  for (uint16_t j = 0; j < pop_->nbrjobs; ++j)
    order[j] = j;
  std::stable_sort(order, order + pop_->nbrjobs, [this](uint16_t a, uint16_t b) {
    return claimrank(pop_->jobs[a].code) < claimrank(pop_->jobs[b].code);
  });
  pop_->claimcursor.store(0, std::memory_order_relaxed);
  pop_->claimsopen.store(1, std::memory_order_release);
  handoutclaims();
  for (;;) {
    if (stopping()) {
      pop_->claimsopen.store(0, std::memory_order_release);
      stopped_ = stopped_ || firstpending() != nullptr;
    }
    if (interruptrequested())
      break;
    if (masterworks) {
      if (jobrecord* job = claimjob(pop_)) {
        runonmaster(job);
        continue;
      }
    }
    if (inflight_ == 0) {
      if (stopped_ || firstpending() == nullptr)
        break;
      // Every worker is back, and jobs are still pending: workers that were
      // suspended took no further job. They get them now and run them once
      // resumed. A claim refused for a stop or an interrupt that came since
      // the checks above hands out nothing: those checks see it next.
      handoutclaims();
      continue;
    }
    collect(waitdone());
  }
  pop_->claimsopen.store(0, std::memory_order_release);
}

// Every free worker is handed the next pending job it may claim.
void dispatcher::handoutclaims()
{
  while (freeworkers_ > 0) {
    jobrecord* job = claimjob(pop_);
    if (job == nullptr)
      break;
    ++pending_;
    handout(job);
  }
}

int32_t dispatcher::run()
{
  // Pending jobs; cancelled ones run again.
  pop_->interrupted = 0;
  pop_->interruptedphase = 0;
  for (uint16_t j = 0; j < pop_->nbrjobs; ++j) {
    jobrecord& job = pop_->jobs[j];
    if (job.state.load() == jobcancelled)
      job.state.store(jobpending);
    if (job.state.load() == jobpending)
      ++pending_;
  }
  if (pending_ == 0)
    return -1;
  uint64_t started = profilenow();
  profilelap lap;
  if (started != 0) {
    dispatchtimes.dispatches.fetch_add(1, std::memory_order_relaxed);
    dispatchtimes.jobs.fetch_add(pending_, std::memory_order_relaxed);
  }
  finishedhere_.assign(pop_->nbrjobs, 0);
  // An initialisation list is told by the jobs it still has to run: a
  // resumed one may have run its first and last jobs already.
  initlist_ = firstpending()->code == jobinitialise;
  reportinit();

  // Every worker is free.
  for (uint32_t i = 0; i < workers_; ++i) {
    pop_->available[i] = 1;
    pop_->inflight[i] = nullptr;
  }
  freeworkers_ = workers_;
  bool masterworks = pop_->masterworks != 0 || workers_ == 0;

  // Run every job; nothing may still run on a worker when the step goes
  // on.
  bool viewed = workers_ > 0 && !initlist_;
  if (viewed) {
    pending_ = 0;
    beginviews();
  }
  lap.to(piecebeginviews);
  profilemark inflightsince = profilemarknow();
  if (viewed)
    letworkerstake(masterworks);
  else
    handeach(masterworks);
  while (inflight_ > 0)
    collect(waitdone());
  profiledispatch(phase_, pop_->nbrjobs, viewed ? pop_->claimorder : nullptr, inflightsince);
  lap.restart();
  if (viewed) {
    collectfinished();
    endviews();
  }
  bookparents();
  lap.to(pieceendviews);
  profileadd(dispatchtimes.dispatchns, started);
  return pop_->interrupted != 0 || stopped_ ? 0 : 1;
}

} // namespace

int32_t dispatchjobs(population* pop, uint8_t phase) { return dispatcher(pop, phase).run(); }
