#ifndef KV_TESTS_SUPPORT_UNPRIVILEGED_H
#define KV_TESTS_SUPPORT_UNPRIVILEGED_H

#include <sys/types.h>

#include "platform/workerthread.h"

namespace kvtest {

/// The thread priorities of a user without the privilege to raise one,
/// for tests that run as root: a nice value below the thread's present one
/// is refused with EACCES, any other is set on the thread. Installed for
/// its lifetime.
class unprivilegedpriorities : public kvp::ThreadPriorities {
public:
  unprivilegedpriorities();
  ~unprivilegedpriorities() override;
  unprivilegedpriorities(const unprivilegedpriorities&) = delete;
  unprivilegedpriorities& operator=(const unprivilegedpriorities&) = delete;

  int setnice(pid_t tid, int nice) override;
  int nice(pid_t tid) override;
};

/// The nice value of kernel thread `tid`, as the system has it.
int kernelnice(pid_t tid);

} // namespace kvtest

#endif
