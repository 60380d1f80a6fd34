#ifndef KV_TESTS_SUPPORT_BOUNDED_H
#define KV_TESTS_SUPPORT_BOUNDED_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

/// Bounds for tests of threads: a fault that makes a thread hang shows as a
/// failing test, never as a test that does not end.

/// Polls `condition` until it holds or `bound` has passed; whether it held.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds bound = std::chrono::milliseconds(5000));

/// What a thread did at its hold points while its gate was held.
struct parking {
  bool passedwhileheld; ///< the part that holds a lock or a block ran to its end
  bool parkedafter;     ///< the hold point after it parked the thread
  bool resumed;         ///< the resume let the thread go on
};

/// Runs `whileheld` on a worker thread whose gate is suspended once, then a
/// hold point, and resumes the gate after a while: how the thread parked.
/// A `whileheld` that parks is resumed after the bound of `eventually`.
parking parkingof(const std::function<void()>& whileheld);

/// Guards one scope: when the scope has not ended within `bound`, the test
/// program writes "<what> did not end within <bound> ms" to the error
/// stream and ends with exit code 1 (a hung thread cannot be joined, so the
/// test cannot go on).
class watchdog {
public:
  watchdog(std::chrono::milliseconds bound, std::string what);
  ~watchdog();
  watchdog(const watchdog&) = delete;
  watchdog& operator=(const watchdog&) = delete;

private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

#endif
