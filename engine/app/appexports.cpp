// The exports that name the product and reach the application object.
#include <cstdio>

#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/api/tavumgga.h"
#include "engine/app/runscope.h"
#include "engine/framework/globals.h"
#include "engine/framework/instance.h"
#include "engine/framework/qmapplic.h"

namespace {

// The host's web browser; kept for the host, unused by the engine.
char webbrowserexe[hostpathlimit + 1] = {};

} // namespace

// Takes no runscope, so a run under way does not refuse it; null means there is no application
// object.
extern "C" const char* softwarename(void)
{
  return gaapplication != nullptr ? gaapplication->softwarename() : nullptr;
}

extern "C" const char* releasename(void)
{
  return gaapplication != nullptr ? gaapplication->releasename() : nullptr;
}

extern "C" const char* globalreleasename(void)
{
  return gaapplication != nullptr ? gaapplication->globalreleasename() : nullptr;
}

extern "C" int32_t buildnumber(void) { return gaapplication != nullptr ? gaapplication->buildnumber() : 0; }

// Asks curinstance, not gaapplication, so the answer can be null even when the application object
// exists.
extern "C" const char* runtitle(void) { return curinstance != nullptr ? curinstance->runtitle() : nullptr; }

extern "C" const char* runoptionname(void)
{
  return gaapplication != nullptr ? gaapplication->runoptionname() : nullptr;
}

extern "C" const char* stopoptionname(void)
{
  return gaapplication != nullptr ? gaapplication->stopoptionname() : nullptr;
}

extern "C" int32_t importdata(void)
{
  runscope active("importdata");
  if (!active)
    return 0;
  // Cleared only once the scope is held: a refused call must not wipe a stop request meant for the
  // run under way.
  abortflag = 0;
  if (gaapplication == nullptr) {
    showmsg(-1, "Error: application not created.");
    return 0;
  }
  return gaapplication->importdata();
}

extern "C" int32_t threadcall(intptr_t a, intptr_t b)
{
  if (gaapplication == nullptr)
    return 0;
  runscope active("threadcall");
  if (!active)
    return 0;
  abortflag = 0;
  gaapplication->threadcall(a, b);
  // A stop raised during the call ends with it; left set, it would make graphdisplayglobal return
  // 0 without drawing.
  abortflag = 0;
  // 1 says that the call was made, not how it went.
  return 1;
}

extern "C" int32_t threadcallend(intptr_t a, intptr_t b)
{
  if (gaapplication == nullptr)
    return 0;
  runscope active("threadcallend");
  if (!active)
    return 0;
  abortflag = 0;
  gaapplication->threadcallend(a, b);
  return 1;
}

extern "C" void setmainwinhandle(intptr_t) {}

extern "C" void setwebbrowserexe(const char* path)
{
  // A path longer than hostpathlimit is cut to that many characters and still null-terminated; a
  // null path empties the buffer.
  std::snprintf(webbrowserexe, sizeof webbrowserexe, "%s", path != nullptr ? path : "");
}
