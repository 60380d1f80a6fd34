// The exports that run and stop the search.
#include "engine/api/channels.h"
#include "engine/api/grcontext.h"
#include "engine/api/runflags.h"
#include "engine/api/tavumgga.h"
#include "engine/app/runscope.h"
#include "engine/framework/globals.h"
#include "engine/framework/individual.h"
#include "engine/framework/instance.h"
#include "engine/framework/population.h"
#include "engine/framework/runcontrol.h"

namespace {

// Loads the line behind `handle` and prepares the population for it; only
// a prepared population serves the graph events.
bool loadandprepare(population* pop, intptr_t handle)
{
  pop->hostdata = handle;
  if (loadhandle(pop, handle) != -1)
    return false;
  instanceready = 1;
  return true;
}

// The search of `ga_optimize`, for a caller that holds the run.
int32_t search()
{
  population* pop = gapopulation;
  if (pop == nullptr || curinstance == nullptr)
    return TAVU_STOP_NONE;
  // Only the line that is loaded and prepared is searched: a line parsed
  // or freed since has taken the old one's data away.
  if (!searchable(pop))
    return TAVU_STOP_NONE;
  // A stop asked for while no search ran ends this one before it starts.
  if (abortflag.load() != 0) {
    abortflag = 0;
    abortpending = 0;
    return TAVU_STOP_USERBREAK;
  }
  // The instance may refuse the search.
  if (!curinstance->canoptimize(pop))
    return TAVU_STOP_USERBREAK;
  // A stop condition met before the search no longer stops it.
  individual* output = pop->solution2output != nullptr ? pop->solution2output : templateindi;
  if (output->stopcondition() && pop->stopreported == 0)
    pop->stopreported = 1;
  // At the age limit the user decides whether the search goes on.
  if (pop->agelimitwaived == 0 && pop->age >= static_cast<uint32_t>(pop->curmaxage) && pop->curmaxage >= 0) {
    if (!askyn(-1, "Maximum age attained. Continue anyway?"))
      return TAVU_STOP_MAXAGE;
    pop->agelimitwaived = 1;
  }
  // The generational-step counter.
  if (pop->genstepcounter != 0 && pop->genstep > 1) {
    uint32_t step = static_cast<uint32_t>(pop->genstep);
    if (pop->genstepcounter >= step)
      pop->genstepcounter = 0;
    else if (pop->generation >= 0 && static_cast<uint32_t>(pop->generation) < step)
      pop->genstepcounter = static_cast<uint32_t>(pop->generation);
  }
  // The search itself; afterwards a prepared instance counts as run.
  int32_t reason = optimizeloop(pop, pop->curmaxage, pop->genstep, false);
  if (pop->instancestate >= 2)
    pop->instancestate = 3;
  templateindi->aftercommand();
  return reason;
}

// The search, and the answer to a stop requested while it ended: a request
// that came after its last poll, or during the generation that reached a
// limit, ends it as the user break it asked for. A stop is never lost, and
// none is left over.
int32_t searchanswered()
{
  const int32_t reason = search();
  return takestoprequest() && reason > TAVU_STOP_USERBREAK ? TAVU_STOP_USERBREAK : reason;
}

} // namespace

extern "C" int32_t Optimize(intptr_t first, intptr_t)
{
  runscope active("Optimize");
  if (!active)
    return TAVU_STOP_REFUSED;
  if (gapopulation == nullptr || curinstance == nullptr)
    return TAVU_STOP_NONE;
  // A continuation keeps a stop asked for since the last return, so that
  // the search below honours it; a new line starts without one.
  if (first != 0) {
    clearstoprequest();
    instanceready = 0;
    forgetchart();
    if (!loadandprepare(gapopulation, first)) {
      // A stop asked for while the line loaded is what ended the load.
      bool asked = abortflag.load() != 0 || fastabortflag.load() != 0;
      clearstoprequest();
      return asked ? TAVU_STOP_USERBREAK : TAVU_STOP_NONE;
    }
  }
  if (fastabortflag.load() != 0) {
    clearstoprequest();
    return TAVU_STOP_USERBREAK;
  }
  return searchanswered();
}

extern "C" int32_t ga_optimize(void)
{
  runscope active("ga_optimize");
  return active ? searchanswered() : TAVU_STOP_REFUSED;
}

extern "C" uint8_t callpreloopfunc(void)
{
  runscope active("callpreloopfunc");
  if (!active)
    return 0;
  abortflag = 0;
  return templateindi != nullptr && templateindi->callpreloopfunc() ? 1 : 0;
}

extern "C" int32_t calluserfunc(void)
{
  runscope active("calluserfunc");
  if (!active)
    return 0;
  abortflag = 0;
  return templateindi != nullptr ? templateindi->calluserfunc() : 0;
}

extern "C" uint8_t abortrequest(void)
{
  raisestoprequest();
  return 1;
}

extern "C" uint8_t fastabortrequest(void)
{
  instanceready = 0;
  abortpending = 1;
  fastabortflag = 1;
  return 1;
}

extern "C" void interruptrequest(void) {}

extern "C" uint8_t dialogrunning(void) { return dialogactive.load(); }
