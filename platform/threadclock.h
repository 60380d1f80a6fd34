#ifndef KV_PLATFORM_THREADCLOCK_H
#define KV_PLATFORM_THREADCLOCK_H

#include <time.h>

#include <cstdint>

namespace kvp {

/// The processor time the calling thread has used, in nanoseconds: what it
/// ran, without the time other threads or programs kept it off a processor.
inline uint64_t threadcpuns()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

} // namespace kvp

#endif
