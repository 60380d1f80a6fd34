#include "platform/workerthread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace kvp {

WorkerThread::WorkerThread(std::function<void()> body)
    : thread_([this, body = std::move(body)] {
        tid_.store(static_cast<pid_t>(::syscall(SYS_gettid)), std::memory_order_release);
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
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
    thread_.join();
}

pid_t WorkerThread::tid() const
{
  tid_.wait(0, std::memory_order_acquire);
  return tid_.load(std::memory_order_acquire);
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

void WorkerThread::setpriority(int level)
{
  if (level < -2 || level > 2)
    return;
  // EPERM (raising without privilege) and ESRCH (thread already gone) are
  // both acceptable outcomes of a best-effort priority change.
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(tid()), nicevalue(level));
}

} // namespace kvp
