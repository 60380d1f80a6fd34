// The start-up and clean-up exports: the application object, the engine's
// working objects and the calling thread's floating-point environment.
#include <atomic>

#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/api/tavumgga.h"
#include "engine/app/gaparameters.h"
#include "engine/app/runscope.h"
#include "engine/app/tavuapplication.h"
#include "engine/framework/enginestartup.h"
#include "engine/framework/fpuenv.h"
#include "engine/framework/globals.h"
#include "engine/product/productstartup.h"

namespace {

// Members of the population unless the host set a size.
constexpr uint32_t defaultpopsize = 32;

// The host's word that the process is ending; never taken back.
std::atomic<bool> processending{false};

void dropapplication()
{
  if (gaapplication != nullptr)
    gaapplication->destroy();
  gaapplication = nullptr;
}

} // namespace

extern "C" uint8_t createapplication(const char* path)
{
  // A run reads the application object.
  runscope active("createapplication");
  if (!active)
    return 0;
  sethostpath(path);
  dropapplication();
  gaapplication = tavuapplication::make();
  if (gaapplication == nullptr)
    return 0;
  gaapplication->inst = curinstance;
  return 1;
}

extern "C" void deleteapplication(void)
{
  runscope active("deleteapplication");
  if (active)
    dropapplication();
}

extern "C" void initmainthread(void) { initfpu(); }

extern "C" void ga_startup(void)
{
  runscope active("ga_startup");
  if (!active)
    return;
  // A second start-up changes nothing.
  if (gapopulation != nullptr || curinstance != nullptr || templateindi != nullptr || fittemplate != nullptr)
    return;
  // The application object, with the host path from the first GA
  // parameter string, unless the host made one.
  bool madeapplication = false;
  if (gaapplication == nullptr) {
    sethostpath(gaparameter(0));
    gaapplication = tavuapplication::make();
    if (gaapplication == nullptr) {
      txtwrite(styleboldred, "Engine start-up failed: no memory for the application object.\n");
      return;
    }
    madeapplication = true;
  }
  // A new engine starts without the stop requests of the one before: a
  // fast stop left set would silence it and refuse every search.
  clearrunflags();
  // The product's classes; a start-up that fails leaves nothing it made.
  if (!productstartup(defaultpopsize)) {
    if (madeapplication)
      dropapplication();
    return;
  }
  freegaparameters();
}

extern "C" void ga_cleanup(void)
{
  runscope active("Clean-up");
  if (active)
    stopengine();
}

extern "C" void ga_processending(void) { processending = true; }

extern "C" uint8_t ga_exitcleanup(void)
{
  // A host that goes on afterwards would return into the exports under way
  // and find what they use freed, and could no longer free its line.
  if (!processending.load()) {
    txtwrite(styleboldred, "Exit clean-up refused: the process is not ending.\n");
    return 0;
  }
  // The exports under way on this thread are never returned to, so that
  // what they use may go.
  runscope active("Clean-up", runscope::mode::ending);
  if (!active)
    return 0;
  stopengine();
  dropapplication();
  return 1;
}
