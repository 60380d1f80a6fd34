#include "engine/framework/randomstate.h"

uint32_t threadseeds[maxworkerthreads + 1];
uint32_t randseed = initialrandseed;
