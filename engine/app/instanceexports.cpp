// The exports that load, reset and query the problem instance.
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

bool started() { return gapopulation != nullptr && curinstance != nullptr && templateindi != nullptr; }

// The loaders that prepare the population: `instanceready` is raised when
// the instance is in place and the population initialised.
template <typename Load>
uint8_t preparingload(const char* what, bool afteronlyonsuccess, Load&& load)
{
  runscope active(what);
  if (!active)
    return 0;
  abortflag = 0;
  instanceready = 0;
  forgetchart();
  if (!started())
    return 0;
  bool loaded = load() == -1;
  if (loaded || !afteronlyonsuccess)
    templateindi->aftercommand();
  if (loaded)
    instanceready = 1;
  return loaded ? 1 : 0;
}

// The loaders for an external host only parse the line; the population is
// prepared, and `instanceready` raised, by the first `Optimize`. The parse
// frees the line the population was prepared for, loaded or not: the
// population lets it go first, so that nothing searches, saves or hands
// over its solutions afterwards.
template <typename Load>
intptr_t parsingload(const char* what, Load&& load)
{
  runscope active(what);
  if (!active)
    return 0;
  abortflag = 0;
  instanceready = 0;
  forgetchart();
  if (!started())
    return 0;
  releaseline(gapopulation);
  // Only a line given as text keeps a text and a result pointer, and only
  // while it is the line loaded.
  curinstance->externaltext = nullptr;
  curinstance->resultpointer = nullptr;
  intptr_t handle = load();
  templateindi->aftercommand();
  return handle;
}

} // namespace

extern "C" uint8_t randinstance(void)
{
  return preparingload("randinstance", false, [] { return loadrandominstance(gapopulation); });
}

extern "C" uint8_t readinstance(const char* path)
{
  if (path == nullptr)
    return 0;
  return preparingload("readinstance", true, [path] { return loadinstancefile(gapopulation, path); });
}

extern "C" uint8_t reruninstance(void)
{
  return preparingload("reruninstance", false, [] { return reruninstance(gapopulation); });
}

extern "C" intptr_t randinstance4ext(void)
{
  return parsingload("randinstance4ext", [] { return curinstance->randinstance4ext(); });
}

extern "C" intptr_t readinstance4ext(const char* path)
{
  if (path == nullptr)
    return 0;
  return parsingload("readinstance4ext", [path] { return curinstance->readinstance4ext(path); });
}

extern "C" intptr_t setinstancememio(char* text, char** result)
{
  if (text == nullptr)
    return 0;
  return parsingload("setinstancememio", [text, result] {
    intptr_t handle = curinstance->setinstancememio(text, result);
    if (handle != 0) {
      curinstance->externaltext = text;
      curinstance->resultpointer = result;
    }
    return handle;
  });
}

extern "C" int32_t freedata4ext(intptr_t handle)
{
  runscope active("freedata4ext");
  if (!active)
    return 0;
  abortflag = 0;
  forgetchart();
  if (curinstance == nullptr)
    return 0;
  const int32_t freed = curinstance->freedata4ext(handle);
  // The solutions stay for the close's question, but no search goes on
  // and nothing is saved from a line whose data is gone.
  if (freed != 0 && gapopulation != nullptr && gapopulation->instancestate != 0)
    gapopulation->linefreed = 1;
  return freed;
}

extern "C" const char* getdatafromclipboard(void)
{
  return curinstance != nullptr ? curinstance->getdatafromclipboard() : nullptr;
}

extern "C" int32_t putresultinclipboard(void)
{
  runscope active("putresultinclipboard");
  if (!active || !started())
    return 0;
  if (!holdssolution(gapopulation))
    return 0;
  return curinstance->putresultinclipboard(gapopulation);
}

extern "C" uint8_t MMIreset(int32_t flag)
{
  if (curinstance == nullptr)
    return 1;
  runscope active("MMIreset");
  if (!active)
    return 0;
  return curinstance->MMIreset(flag, gapopulation) ? 1 : 0;
}

extern "C" int32_t paramentrytype(int32_t entry, char** choices, char** values)
{
  if (curinstance == nullptr || choices == nullptr || values == nullptr)
    return 0;
  return curinstance->paramentrytype(entry, choices, values);
}

extern "C" const char* paramentryinput(int32_t entry, const char* text, uint8_t apply)
{
  if (curinstance == nullptr || text == nullptr)
    return nullptr;
  return curinstance->paramentryinput(entry, text, apply);
}

extern "C" const char* paramfullcheck(int32_t context)
{
  return curinstance != nullptr ? curinstance->paramfullcheck(context) : nullptr;
}

extern "C" int32_t runtool(int32_t n)
{
  runscope active("runtool");
  if (!active)
    return 0;
  abortflag = 0;
  return curinstance != nullptr ? curinstance->runtool(n) : 0;
}

extern "C" int32_t runhelp(int32_t n) { return curinstance != nullptr ? curinstance->runhelp(n) : 0; }

extern "C" int32_t ga_canclose(int32_t reason, intptr_t value)
{
  if (gapopulation == nullptr)
    return 1;
  // A run under way keeps the engine open.
  runscope active("ga_canclose");
  if (!active)
    return 0;
  gapopulation->closereason = reason;
  gapopulation->closevalue = value;
  // Without a best solution there is nothing to hand over or to lose.
  if (!hasbestsolution(gapopulation))
    return 1;
  return canclosecore(gapopulation);
}

extern "C" void updateinstancenow(void)
{
  runscope active("updateinstancenow");
  if (!active)
    return;
  abortflag = 0;
  if (started() && curinstance->updateinstance(gapopulation) == 0)
    showmsg(-1, "Procedure failed or unavailable.");
}
