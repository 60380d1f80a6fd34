// Engine start-up and clean-up with the classes of one problem layer, and
// the load of a line given as text.
#include "engine/layers/layerstartup.h"

#include "engine/api/runflags.h"
#include "engine/framework/fitness.h"
#include "engine/framework/groupinstance.h"
#include "engine/framework/instance.h"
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

layerclasses classesof(layerkind kind)
{
  // The makers are matched to the fields of `layerclasses` by position: group information,
  // fitness, individual, instance. Each one creates the layer's class behind its base type, and a
  // new layer needs its own branch here.
  if (kind == layerkind::binpacking)
    return {makeobject<bpinfo, groupinfo>, makeobject<Dfitness, FITTYPE>, makeobject<bpindi, individual>,
            makeobject<bpinstance, groupinstance>};
  if (kind == layerkind::linebalancing)
    return {makeobject<lbinfo, groupinfo>, makeobject<Dfitness, FITTYPE>, makeobject<lbindi, individual>,
            makeobject<lbinstance, groupinstance>};
  // Serves `multiproduct` and also any value not tested above.
  return {makeobject<mplbinfo, groupinfo>, makeobject<Dfitness, FITTYPE>, makeobject<mplbindi, individual>,
          makeobject<mplbinstance, groupinstance>};
}

} // namespace

bool layerstartup(layerkind kind, uint32_t popsize) { return startengine(classesof(kind), popsize); }

bool layerstartup(const layerclasses& classes, uint32_t popsize) { return startengine(classes, popsize); }

void layercleanup() { stopengine(); }

int32_t loadlinetext(population* pop, char* text, char** result)
{
  if (pop == nullptr || pop->inst == nullptr || text == nullptr)
    return 0;
  instance* inst = pop->inst;
  // Both flags are cleared before any work, so that a stop requested during an earlier run is not
  // taken as one for this load.
  abortflag = 0;
  fastabortflag = 0;
  // The line's source.
  intptr_t handle = inst->setinstancememio(text, result);
  if (handle == 0)
    return 0;
  // Stored as plain pointers before `loadhandle` runs, so the line's source is already in place
  // while it loads.
  inst->externaltext = text;
  inst->resultpointer = result;
  // The result is passed on unchanged. Callers should compare it with -1, because a load stopped
  // by an abort also returns a non-zero value.
  return loadhandle(pop, handle);
}
