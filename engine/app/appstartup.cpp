// The start-up and clean-up exports: the application object, the engine's
// working objects and the calling thread's floating-point environment.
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

std::atomic<uint32_t> activeruns{0};

namespace {

// Members of the population unless the host set a size.
constexpr uint32_t defaultpopsize = 32;

} // namespace

extern "C" uint8_t createapplication(const char* path)
{
  sethostpath(path);
  deleteapplication();
  gaapplication = tavuapplication::make();
  if (gaapplication == nullptr)
    return 0;
  gaapplication->inst = curinstance;
  return 1;
}

extern "C" void deleteapplication(void)
{
  if (gaapplication != nullptr)
    gaapplication->destroy();
  gaapplication = nullptr;
}

extern "C" void initmainthread(void) { initfpu(); }

extern "C" void ga_startup(void)
{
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
      deleteapplication();
    return;
  }
  freegaparameters();
}

extern "C" void ga_cleanup(void)
{
  if (activeruns.load() != 0) {
    txtwrite(styleboldred, "Clean-up refused: a run is active.\n");
    return;
  }
  stopengine();
}
