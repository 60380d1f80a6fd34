/*
 * Keeps the run-control flags as atomics; raising and taking a stop request share one mutex, while
 * polls read without it.
 */
#include "engine/api/runflags.h"

#include <mutex>

#include "platform/holdgate.h"

namespace {
// Orders a request's two flags against the clearing at a search's end.
std::mutex stoprequestlock;
} // namespace

std::atomic<uint8_t> abortflag{0};
std::atomic<uint8_t> abortpending{0};
std::atomic<uint8_t> fastabortflag{0};
std::atomic<uint8_t> instanceready{0};

bool abortpoll()
{
  // Held before the loads, so a stop raised during the suspension is seen on resuming.
  kvp::holdpoint();
  return abortflag.load(std::memory_order_acquire) != 0 ||
         fastabortflag.load(std::memory_order_acquire) != 0;
}

void raisestoprequest()
{
  std::lock_guard<std::mutex> hold(stoprequestlock);
  abortflag = 1;
  abortpending = 1;
}

void clearstoprequest() { takestoprequest(); }

bool takestoprequest()
{
  std::lock_guard<std::mutex> hold(stoprequestlock);
  abortpending = 0;
  // Two requests before one take count once; a repeated take answers false.
  return abortflag.exchange(0) != 0;
}

void clearrunflags()
{
  abortflag = 0;
  abortpending = 0;
  fastabortflag = 0;
  instanceready = 0;
}
