/*
 * Splits tenths of a second into clock fields by integer division.
 */
#include "engine/framework/elapsedtext.h"

#include <cstdio>

void formatelapsed(char* buffer, unsigned long size, uint32_t tenths)
{
  unsigned long t = tenths;
  // For example, 36615 tenths become 01:01:01.5.
  std::snprintf(buffer, size, "%02lu:%02lu:%02lu.%lu", t / 36000, (t / 600) % 60, (t / 10) % 60, t % 10);
}

const char* elapsedtext(uint32_t tenths)
{
  thread_local char text[40];
  formatelapsed(text, sizeof text, tenths);
  return text;
}
