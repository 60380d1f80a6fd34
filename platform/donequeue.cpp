#include "platform/donequeue.h"

#include "platform/spinwait.h"

namespace kvp {

// As in `AutoResetEvent`: the count of posts and the sleeper count are
// sequentially consistent, so a post either sees the sleeper or the sleeper
// sees the post under the mutex before it sleeps.

int DoneQueue::pop()
{
  if (posted_.empty())
    return -1;
  int index = posted_.front();
  posted_.pop_front();
  count_.fetch_sub(1);
  return index;
}

void DoneQueue::post(int index)
{
  {
    std::lock_guard lock(m_);
    posted_.push_back(index);
    count_.fetch_add(1);
  }
  if (sleepers_.load() != 0)
    cv_.notify_one();
}

int DoneQueue::take(std::chrono::milliseconds timeout)
{
  sleepers_.fetch_add(1);
  int index;
  {
    std::unique_lock lock(m_);
    cv_.wait_for(lock, timeout, [this] { return !posted_.empty(); });
    index = pop();
  }
  sleepers_.fetch_sub(1);
  return index;
}

int DoneQueue::take()
{
  if (spinuntil([this] { return count_.load(std::memory_order_acquire) != 0; })) {
    std::lock_guard lock(m_);
    int index = pop();
    if (index != -1)
      return index;
  }
  sleepers_.fetch_add(1);
  int index;
  {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return !posted_.empty(); });
    index = pop();
  }
  sleepers_.fetch_sub(1);
  return index;
}

void DoneQueue::clear()
{
  std::lock_guard lock(m_);
  posted_.clear();
  count_.store(0);
}

} // namespace kvp
