/*
 * Flushes every open output stream before _Exit, which may drop unwritten text.
 */
#include "engine/api/fatal.h"

#include <cstdio>
#include <cstdlib>

void fatalexit(int code)
{
  std::fflush(nullptr);
  std::_Exit(code);
}
