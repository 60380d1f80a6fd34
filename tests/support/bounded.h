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
