#ifndef KV_PLATFORM_AUTORESETEVENT_H
#define KV_PLATFORM_AUTORESETEVENT_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kvp {

/// An event that lets exactly one waiter through per `set` and then resets
/// itself. A `set` with nobody waiting is kept until the next wait; further
/// sets before that wait are absorbed (the event is a flag, not a counter).
///
/// A waiter spins a short while before it sleeps, and `set` only goes
/// through the kernel when the waiter sleeps: a hand-over between two
/// threads that are both awake makes no system call.
class AutoResetEvent {
public:
  AutoResetEvent() = default;
  AutoResetEvent(const AutoResetEvent&) = delete;
  AutoResetEvent& operator=(const AutoResetEvent&) = delete;

  void set();
  /// Waits until the event is set, then resets it.
  void wait();
  /// Waits at most `timeout`; true when the event was set (and is reset now).
  bool waitfor(std::chrono::milliseconds timeout);

private:
  /// Resets a set event; true when it was set.
  bool take();

  std::atomic<bool> signalled_{false};
  std::atomic<unsigned> sleepers_{0};
  std::mutex m_;
  std::condition_variable cv_;
};

} // namespace kvp

#endif
