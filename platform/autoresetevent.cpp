#include "platform/autoresetevent.h"

#include "platform/spinwait.h"

namespace kvp {

// The flag and the sleeper count are both sequentially consistent: either
// `set` sees the sleeper, or the sleeper sees the flag before it sleeps.
// `set` takes the mutex once before it notifies, so a sleeper that has
// looked at the flag is inside its wait by then.

bool AutoResetEvent::take()
{
  bool expected = true;
  return signalled_.load(std::memory_order_relaxed) && signalled_.compare_exchange_strong(expected, false);
}

void AutoResetEvent::set()
{
  signalled_.store(true);
  if (sleepers_.load() == 0)
    return;
  { std::lock_guard lock(m_); }
  cv_.notify_one();
}

void AutoResetEvent::wait()
{
  if (spinuntil([this] { return take(); }))
    return;
  sleepers_.fetch_add(1);
  {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return take(); });
  }
  sleepers_.fetch_sub(1);
}

bool AutoResetEvent::waitfor(std::chrono::milliseconds timeout)
{
  if (take())
    return true;
  sleepers_.fetch_add(1);
  bool taken;
  {
    std::unique_lock lock(m_);
    taken = cv_.wait_for(lock, timeout, [this] { return take(); });
  }
  sleepers_.fetch_sub(1);
  return taken;
}

} // namespace kvp
