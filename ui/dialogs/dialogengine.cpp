/*
 * Keeps one shared table of engine calls, filled on first use and changeable through the returned
 * reference.
 */
#include "ui/dialogs/dialogengine.h"

#include "engine/api/tavumgga.h"

DialogEngine EngineDialogCalls()
{
  // Filled by position: the order must match the fields of DialogEngine.
  return {paramentrytype, paramentryinput, paramfullcheck,          setmaxage,
          getgenstep,     setstep,         SetPriorityOfAllThreads, setmonitoravailable};
}

DialogEngine& dialogengine()
{
  static DialogEngine calls = EngineDialogCalls();
  return calls;
}
