// The start-up and clean-up exports: the application object, the engine's
// working objects and the calling thread's floating-point environment.
#include "engine/api/channels.h"
#include "engine/api/tavumgga.h"
#include "engine/app/runscope.h"
#include "engine/app/tavuapplication.h"
#include "engine/framework/enginestartup.h"
#include "engine/framework/fpuenv.h"
#include "engine/framework/globals.h"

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
  stopengine();
}
