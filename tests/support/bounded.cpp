/*
 * Turns a hung thread into a test result: polling stops at a bound, parkingof steers a worker
 * through its gate with atomic flags, and the watchdog ends the process when its scope outlasts
 * the bound.
 */
#include "tests/support/bounded.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/holdgate.h"
#include "platform/workerthread.h"

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
  auto until = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    // One last check, since the condition may have come true during the sleep.
    if (std::chrono::steady_clock::now() >= until)
      return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

parking parkingof(const std::function<void()>& whileheld)
{
  std::atomic<bool> go{false};
  std::atomic<bool> held{false};
  std::atomic<bool> after{false};
  kvp::WorkerThread worker([&] {
    // Held back until the gate is suspended; otherwise the worker could pass its hold point first.
    while (!go.load())
      std::this_thread::yield();
    whileheld();
    held = true;
    kvp::holdpoint();
    after = true;
  });
  worker.gate().suspend();
  go = true;
  parking seen{};
  seen.passedwhileheld = eventually([&] { return held.load(); });
  // Gives a worker that does not park the time to set after.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  seen.parkedafter = !after.load();
  worker.gate().resume();
  seen.resumed = eventually([&] { return after.load(); });
  return seen;
}

watchdog::watchdog(std::chrono::milliseconds bound, std::string what)
    : thread_([this, bound, what = std::move(what)] {
        std::unique_lock lock(mutex_);
        if (ended_.wait_for(lock, bound, [this] { return done_; }))
          return;
        std::fprintf(stderr, "%s did not end within %lld ms\n", what.c_str(), static_cast<long long>(bound.count()));
        std::fflush(stderr);
        std::_Exit(1);
      })
{
}

watchdog::~watchdog()
{
  {
    // Set under the mutex, so the change cannot fall between the waiter's check and its sleep.
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  ended_.notify_all();
  thread_.join();
}
