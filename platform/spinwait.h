#ifndef KV_PLATFORM_SPINWAIT_H
#define KV_PLATFORM_SPINWAIT_H

#include <chrono>
#include <thread>

namespace kvp {

/// How long a waiter looks for its signal before it goes to sleep. A wake-up
/// through the kernel costs tens to hundreds of microseconds before the
/// woken thread runs; a millisecond bridges the master's own work between
/// two dispatches of a generation, so a signal that comes that soon is taken
/// without a system call on either side, and an idle engine still sleeps
/// within a millisecond.
inline constexpr std::chrono::microseconds spinbudget{1000};

/// Tells the processor that the thread is spinning.
inline void cpurelax()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

/// Spins until `ready` answers true or the spin budget is spent; true when
/// it answered true. Now and then the processor is offered to another
/// thread, so a spinning waiter does not keep a busy one off its core when
/// there are more threads than cores.
template <typename F>
bool spinuntil(F&& ready)
{
  auto start = std::chrono::steady_clock::now();
  for (unsigned i = 1;; ++i) {
    if (ready())
      return true;
    cpurelax();
    if (i % 64 == 0) {
      if (std::chrono::steady_clock::now() - start > spinbudget)
        return false;
      std::this_thread::yield();
    }
  }
}

} // namespace kvp

#endif
