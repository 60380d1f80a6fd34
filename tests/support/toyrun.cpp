/*
 * Builds a seeded toy problem, publishes it through the engine globals and binds a population to
 * it; the destructor clears those globals again. Because they are shared, two runs must not
 * overlap in lifetime.
 */
#include "tests/support/toyrun.h"

#include "engine/api/runflags.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "engine/framework/randomstate.h"
#include "engine/framework/runcontrol.h"

std::vector<uint32_t> toyrun::sizesfor(uint32_t objects, uint32_t seed)
{
  std::vector<uint32_t> sizes(objects);
  uint32_t state = seed;
  for (uint32_t& size : sizes)
    size = 1 + randbelow(state, 30);
  return sizes;
}

toyrun::toyrun(uint32_t config, uint32_t popsize, uint32_t objects, uint32_t seed, templatemaker maketemplate,
               toyinstance* inst)
    : problem(sizesfor(objects, seed), 60, 0, 0, inst),
      templ(maketemplate != nullptr ? maketemplate() : new toyindi)
{
  threadconfig = config;
  threadconfigset = 1;
  randseed = seed;
  curinstance = problem.inst;
  templateindi = templ.get();
  pop = new population(templ.get(), popsize, 0, 0);
  gapopulation = pop;
  attachinstance(pop, problem.inst);
}

toyrun::~toyrun()
{
  // The population was built on the template individual, so it goes first.
  delete pop;
  templ.reset();
  gapopulation = nullptr;
  templateindi = nullptr;
  curinstance = nullptr;
  threadconfig = 0;
  threadconfigset = 0;
  randseed = initialrandseed;
  clearrunflags();
}

int32_t toyrun::prepare()
{
  if (!prepareindividuals(pop, problem.inst, true))
    return 0;
  // State 1 stands while initpopulation runs; only a nonzero answer raises it to 2, so an answer
  // of 0 leaves 1.
  pop->instancestate = 1;
  int32_t answer = initpopulation(pop, false);
  if (answer != 0)
    pop->instancestate = 2;
  return answer;
}
