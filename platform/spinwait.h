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

/// The longest a waiter spins however long it is kept awake: a run held
/// elsewhere (a suspended thread, a master kept from its work) never keeps
/// it spinning.
inline constexpr std::chrono::milliseconds spinlimit{20};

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
/// it answered true. The budget counts from the last time `awake` answered
/// true: a waiter whose signal is due soon (work it belongs to still runs on
/// other threads) keeps looking while that lasts, up to `spinlimit`. Now and then the processor
/// is offered to another thread, so a spinning waiter does not keep a busy
/// one off its core when there are more threads than cores.
template <typename F, typename G>
bool spinuntil(F&& ready, G&& awake)
{
  auto first = std::chrono::steady_clock::now();
  auto start = first;
  for (unsigned i = 1;; ++i) {
    if (ready())
      return true;
    cpurelax();
    if (i % 64 == 0) {
      auto now = std::chrono::steady_clock::now();
      if (awake() && now - first < spinlimit)
        start = now;
      else if (now - start > spinbudget)
        return false;
      std::this_thread::yield();
    }
  }
}

template <typename F>
bool spinuntil(F&& ready)
{
  return spinuntil(ready, [] { return false; });
}

} // namespace kvp

#endif
