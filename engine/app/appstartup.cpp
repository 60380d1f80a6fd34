// The start-up exports: the application object and the calling thread's
// floating-point environment.
#include "engine/api/tavumgga.h"
#include "engine/app/tavuapplication.h"
#include "engine/framework/fpuenv.h"
#include "engine/framework/globals.h"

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
