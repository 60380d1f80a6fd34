/*
 * Hands closures from other threads to one window thread and blocks each caller until its closure
 * has run or been refused. `call` queues a pointer to a record on its own stack; `runfront` moves
 * it to `running_`, runs the body unlocked and marks the outcome. States change under `m_`, so a
 * caller that retakes the lock cannot leave while the window side still touches its record.
 */
#include "platform/callqueue.h"

#include <utility>

#include "platform/spinwait.h"

namespace kvp {

void CallQueue::open(std::function<void()> wake)
{
  std::function<void()> old;
  {
    std::lock_guard lock(m_);
    for (Call* c : calls_)
      c->state = Call::State::refused;
    calls_.clear();
    old = std::exchange(wake_, std::move(wake));
    window_ = std::this_thread::get_id();
    open_ = true;
    wakeposted_ = false;
  }
  finished_.notify_all();
}

void CallQueue::close()
{
  std::function<void()> old; // destroyed after the lock is released
  {
    std::lock_guard lock(m_);
    open_ = false;
    wakeposted_ = false;
    old = std::exchange(wake_, nullptr);
    for (Call* c : calls_)
      c->state = Call::State::refused;
    calls_.clear();
  }
  finished_.notify_all();
}

void CallQueue::abandon()
{
  {
    std::lock_guard lock(m_);
    for (Call* c : running_)
      c->state = Call::State::refused;
    // The thread must not return into `runfront` after this: its `pop_back` would meet an emptied
    // `running_`.
    running_.clear();
  }
  close();
}

bool CallQueue::isopen() const
{
  std::lock_guard lock(m_);
  return open_;
}

bool CallQueue::onwindowthread() const
{
  std::lock_guard lock(m_);
  return window_ == std::this_thread::get_id();
}

bool CallQueue::call(const std::function<void()>& body)
{
  std::unique_lock lock(m_);
  // Queueing here would make the window thread wait for itself. The test precedes `open_`, so its
  // own calls run even on a closed queue.
  if (window_ == std::this_thread::get_id()) {
    lock.unlock();
    body();
    return true;
  }
  if (!open_)
    return false;
  Call call{&body, Call::State::waiting};
  calls_.push_back(&call);
  if (!wakeposted_ && wake_) {
    wakeposted_ = true;
    wake_();
  }
  arrived_.notify_all();
  lock.unlock();
  spinuntil([&call] { return call.over(); });
  // Taking the lock again waits for the window side to let go of the record.
  lock.lock();
  finished_.wait(lock, [&call] { return call.over(); });
  return call.state == Call::State::ran;
}

void CallQueue::runfront(std::unique_lock<std::mutex>& lock)
{
  Call* call = calls_.front();
  calls_.pop_front();
  call->state = Call::State::running;
  running_.push_back(call);
  lock.unlock();
  (*call->body)();
  lock.lock();
  running_.pop_back();
  // The caller may return and drop its record as soon as the lock is free.
  call->state = Call::State::ran;
  finished_.notify_all();
}

void CallQueue::drain()
{
  std::unique_lock lock(m_);
  // Cleared before any closure runs, so a call that arrives during one posts a fresh wake-up,
  // which a nested modal loop can answer.
  wakeposted_ = false;
  while (!calls_.empty())
    runfront(lock);
}

void CallQueue::waitdraining(const std::function<bool()>& done)
{
  std::unique_lock lock(m_);
  for (;;) {
    while (!calls_.empty())
      runfront(lock);
    // Read before `done` is asked: a `notify` during the question moves the count, say from 4 to
    // 5, and the wait below returns at once instead of missing it.
    const unsigned seen = notices_;
    lock.unlock();
    if (done())
      return;
    lock.lock();
    arrived_.wait(lock, [&] { return !calls_.empty() || notices_ != seen; });
  }
}

void CallQueue::notify()
{
  {
    std::lock_guard lock(m_);
    ++notices_;
  }
  arrived_.notify_all();
}

CallQueue& callqueue()
{
  static CallQueue queue;
  return queue;
}

} // namespace kvp
