// The start-up and clean-up exports: the application object, the engine's
// working objects and the calling thread's floating-point environment.
#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/api/tavumgga.h"
#include "engine/app/runscope.h"
#include "engine/app/tavuapplication.h"
#include "engine/framework/fitness.h"
#include "engine/framework/fpuenv.h"
#include "engine/framework/globals.h"
#include "engine/framework/groupinfo.h"
#include "engine/framework/individual.h"
#include "engine/framework/instance.h"
#include "engine/framework/population.h"

std::atomic<uint32_t> activeruns{0};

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

extern "C" void ga_cleanup(void)
{
  if (activeruns.load() != 0) {
    txtwrite(styleboldred, "Clean-up refused: a run is active.\n");
    return;
  }
  instanceready = 0;
  // The population first: its end stops the worker threads.
  delete gapopulation;
  gapopulation = nullptr;
  // The instance takes the group-information template with it.
  if (curinstance != nullptr)
    curinstance->destroy();
  curinstance = nullptr;
  if (templateindi != nullptr)
    templateindi->destroy();
  templateindi = nullptr;
  if (fittemplate != nullptr)
    fittemplate->destroy();
  fittemplate = nullptr;
  if (infotemplate != nullptr)
    infotemplate->destroy();
  infotemplate = nullptr;
}
