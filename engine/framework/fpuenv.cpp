/*
 * Resets the calling thread's floating-point environment to the standard library's default.
 */
#include "engine/framework/fpuenv.h"

#include <cfenv>

void initfpu() { std::fesetenv(FE_DFL_ENV); }
