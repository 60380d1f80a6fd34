#include "engine/framework/enginestartup.h"

#include <new>

#include "engine/api/channels.h"
#include "engine/api/grcontext.h"
#include "engine/api/runflags.h"
#include "engine/framework/fitness.h"
#include "engine/framework/globals.h"
#include "engine/framework/groupinfo.h"
#include "engine/framework/groupinstance.h"
#include "engine/framework/individual.h"
#include "engine/framework/instance.h"
#include "engine/framework/population.h"
#include "engine/framework/runcontrol.h"
#include "engine/framework/threadscratch.h"

namespace {

bool failed(const char* what)
{
  txtwrite(styleboldred, "Engine start-up failed: no memory for the %s.\n", what);
  stopengine();
  return false;
}

} // namespace

bool startengine(const engineclasses& classes, uint32_t popsize)
{
  if (gapopulation != nullptr || curinstance != nullptr || templateindi != nullptr || fittemplate != nullptr)
    return false;
  // The channel semaphores; a status line after every generation; 20 MB for
  // the table of evaluated genotypes.
  createchannelsemaphores();
  statuseverygen = 1;
  tracememory = 20;
  // The templates, a group-information template in its initial state.
  if (infotemplate != nullptr)
    infotemplate->destroy();
  infotemplate = classes.newinfo();
  if (infotemplate == nullptr)
    return failed("group information template");
  fittemplate = classes.newfitness();
  if (fittemplate == nullptr)
    return failed("fitness template");
  // The template individual.
  templateindi = classes.newindividual();
  if (templateindi == nullptr)
    return failed("template individual");
  // The population, made of copies of the template individual.
  gapopulation = new (std::nothrow) population(templateindi, popsize, 0, 0);
  if (gapopulation == nullptr)
    return failed("population");
  // The instance.
  curinstance = classes.newinstance();
  if (curinstance == nullptr)
    return failed("instance");
  // The population and its members work on the instance.
  attachinstance(gapopulation, curinstance);
  // Run defaults: full crossover rate, whole donor groups reinserted.
  crossoverrate = 1.0f;
  reinsertgroups = 1;
  return true;
}

void stopengine()
{
  instanceready = 0;
  forgetchart();
  delete gapopulation;
  gapopulation = nullptr;
  // A group instance takes the group-information template with it.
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
  // The workers have ended with the population: every thread's scratch goes.
  freethreadscratch();
}
