#include "platform/donequeue.h"

namespace kvp {

void DoneQueue::post(int index)
{
  {
    std::lock_guard lock(m_);
    posted_.push_back(index);
  }
  cv_.notify_one();
}

int DoneQueue::take(std::chrono::milliseconds timeout)
{
  std::unique_lock lock(m_);
  if (!cv_.wait_for(lock, timeout, [this] { return !posted_.empty(); }))
    return -1;
  int index = posted_.front();
  posted_.pop_front();
  return index;
}

int DoneQueue::take()
{
  std::unique_lock lock(m_);
  cv_.wait(lock, [this] { return !posted_.empty(); });
  int index = posted_.front();
  posted_.pop_front();
  return index;
}

void DoneQueue::clear()
{
  std::lock_guard lock(m_);
  posted_.clear();
}

} // namespace kvp
