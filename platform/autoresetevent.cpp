#include "platform/autoresetevent.h"

namespace kvp {

void AutoResetEvent::set()
{
  {
    std::lock_guard lock(m_);
    signalled_ = true;
  }
  cv_.notify_one();
}

void AutoResetEvent::wait()
{
  std::unique_lock lock(m_);
  cv_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
}

bool AutoResetEvent::waitfor(std::chrono::milliseconds timeout)
{
  std::unique_lock lock(m_);
  if (!cv_.wait_for(lock, timeout, [this] { return signalled_; }))
    return false;
  signalled_ = false;
  return true;
}

} // namespace kvp
