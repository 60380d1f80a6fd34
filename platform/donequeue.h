#ifndef KV_PLATFORM_DONEQUEUE_H
#define KV_PLATFORM_DONEQUEUE_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace kvp {

/// Wait-any over a set of numbered done signals: a worker posts its number
/// when it finished, the master takes the numbers in the order they came.
/// Each post is delivered once (auto-reset per post). A taker spins a short
/// while before it sleeps; a post only goes through the kernel when the
/// taker sleeps.
class DoneQueue {
public:
  DoneQueue() = default;
  DoneQueue(const DoneQueue&) = delete;
  DoneQueue& operator=(const DoneQueue&) = delete;

  void post(int index);
  /// The next posted number, waiting at most `timeout`; -1 when none came.
  int take(std::chrono::milliseconds timeout);
  /// The next posted number, waiting without bound.
  int take();
  void clear();

private:
  /// The first posted number (the lock held), or -1.
  int pop();

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<int> posted_;
  std::atomic<size_t> count_{0};
  std::atomic<unsigned> sleepers_{0};
};

} // namespace kvp

#endif
