#ifndef KV_ENGINE_FRAMEWORK_TIMERCLOCK_H
#define KV_ENGINE_FRAMEWORK_TIMERCLOCK_H

#include <cstdint>

/// A run clock measuring wall time (steady clock, milliseconds). Pauses
/// nest: each `pauseclock` adds one, each `resumeclock` takes one off, and
/// the clock runs only at count 0, so the generation step and a suspension
/// of all threads can pause it independently. Every clock is linked into
/// one global list, so that all of them pause and resume together.
///
/// Clocks are used from the run thread and the window thread; one global
/// lock guards the list and every clock's state.
class timerclock {
public:
  uint64_t starttick = 0;   ///< clock value at the last start or resume
  uint64_t pausetick = 0;   ///< clock value at the last pause
  uint64_t total = 0;       ///< milliseconds accumulated before the last start or resume
  uint64_t lastreading = 0; ///< elapsed milliseconds at the last reading
  timerclock* next = nullptr;
  timerclock* previous = nullptr;
  uint32_t pausecount = 0; ///< 0 = running

  /// Links the clock at the head of the list and starts it.
  timerclock();
  /// Unlinks the clock.
  ~timerclock();
  timerclock(const timerclock&) = delete;
  timerclock& operator=(const timerclock&) = delete;

  /// Restarts from 0, running, or paused once when `paused` is set.
  void startclock(bool paused);
  /// Elapsed time in milliseconds (`ms` set) or in tenths of a second.
  uint64_t readclock(bool ms);
  /// "hh:mm:ss.t" of the elapsed time, in a buffer of the calling thread.
  const char* clocktext();
  /// "hh:mm:ss.t (n s/10)", in a second buffer of the calling thread.
  const char* clocktextlong();
  /// One more pause; returns the total in tenths of a second.
  uint64_t pauseclock();
  /// One pause less (nothing when running).
  void resumeclock();
};

void pauseallclocks();
void resumeallclocks();
/// Destroys every clock in the list.
void freeallclocks();

/// Milliseconds of the steady clock since the first call in the process
/// (the clocks' time source; tests may replace it).
uint64_t clockms();
/// Replaces the time source (null: the steady clock again).
void setclocksource(uint64_t (*source)());

#endif
