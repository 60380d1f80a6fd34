#ifndef KV_TESTS_SUPPORT_WAITFOR_H
#define KV_TESTS_SUPPORT_WAITFOR_H

#include <chrono>
#include <functional>
#include <thread>

/// How long a test waits for something that would otherwise hang it; no
/// speed is measured.
inline constexpr std::chrono::seconds patience{120};

/// Waits until `done` holds, looking every 20 ms; false when the patience
/// (or the shorter bound `within`) ran out.
inline bool waitfor(const std::function<bool()>& done, std::chrono::milliseconds within = patience)
{
  const auto end = std::chrono::steady_clock::now() + within;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

#endif
