#ifndef KV_PLATFORM_AUTORESETEVENT_H
#define KV_PLATFORM_AUTORESETEVENT_H

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kvp {

/// An event that lets exactly one waiter through per `set` and then resets
/// itself. A `set` with nobody waiting is kept until the next wait; further
/// sets before that wait are absorbed (the event is a flag, not a counter).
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
  std::mutex m_;
  std::condition_variable cv_;
  bool signalled_ = false;
};

} // namespace kvp

#endif
