#ifndef KV_TESTS_SUPPORT_FAKECLOCK_H
#define KV_TESTS_SUPPORT_FAKECLOCK_H

#include <atomic>
#include <cstdint>

/// The run clocks' time source for one scope: milliseconds that only the
/// test moves on (`now`, from 0), so that no test waits for the wall. The
/// steady clock is put back at the end of the scope. Clocks made before the
/// scope must be restarted in it.
class fakeclock {
public:
  fakeclock();
  ~fakeclock();
  fakeclock(const fakeclock&) = delete;
  fakeclock& operator=(const fakeclock&) = delete;

  static inline std::atomic<uint64_t> now{0};
};

#endif
