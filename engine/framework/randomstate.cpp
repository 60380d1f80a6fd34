/*
 * Defines the random states: thread seeds start at zero, randseed at initialrandseed.
 */
#include "engine/framework/randomstate.h"

threadstates threadseeds;
uint32_t randseed = initialrandseed;
