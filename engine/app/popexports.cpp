// The exports that set up the population and control its threads.
#include "engine/api/channels.h"
#include "engine/api/tavumgga.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "engine/framework/qngathrd.h"

namespace {

constexpr int32_t defaultmaxage = 100;
constexpr int32_t defaultgenstep = 1000000;

} // namespace

extern "C" void setpopulationsize(int32_t n)
{
  // A size the population cannot hold would end the host process at the
  // next start-up; it is refused here instead.
  if (n < 0 || static_cast<uint32_t>(n) > largestpopulation) {
    showmsg(-1, "Population size %d refused: 0 (the default) to %u, please.", n, largestpopulation);
    return;
  }
  presetpopsize = static_cast<uint32_t>(n);
}

extern "C" void setthreadconfig(int32_t value)
{
  if (value < 0)
    return;
  threadconfig = static_cast<uint32_t>(value);
  threadconfigset = 1;
}

extern "C" void setpopsavestep(int32_t n)
{
  if (n >= 0)
    popsavestep = static_cast<uint32_t>(n);
}

extern "C" int32_t getmaxage(void) { return gapopulation != nullptr ? gapopulation->maxage.load() : defaultmaxage; }

extern "C" int32_t getgenstep(void) { return gapopulation != nullptr ? gapopulation->genstep.load() : defaultgenstep; }

extern "C" uint8_t getgenandage(int32_t* generation, int32_t* age)
{
  if (gapopulation == nullptr || generation == nullptr || age == nullptr)
    return 0;
  // The age is read first: both counters move on while a search runs, and
  // a generation read after the age is never behind it, so a reader between
  // two generations still sees an age within the generation count.
  *age = static_cast<int32_t>(gapopulation->age);
  *generation = gapopulation->generation;
  return 1;
}

extern "C" void setmaxage(int32_t n)
{
  if (gapopulation != nullptr) {
    gapopulation->maxage = n;
    gapopulation->curmaxage = n;
  }
}

extern "C" void updatemaxage(int32_t n)
{
  if (gapopulation != nullptr)
    gapopulation->curmaxage = n;
}

extern "C" void setmaxtime(int32_t milliseconds)
{
  if (gapopulation != nullptr && milliseconds >= 0)
    gapopulation->timelimit = static_cast<uint32_t>(milliseconds);
}

extern "C" void setstep(int32_t n)
{
  if (gapopulation != nullptr)
    gapopulation->genstep = n;
}

extern "C" void SuspendAllThreads(void)
{
  if (gapopulation != nullptr)
    suspendallthreads(gapopulation);
}

extern "C" void ResumeAllThreads(void)
{
  if (gapopulation != nullptr)
    resumeallthreads(gapopulation);
}

extern "C" void SetPriorityOfAllThreads(int32_t priority)
{
  if (gapopulation != nullptr)
    setslavepriority(gapopulation, priority);
}
