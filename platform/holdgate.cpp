/*
 * Parks a thread at its own hold points while its gate's count is above zero. The gate pointer and
 * the block depth are thread-local, so `holdpoint` looks only at the calling thread's pair.
 */
#include "platform/holdgate.h"

namespace kvp {

namespace {
thread_local HoldGate* currentgate = nullptr;
thread_local unsigned blockdepth = 0;
} // namespace

unsigned HoldGate::suspend()
{
  std::lock_guard lock(m_);
  return count_++;
}

unsigned HoldGate::resume()
{
  unsigned before;
  {
    std::lock_guard lock(m_);
    before = count_;
    if (count_ > 0)
      --count_;
  }
  // Only the step from 1 to 0 opens the gate; after 3 to 2 the waiters must stay parked.
  if (before == 1)
    cv_.notify_all();
  return before;
}

unsigned HoldGate::count() const
{
  std::lock_guard lock(m_);
  return count_;
}

void HoldGate::pass()
{
  std::unique_lock lock(m_);
  cv_.wait(lock, [this] { return count_ == 0; });
}

void setthreadgate(HoldGate* gate) { currentgate = gate; }

HoldGate* threadgate() { return currentgate; }

void holdpoint()
{
  if (currentgate != nullptr && blockdepth == 0)
    currentgate->pass();
}

void enterholdblock() { ++blockdepth; }

void leaveholdblock() { --blockdepth; }

HoldBlock::HoldBlock() { enterholdblock(); }

HoldBlock::~HoldBlock() { leaveholdblock(); }

} // namespace kvp
