#ifndef KV_PLATFORM_TIMEDSEMAPHORE_H
#define KV_PLATFORM_TIMEDSEMAPHORE_H

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kvp {

/// A counting semaphore with a bounded wait. `release` never raises the
/// count above the maximum, so a stray release cannot let two holders in.
class TimedSemaphore {
public:
  TimedSemaphore(unsigned initial, unsigned maximum);
  TimedSemaphore(const TimedSemaphore&) = delete;
  TimedSemaphore& operator=(const TimedSemaphore&) = delete;

  /// Takes one unit, waiting at most `timeout`; false when the wait timed out.
  bool acquirefor(std::chrono::milliseconds timeout);
  /// Gives one unit back (up to the maximum).
  void release();

private:
  std::mutex m_;
  std::condition_variable cv_;
  unsigned count_;
  unsigned maximum_;
};

} // namespace kvp

#endif
