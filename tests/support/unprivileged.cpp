/*
 * Installs the object as the thread priorities until its destruction, which installs null, not a
 * predecessor.
 */
#include "tests/support/unprivileged.h"

#include <sys/resource.h>

#include <cerrno>

namespace kvtest {

unprivilegedpriorities::unprivilegedpriorities() { kvp::setthreadpriorities(this); }

unprivilegedpriorities::~unprivilegedpriorities() { kvp::setthreadpriorities(nullptr); }

int unprivilegedpriorities::setnice(pid_t tid, int value)
{
  // At nice 5, a request for 4 is refused; 5 goes through.
  if (value < kernelnice(tid))
    return EACCES;
  return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), value) == 0 ? 0 : errno;
}

int unprivilegedpriorities::nice(pid_t tid) { return kernelnice(tid); }

int kernelnice(pid_t tid)
{
  // A nice value of -1 is legal, so only errno tells failure.
  errno = 0;
  const int value = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  return errno == 0 ? value : 0;
}

} // namespace kvtest
