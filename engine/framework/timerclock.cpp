/*
 * Measures elapsed wall time for clocks linked into one global list. While a clock runs, its
 * elapsed time is `total` plus the ticks since `starttick`; the first pause folds that stretch
 * into `total`, and the last resume sets a new `starttick`. `clocklock` guards the list and the
 * clocks' fields: the public methods take it, and the `locked` helpers expect it to be held.
 */
#include "engine/framework/timerclock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "engine/framework/elapsedtext.h"

namespace {

std::mutex clocklock;
timerclock* clocklist = nullptr;

uint64_t steadyms()
{
  static const auto origin = std::chrono::steady_clock::now();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin).count());
}

std::atomic<uint64_t (*)()> clocksource{&steadyms};

// The caller holds `clocklock`.
uint64_t elapsedlocked(timerclock& clock)
{
  // With `total` 500, `starttick` 2000 and a tick of 2300, a running clock gives 2300 + 500 - 2000
  // = 800; a paused one gives 500, its last stretch being in `total` already.
  uint64_t elapsed = clock.pausecount != 0 ? clock.total : clockms() + clock.total - clock.starttick;
  clock.lastreading = elapsed;
  return elapsed;
}

void pauselocked(timerclock& clock)
{
  if (clock.pausecount++ == 0) {
    clock.pausetick = clockms();
    clock.total += clock.pausetick - clock.starttick;
  }
}

void resumelocked(timerclock& clock)
{
  // A resume at count 0 is ignored, so the unsigned count cannot wrap; after two pauses only the
  // second resume restarts the clock.
  if (clock.pausecount != 0 && --clock.pausecount == 0)
    clock.starttick = clockms();
}

} // namespace

uint64_t clockms() { return clocksource.load(std::memory_order_acquire)(); }

// The clocks call the source while holding `clocklock`, so a replacement must not use a clock
// itself.
void setclocksource(uint64_t (*source)()) { clocksource.store(source != nullptr ? source : &steadyms); }

timerclock::timerclock()
{
  {
    // This scope ends before `startclock`, which locks the same non-recursive mutex.
    std::lock_guard lock(clocklock);
    next = clocklist;
    if (clocklist != nullptr)
      clocklist->previous = this;
    clocklist = this;
  }
  startclock(false);
}

timerclock::~timerclock()
{
  std::lock_guard lock(clocklock);
  if (previous != nullptr)
    previous->next = next;
  else if (clocklist == this)
    clocklist = next;
  if (next != nullptr)
    next->previous = previous;
}

void timerclock::startclock(bool paused)
{
  std::lock_guard lock(clocklock);
  total = 0;
  starttick = clockms();
  pausecount = paused ? 1 : 0;
}

uint64_t timerclock::readclock(bool ms)
{
  std::lock_guard lock(clocklock);
  uint64_t elapsed = elapsedlocked(*this);
  return ms ? elapsed : elapsed * 10 / 1000;
}

const char* timerclock::clocktext()
{
  thread_local char text[48];
  formatelapsed(text, sizeof text, static_cast<uint32_t>(readclock(false)));
  return text;
}

const char* timerclock::clocktextlong()
{
  thread_local char text[80];
  uint64_t tenths = readclock(false);
  char short_[48];
  formatelapsed(short_, sizeof short_, static_cast<uint32_t>(tenths));
  std::snprintf(text, sizeof text, "%s (%lu s/10)", short_, static_cast<unsigned long>(tenths));
  return text;
}

uint64_t timerclock::pauseclock()
{
  std::lock_guard lock(clocklock);
  pauselocked(*this);
  return total * 10 / 1000;
}

void timerclock::resumeclock()
{
  std::lock_guard lock(clocklock);
  resumelocked(*this);
}

void pauseallclocks()
{
  std::lock_guard lock(clocklock);
  for (timerclock* clock = clocklist; clock != nullptr; clock = clock->next)
    pauselocked(*clock);
}

void resumeallclocks()
{
  std::lock_guard lock(clocklock);
  for (timerclock* clock = clocklist; clock != nullptr; clock = clock->next)
    resumelocked(*clock);
}

void freeallclocks()
{
  for (;;) {
    timerclock* clock;
    {
      // The lock is dropped before `delete`, because the destructor takes it to unlink the clock,
      // which also moves the head on.
      std::lock_guard lock(clocklock);
      clock = clocklist;
    }
    if (clock == nullptr)
      return;
    delete clock;
  }
}
