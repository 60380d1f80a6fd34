/*
 * Hands out a limited number of units, with a condition variable for the wait.
 */
#include "platform/timedsemaphore.h"

namespace kvp {

TimedSemaphore::TimedSemaphore(unsigned initial, unsigned maximum)
    : count_(initial < maximum ? initial : maximum), maximum_(maximum)
{
}

bool TimedSemaphore::acquirefor(std::chrono::milliseconds timeout)
{
  std::unique_lock lock(m_);
  if (!cv_.wait_for(lock, timeout, [this] { return count_ > 0; }))
    return false;
  --count_;
  return true;
}

void TimedSemaphore::release()
{
  {
    std::lock_guard lock(m_);
    if (count_ >= maximum_)
      return;
    ++count_;
  }
  // Notified after unlocking, so the woken thread does not run into a mutex still held.
  cv_.notify_one();
}

} // namespace kvp
