#ifndef KV_ENGINE_FRAMEWORK_QNGATHRD_H
#define KV_ENGINE_FRAMEWORK_QNGATHRD_H

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/framework/jobrecord.h"

class population;
struct threaddatatype;

namespace kvp {
class AutoResetEvent;
class DoneQueue;
class WorkerThread;
}

/// A worker thread: it waits for its start event, runs the job the master
/// put into its slot and marks it finished; while the dispatch lets it, it
/// then takes the next pending job of the list itself. When none is left it
/// frees the slot, posts its number on the population's done queue and
/// waits again. It parks at its job pick-up
/// while it is suspended (`SuspendAllThreads`), and ends on a stop job or
/// when told to terminate.
class qngathread {
public:
  uint32_t threadnbr;               ///< 1 to 64
  population* pop;
  std::atomic<jobrecord*>* slot;    ///< the job handed over; null = free
  threaddatatype* record;           ///< the thread's work record
  kvp::AutoResetEvent* startevent;
  kvp::DoneQueue* donequeue;
  uint8_t unused = 0;

  /// Starts the thread.
  qngathread(uint32_t number, population* pop, std::atomic<jobrecord*>* slot,
             kvp::AutoResetEvent* startevent, kvp::DoneQueue* donequeue, threaddatatype* record);
  /// Tells the thread to terminate and waits for it.
  virtual ~qngathread();
  qngathread(const qngathread&) = delete;
  qngathread& operator=(const qngathread&) = delete;

  /// The start check: true once the thread runs (it has reset its
  /// floating-point environment by then).
  virtual bool startcheck();

  /// Tells the thread to end at its next pick-up, and waits for it.
  void terminate();
  kvp::WorkerThread& thread() { return *thread_; }
  /// The job record this thread ends on (one of its own, so that the
  /// population's job list is never borrowed for it).
  jobrecord stoprecord;

private:
  void run();
  /// Runs one job on this thread and marks it finished (or cancelled).
  void runjob(jobrecord* job);

  std::atomic<bool> terminating_{false};
  std::atomic<bool> started_{false};
  std::unique_ptr<kvp::WorkerThread> thread_;
};

/// Starts the configured worker threads; true when done. When the system
/// refuses a thread, its work record is freed, no further thread is tried,
/// and the run goes on with the workers started (false when none started).
bool ParPrologue(population* pop);
/// Stops the workers and frees what ParPrologue made (and the master's
/// work record when the master works).
void ParEpilogue(population* pop);
/// Hands every running worker a stop job of its own and waits until all
/// have ended; never waits for a job of the population's list.
void stopslaves(population* pop);

/// Thread control, safe from the window thread while the run thread works.
/// Suspensions nest (a worker runs again after as many resumes); while the
/// workers are being stopped the calls do nothing, so that no worker parks
/// before it has taken its stop job.
void suspendslaves(population* pop);
void resumeslaves(population* pop);
/// Priority -2 lowest, -1 lower, 0 normal, 1 higher, 2 highest; any other
/// value changes nothing. When the system refuses it (a priority raised
/// again without the privilege), one red line on the log names what was
/// asked and what the workers stay at.
void setslavepriority(population* pop, int32_t priority);

/// The run clocks stop with the workers: `pauseallclocks`, then
/// `suspendslaves` (the core of the export `SuspendAllThreads`).
void suspendallthreads(population* pop);
/// `resumeslaves`, then `resumeallclocks` (the core of `ResumeAllThreads`).
void resumeallthreads(population* pop);

/// Worker threads started in this process and not yet stopped.
extern std::atomic<uint32_t> activeworkers;

#endif
