/*
 * Pairs a recursive mutex with a hold block and runs the copy, compare and touch operations under
 * it. The hold block opens before the wait for the mutex and ends after its release, so it covers
 * the whole time the mutex is held.
 */
#include "engine/framework/generalsync.h"

#include "engine/framework/individual.h"
#include "engine/framework/population.h"
#include "platform/holdgate.h"

void GeneralSync::enter()
{
  kvp::enterholdblock();
  mutex_.lock();
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  nesting_.fetch_add(1, std::memory_order_relaxed);
}

void GeneralSync::leave()
{
  // Cleared while the mutex is still held; later it could erase the next holder's id.
  if (nesting_.fetch_sub(1, std::memory_order_relaxed) == 1)
    owner_.store(std::thread::id(), std::memory_order_relaxed);
  mutex_.unlock();
  kvp::leaveholdblock();
}

bool GeneralSync::heldbyme() const
{
  // Relaxed reads suffice, since a thread's id is stored here by that thread alone.
  return nesting_.load(std::memory_order_relaxed) > 0 &&
         owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void syncput(qngaindilock* lock, individual* x)
{
  syncscope scope(lock);
  lock->guarded->copyindi(x);
}

void syncget(qngaindilock* lock, individual* x)
{
  syncscope scope(lock);
  x->copyindi(lock->guarded);
}

bool syncsame(qngaindilock* lock, individual* x)
{
  syncscope scope(lock);
  return lock->guarded->samegenotype(x);
}

void synctouch(qngatracelock* lock, uint16_t entry)
{
  syncscope scope(lock);
  lock->guarded->touchtrace(entry);
}
