#ifndef KV_PLATFORM_WORKERTHREAD_H
#define KV_PLATFORM_WORKERTHREAD_H

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "platform/holdgate.h"

namespace kvp {

/// The system's thread priorities, as nice values of kernel thread ids.
/// The default asks the kernel; tests install a fake, so that a refusal
/// (raising a priority again without the privilege) can be had as root.
class ThreadPriorities {
public:
  virtual ~ThreadPriorities() = default;
  /// Sets the thread's nice value: 0, or the errno value of the failure
  /// (EACCES or EPERM when the system refuses it).
  virtual int setnice(pid_t tid, int nice) = 0;
  /// The thread's nice value now.
  virtual int nice(pid_t tid) = 0;
};

/// The priorities in use.
ThreadPriorities& threadpriorities();
/// Installs a fake (null: the system's again). The caller keeps ownership.
void setthreadpriorities(ThreadPriorities* priorities);

/// What a priority change did: whether the system refused it, the nice
/// value that was asked for and the one the thread has afterwards.
struct PriorityChange {
  bool refused = false;
  int asked = 0;
  int stays = 0;
};

/// A thread with its own hold gate (installed as the thread's gate before
/// its body runs) and a best-effort scheduling priority.
class WorkerThread {
public:
  /// Starts the thread at once; `body` runs on it. With a priority level
  /// the thread takes it first thing, before its body runs, instead of the
  /// priority of the thread that made it.
  explicit WorkerThread(std::function<void()> body, std::optional<int> level = std::nullopt);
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
  /// nice value. Lowering always works; raising again needs a privilege,
  /// and without it the system refuses: the thread keeps its nice value and
  /// the answer says so. Levels outside the range change nothing.
  PriorityChange setpriority(int level);
  /// What the priority level given at the start did (nothing refused
  /// without one); waits until the thread has taken it.
  PriorityChange startpriority() const;

private:
  HoldGate gate_;
  std::atomic<pid_t> tid_{0};
  PriorityChange startchange_; // written by the thread before it publishes its id
  std::thread thread_;
};

/// The nice value of a priority level, as `WorkerThread::setpriority` sets it.
int nicevalue(int level);

} // namespace kvp

#endif
