// Engine start-up and clean-up with the classes of one problem layer below
// the product, and the load of a multi-product line given as text.
#include "engine/layers/layerstartup.h"

#include <new>

#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/framework/enginestartup.h"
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

template <typename T, typename Base>
Base* make()
{
  return new (std::nothrow) T;
}

engineclasses classesof(layerkind kind)
{
  if (kind == layerkind::binpacking)
    return {make<bpinfo, groupinfo>, make<Dfitness, FITTYPE>, make<bpindi, individual>, make<bpinstance, instance>};
  if (kind == layerkind::linebalancing)
    return {make<lbinfo, groupinfo>, make<Dfitness, FITTYPE>, make<lbindi, individual>, make<lbinstance, instance>};
  return {make<mplbinfo, groupinfo>, make<Dfitness, FITTYPE>, make<mplbindi, individual>,
          make<mplbinstance, instance>};
}

} // namespace

bool layerstartup(layerkind kind, uint32_t popsize) { return startengine(classesof(kind), popsize); }

void layercleanup() { stopengine(); }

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
