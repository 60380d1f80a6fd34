#include "tests/support/bounded.h"

#include <cstdio>
#include <cstdlib>

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
  auto until = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until)
      return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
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
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  ended_.notify_all();
  thread_.join();
}
