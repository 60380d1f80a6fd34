/*
 * Runs a body on a kernel thread of its own and maps priority levels to nice values. The new
 * thread applies its starting level, publishes its kernel id, installs its gate and only then runs
 * the body. Storing the id with release order is what lets other threads read the start change
 * once they have seen the id.
 */
#include "platform/workerthread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kvp {

namespace {

class KernelPriorities : public ThreadPriorities {
public:
  int setnice(pid_t tid, int nice) override
  {
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0 ? 0 : errno;
  }
  int nice(pid_t tid) override
  {
    // -1 is a nice value too: only errno tells a failure.
    errno = 0;
    const int value = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    return errno == 0 ? value : 0;
  }
};

KernelPriorities kernelpriorities;
std::atomic<ThreadPriorities*> installedpriorities{nullptr};

bool inrange(int level) { return level >= -2 && level <= 2; }

// Sets the nice value of `level` on thread `tid`. A thread already gone
// (ESRCH) is no refusal: there is nothing left to stay at a priority.
PriorityChange changepriority(pid_t tid, int level)
{
  PriorityChange change;
  change.asked = nicevalue(level);
  const int error = threadpriorities().setnice(tid, change.asked);
  change.refused = error == EACCES || error == EPERM;
  // After a failure the value is read back: a thread at 10 refused level 0 gives asked 0, stays
  // 10.
  change.stays = error == 0 ? change.asked : threadpriorities().nice(tid);
  return change;
}

} // namespace

ThreadPriorities& threadpriorities()
{
  ThreadPriorities* priorities = installedpriorities.load(std::memory_order_acquire);
  return priorities != nullptr ? *priorities : kernelpriorities;
}

void setthreadpriorities(ThreadPriorities* priorities) { installedpriorities.store(priorities, std::memory_order_release); }

// The members the thread writes are declared before thread_, so they exist when it starts.
WorkerThread::WorkerThread(std::function<void()> body, std::optional<int> level)
    : thread_([this, level, body = std::move(body)] {
        const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
        if (level.has_value() && inrange(*level))
          startchange_ = changepriority(self, *level);
        tid_.store(self, std::memory_order_release);
        tid_.notify_all();
        setthreadgate(&gate_);
        body();
        setthreadgate(nullptr);
      })
{
}

WorkerThread::~WorkerThread() { join(); }

void WorkerThread::join()
{
  // A repeated join finds nothing joinable and returns; a thread joining itself would wait for its
  // own end.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
    thread_.join();
}

pid_t WorkerThread::tid() const
{
  // Zero means not yet published, since kernel thread ids are positive.
  tid_.wait(0, std::memory_order_acquire);
  return tid_.load(std::memory_order_acquire);
}

PriorityChange WorkerThread::startpriority() const
{
  // Called for its wait alone: startchange_ is written before the id.
  tid();
  return startchange_;
}

int nicevalue(int level)
{
  switch (level) {
  case -2: return 19;
  case -1: return 10;
  case 0: return 0;
  case 1: return -5;
  case 2: return -10;
  default: return 0;
  }
}

PriorityChange WorkerThread::setpriority(int level)
{
  if (!inrange(level))
    return {};
  return changepriority(tid(), level);
}

} // namespace kvp
