#ifndef KV_PLATFORM_WORKERTHREAD_H
#define KV_PLATFORM_WORKERTHREAD_H

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/holdgate.h"

namespace kvp {

/// A thread with its own hold gate (installed as the thread's gate before
/// its body runs) and a best-effort scheduling priority.
class WorkerThread {
public:
  /// Starts the thread at once; `body` runs on it.
  explicit WorkerThread(std::function<void()> body);
  /// Joins the thread (its body must have been told to end).
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  HoldGate& gate() { return gate_; }
  /// Waits for the thread to end.
  void join();
  bool joinable() const { return thread_.joinable(); }
  /// The kernel thread id (waits until the thread has started).
  pid_t tid() const;
  /// Sets the priority level -2 (lowest) .. 2 (highest) through the thread's
  /// nice value. Lowering always works; raising again needs a privilege, and
  /// its refusal is ignored. Levels outside the range change nothing.
  void setpriority(int level);

private:
  HoldGate gate_;
  std::atomic<pid_t> tid_{0};
  std::thread thread_;
};

/// The nice value of a priority level, as `WorkerThread::setpriority` sets it.
int nicevalue(int level);

} // namespace kvp

#endif
