// Engine start-up and clean-up with the bin-packing or line-balancing classes.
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

namespace {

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
  bool line = kind == layerkind::linebalancing;
  if (infotemplate != nullptr)
    infotemplate->destroy();
  infotemplate = line ? static_cast<groupinfo*>(new (std::nothrow) lbinfo) : new (std::nothrow) bpinfo;
  fittemplate = new (std::nothrow) Dfitness;
  if (infotemplate == nullptr || fittemplate == nullptr) {
    freetemplates();
    return false;
  }
  templateindi = line ? static_cast<individual*>(new (std::nothrow) lbindi) : new (std::nothrow) bpindi;
  if (templateindi == nullptr) {
    freetemplates();
    return false;
  }

  // 6. to 8. Population, instance, binding.
  gapopulation = new (std::nothrow) population(templateindi, popsize, 0, 0);
  bpinstance* made = line ? new (std::nothrow) lbinstance : new (std::nothrow) bpinstance;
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
