// Engine start-up and clean-up with the classes of one problem layer below
// the product, and the load of a multi-product line given as text.
#include "engine/layers/layerstartup.h"

#include <new>

#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/framework/fitness.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "engine/framework/runcontrol.h"
#include "engine/layers/binpacking/bpindi.h"
#include "engine/layers/binpacking/bpinfo.h"
#include "engine/layers/binpacking/bpinstance.h"
#include "engine/layers/linebalancing/lbindi.h"
#include "engine/layers/linebalancing/lbinfo.h"
#include "engine/layers/linebalancing/lbinstance.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbinfo.h"
#include "engine/layers/multiproduct/mplbinstance.h"

namespace {

groupinfo* newinfo(layerkind kind)
{
  switch (kind) {
  case layerkind::binpacking: return new (std::nothrow) bpinfo;
  case layerkind::linebalancing: return new (std::nothrow) lbinfo;
  case layerkind::multiproduct: return new (std::nothrow) mplbinfo;
  }
  return nullptr;
}

individual* newindividual(layerkind kind)
{
  switch (kind) {
  case layerkind::binpacking: return new (std::nothrow) bpindi;
  case layerkind::linebalancing: return new (std::nothrow) lbindi;
  case layerkind::multiproduct: return new (std::nothrow) mplbindi;
  }
  return nullptr;
}

bpinstance* newinstance(layerkind kind)
{
  switch (kind) {
  case layerkind::binpacking: return new (std::nothrow) bpinstance;
  case layerkind::linebalancing: return new (std::nothrow) lbinstance;
  case layerkind::multiproduct: return new (std::nothrow) mplbinstance;
  }
  return nullptr;
}

void freetemplates()
{
  if (templateindi != nullptr)
    templateindi->destroy();
  templateindi = nullptr;
  if (infotemplate != nullptr)
    infotemplate->destroy();
  infotemplate = nullptr;
  if (fittemplate != nullptr)
    fittemplate->destroy();
  fittemplate = nullptr;
}

} // namespace

bool layerstartup(layerkind kind, uint32_t popsize)
{
  if (gapopulation != nullptr || curinstance != nullptr || templateindi != nullptr)
    return false;
  // 1. to 3.
  createchannelsemaphores();
  statuseverygen = 1;
  tracememory = 20;

  // 4. and 5. The templates.
  if (infotemplate != nullptr)
    infotemplate->destroy();
  infotemplate = newinfo(kind);
  fittemplate = new (std::nothrow) Dfitness;
  if (infotemplate == nullptr || fittemplate == nullptr) {
    freetemplates();
    return false;
  }
  templateindi = newindividual(kind);
  if (templateindi == nullptr) {
    freetemplates();
    return false;
  }

  // 6. to 8. Population, instance, binding.
  gapopulation = new (std::nothrow) population(templateindi, popsize, 0, 0);
  bpinstance* made = newinstance(kind);
  if (gapopulation == nullptr || made == nullptr) {
    delete gapopulation;
    gapopulation = nullptr;
    if (made != nullptr)
      made->destroy(); // takes the group-information template with it
    infotemplate = nullptr;
    freetemplates();
    return false;
  }
  curinstance = made;
  attachinstance(gapopulation, curinstance);

  // 9.
  crossoverrate = 1.0f;
  reinsertgroups = 1;
  return true;
}

void layercleanup()
{
  if (gapopulation == nullptr)
    return;
  instanceready = 0;
  delete gapopulation;
  gapopulation = nullptr;
  if (curinstance != nullptr)
    curinstance->destroy(); // destroys the group-information template too
  curinstance = nullptr;
  infotemplate = nullptr;
  freetemplates();
}

int32_t loadlinetext(population* pop, char* text, char** result)
{
  if (pop == nullptr || pop->inst == nullptr || text == nullptr)
    return 0;
  instance* inst = pop->inst;
  abortflag = 0;
  fastabortflag = 0;
  // The line's source.
  intptr_t handle = inst->setinstancememio(text, result);
  if (handle == 0)
    return 0;
  inst->externaltext = text;
  inst->resultpointer = result;
  return loadhandle(pop, handle);
}
