/*
 * Runs a population's jobs on worker threads, from their start to their stop. ParPrologue builds
 * arrays indexed by thread number less one and starts the threads; each loops in run, executing
 * the job in its slot, claiming further ones, then emptying the slot and posting on the done
 * queue. The slot is the handshake between the two sides: non-null means busy, and stopslaves
 * waits for null before it puts in a stop job. ParEpilogue frees the arrays after the threads have
 * ended, because they hold pointers into them.
 */
#include "engine/framework/qngathrd.h"

#include <chrono>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/framework/dispatch.h"
#include "engine/framework/dispatchprofile.h"
#include "engine/framework/fpuenv.h"
#include "engine/framework/individual.h"
#include "engine/framework/instance.h"
#include "engine/framework/population.h"
#include "engine/framework/threaddata.h"
#include "engine/framework/timerclock.h"
#include "platform/autoresetevent.h"
#include "platform/donequeue.h"
#include "platform/holdgate.h"
#include "platform/workerthread.h"

std::atomic<uint32_t> activeworkers{0};

using namespace std::chrono_literals;

qngathread::qngathread(uint32_t number, population* pop, std::atomic<jobrecord*>* slot,
                       kvp::AutoResetEvent* startevent, kvp::DoneQueue* donequeue, threaddatatype* record)
    : threadnbr(number), pop(pop), slot(slot), record(record), startevent(startevent), donequeue(donequeue)
{
  stoprecord.code = jobstop;
  // The thread is created last because run may begin at once and reads the members set before
  // this.
  thread_ = std::make_unique<kvp::WorkerThread>([this] { run(); });
}

qngathread::~qngathread() { terminate(); }

bool qngathread::startcheck()
{
  // Blocks until run stores true; that release store pairs with this acquire, so what the thread
  // did before it is visible here.
  started_.wait(false, std::memory_order_acquire);
  return true;
}

void qngathread::terminate()
{
  // The flag is set before the wake-ups, so a worker released from its event or its gate finds it
  // already true.
  terminating_.store(true, std::memory_order_release);
  startevent->set();
  thread_->gate().resume();
  // Suspensions nest, so one resume may not be enough; join would wait forever on a worker still
  // parked.
  while (thread_->gate().count() > 0)
    thread_->gate().resume();
  thread_->join();
}

void qngathread::run()
{
  initfpu();
  started_.store(true, std::memory_order_release);
  started_.notify_all();
  startevent->wait();
  for (;;) {
    // The job pick-up is where a suspended worker parks.
    kvp::holdpoint();
    // Tested after the hold point, so a worker let go by terminate leaves before it starts another
    // job.
    if (terminating_.load(std::memory_order_acquire)) {
      thread_->setpriority(0);
      if (record != nullptr)
        pop->inst->freethreadarrays(record);
      jobrecord* left = slot->load(std::memory_order_acquire);
      if (left != nullptr)
        left->state.store(jobfinished, std::memory_order_release);
      return;
    }
    jobrecord* job = slot->load(std::memory_order_acquire);
    // A wake-up does not prove there is work: with an empty slot the worker goes back to waiting.
    if (job == nullptr) {
      startevent->wait();
      continue;
    }
    if (job->code == jobstop) {
      if (record != nullptr)
        pop->inst->freethreadarrays(record);
      // Emptied after the arrays are freed, since stopslaves reads null as the stop job being
      // done. The thread then stays until the destructor sets the flag this loop reads.
      slot->store(nullptr, std::memory_order_release);
      // Parked until told to terminate.
      while (!terminating_.load(std::memory_order_acquire))
        startevent->wait();
      return;
    }
    uint64_t picked = profilenow();
    if (picked != 0) {
      uint64_t handed = dispatchtimes.threads[threadnbr].handedat.load(std::memory_order_relaxed);
      dispatchtimes.handovers.fetch_add(1, std::memory_order_relaxed);
      // A hand-over stamped later than the pick-up counts as 0; unsigned 100 - 105 would otherwise
      // wrap to a huge time.
      dispatchtimes.handoverns.fetch_add(picked > handed ? picked - handed : 0, std::memory_order_relaxed);
    }
    // The job handed over, then the next pending ones of the dispatch
    // while there are any, without the master; a suspended worker takes no
    // further job (it parks at its next pick-up).
    while (job != nullptr) {
      runjob(job);
      job = thread_->gate().count() == 0 ? claimjob(pop) : nullptr;
      // The slot follows the job being run and becomes null when none was claimed, so the worker
      // looks busy for the whole chain.
      slot->store(job, std::memory_order_release);
    }
    // Posted after the slot is empty, so whoever takes the number finds the slot free. Worker 1
    // posts 0.
    donequeue->post(static_cast<int>(threadnbr - 1));
    startevent->wait();
  }
}

namespace {

// Worker `number`, running; null when the system refuses the thread (or
// the memory for it).
qngathread* startworker(uint32_t number, population* pop, threaddatatype* record)
{
  uint32_t i = number - 1;
  try {
    // If the constructor throws, new releases the object's memory itself, but the record stays
    // with the caller to free.
    return new qngathread(number, pop, &pop->jobslots[i], &pop->startevents[i], pop->donequeue, record);
  } catch (const std::system_error&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

} // namespace


void qngathread::runjob(jobrecord* job)
{
  profilemark ran = profilemarknow();
  job->worker = static_cast<int32_t>(threadnbr - 1);
  bindjobmembers(pop, job, static_cast<int32_t>(threadnbr), record);
  {
    threaddatascope scope(record);
    dothejob(pop, job);
  }
  // The subtraction gives the job's index, so the job must lie in the population's own list; a
  // stop record does not come this way.
  profilejob(threadnbr, static_cast<uint16_t>(job - pop->jobs), ran);
  // Stored last and with release, so a reader that acquires the state also sees the job's results.
  // The abort flag is read after the work, so a job that ran to its end can still be marked
  // cancelled.
  job->state.store(abortflag.load() != 0 ? jobcancelled : jobfinished, std::memory_order_release);
}

bool ParPrologue(population* pop)
{
  pop->masterrecord = nullptr;
  uint32_t w = pop->workerthreads;
  uint32_t started = 0;
  if (w > 0) {
    txtwrite(0, "Starting %u slave thread(s).\n", w);
    pop->threads = new qngathread*[w + 1]();
    // The parentheses zero the entries, so each slot begins as null, which means free.
    pop->jobslots = new std::atomic<jobrecord*>[w + 1]();
    pop->inflight = new jobrecord*[w + 1]();
    pop->available = new uint8_t[w + 1]();
    pop->startevents = new kvp::AutoResetEvent[w + 1];
    pop->workerrecords = new threaddatatype*[w + 1]();
    pop->donequeue = new kvp::DoneQueue;
    for (uint32_t i = 0; i < w; ++i) {
      threaddatatype* record = nullptr;
      if (!pop->inst->newthreaddata(&record) || record == nullptr)
        break;
      record->threadnbr = static_cast<int32_t>(i + 1);
      qngathread* thread = startworker(i + 1, pop, record);
      if (thread == nullptr) {
        pop->inst->freethreaddata(record);
        break;
      }
      // Stored once the thread exists, so the first `started` entries are filled without gaps and
      // later loops can run up to that count.
      pop->workerrecords[i] = record;
      pop->threads[i] = thread;
      ++started;
    }
    // Checked in a second loop, so the threads can initialise side by side.
    for (uint32_t i = 0; i < started; ++i) {
      txtwrite(0x7F00, "Thread %u is running.\n", i);
      if (!pop->threads[i]->startcheck())
        txtwrite(stylered, "Thread %u failed initialization.\n", i);
    }
  }
  pop->runningworkers = started;
  activeworkers.fetch_add(started);
  // Without workers the master has to work itself. With 3 workers started and a non-zero setting
  // it becomes 1, which makes 4 processors.
  pop->masterworks = started > 0 ? (pop->masterworks != 0 ? 1 : 0) : 1;
  uint32_t processors = started + (pop->masterworks != 0 ? 1 : 0);
  if (processors > 1) {
    txtwrite(0, "\n");
    txtwrite(0x17F7F00, "Total of %u processor(s):\n", processors);
    txtwrite(0x7F7F00, "%u processor(s) in %u slave host(s), %u slave thread(s), and %u master.\n", 0u, 0u,
             started, pop->masterworks != 0 ? 1u : 0u);
  }
  // Asking for no workers counts as success, because the master runs the jobs alone.
  return w == 0 || started > 0;
}

void stopslaves(population* pop)
{
  uint32_t w = pop->runningworkers;
  if (w == 0)
    return;
  // From here on the thread-control calls leave the workers alone: none
  // may park a worker before it took its stop job, nor reach a thread that
  // is gone.
  {
    std::lock_guard lock(pop->threadcontrol);
    pop->stoppingthreads = true;
  }
  for (uint32_t i = 0; i < w; ++i) {
    qngathread* thread = pop->threads[i];
    // A worker still busy with a job frees its slot when it is done; a
    // suspended one is let go so that it can pick up its stop job.
    while (pop->jobslots[i].load(std::memory_order_acquire) != nullptr) {
      thread->thread().gate().resume();
      std::this_thread::sleep_for(5ms);
    }
    while (thread->thread().gate().count() > 0)
      thread->thread().gate().resume();
    // The stop job goes in before the event is set, so the woken worker finds it. Each thread has
    // its own record.
    pop->jobslots[i].store(&thread->stoprecord, std::memory_order_release);
    pop->startevents[i].set();
  }
  // Waiting apart from handing out lets the workers wind down at the same time.
  for (uint32_t i = 0; i < w; ++i)
    while (pop->jobslots[i].load(std::memory_order_acquire) != nullptr)
      std::this_thread::sleep_for(5ms);
  for (uint32_t i = 0; i < w; ++i) {
    // The destructor joins the thread, so its work record can be freed afterwards.
    delete pop->threads[i];
    pop->threads[i] = nullptr;
  }
  for (uint32_t i = 0; i < w; ++i) {
    // The master may share a worker's record; forgetting it here keeps ParEpilogue from freeing it
    // a second time.
    if (pop->workerrecords[i] == pop->masterrecord)
      pop->masterrecord = nullptr;
    pop->inst->freethreaddata(pop->workerrecords[i]);
    pop->workerrecords[i] = nullptr;
  }
  {
    std::lock_guard lock(pop->threadcontrol);
    // With the count at 0 a second stopslaves returns at once and thread control finds no worker
    // to touch.
    pop->runningworkers = 0;
    pop->stoppingthreads = false;
  }
  activeworkers.fetch_sub(w);
}

void ParEpilogue(population* pop)
{
  stopslaves(pop);
  delete[] pop->threads;
  delete[] pop->jobslots;
  delete[] pop->inflight;
  delete[] pop->available;
  delete[] pop->startevents;
  delete[] pop->workerrecords;
  delete pop->donequeue;
  pop->threads = nullptr;
  pop->jobslots = nullptr;
  pop->inflight = nullptr;
  pop->available = nullptr;
  pop->startevents = nullptr;
  pop->workerrecords = nullptr;
  pop->donequeue = nullptr;
  // A master record still set here is not one of the workers' freed above. Its arrays go before
  // the record that holds them.
  if (pop->masterworks != 0 && pop->masterrecord != nullptr && pop->inst != nullptr) {
    pop->inst->freethreadarrays(pop->masterrecord);
    pop->inst->freethreaddata(pop->masterrecord);
  }
  pop->masterrecord = nullptr;
}

namespace {

// Calls `control` on every running worker, unless the workers are being
// stopped.
template <typename F>
void controlworkers(population* pop, F&& control)
{
  // Held over the whole loop, so stopslaves cannot begin deleting threads while one is being
  // controlled.
  std::lock_guard lock(pop->threadcontrol);
  if (pop->stoppingthreads)
    return;
  for (uint32_t i = 0; i < pop->runningworkers; ++i)
    control(pop->threads[i]->thread());
}

} // namespace

void suspendslaves(population* pop)
{
  controlworkers(pop, [](kvp::WorkerThread& thread) { thread.gate().suspend(); });
}

void resumeslaves(population* pop)
{
  controlworkers(pop, [](kvp::WorkerThread& thread) { thread.gate().resume(); });
}

void setslavepriority(population* pop, int32_t priority)
{
  if (priority < -2 || priority > 2)
    return;
  // Without the privilege the system refuses to raise a priority again;
  // the log says so once for all the workers.
  std::optional<kvp::PriorityChange> refusal;
  controlworkers(pop, [priority, &refusal](kvp::WorkerThread& thread) {
    const kvp::PriorityChange change = thread.setpriority(priority);
    // The first refusal is kept and the others dropped, but the remaining workers are still asked.
    if (change.refused && !refusal.has_value())
      refusal = change;
  });
  if (refusal.has_value())
    txtwrite(stylered, "The system refused priority %d (nice %d) for the worker threads; they stay at nice %d.\n",
             priority, refusal->asked, refusal->stays);
}

void suspendallthreads(population* pop)
{
  pauseallclocks();
  suspendslaves(pop);
}

// The reverse order of suspendallthreads: the clocks restart last, so they stay paused for as long
// as the workers are held.
void resumeallthreads(population* pop)
{
  resumeslaves(pop);
  resumeallclocks();
}
