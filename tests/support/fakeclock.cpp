/*
 * Puts a counter behind the engine's clocks, zeroed before it is installed.
 */
#include "tests/support/fakeclock.h"

#include "engine/framework/timerclock.h"

namespace {
uint64_t fakenow() { return fakeclock::now.load(); }
} // namespace

fakeclock::fakeclock()
{
  now = 0;
  setclocksource(&fakenow);
}

fakeclock::~fakeclock() { setclocksource(nullptr); }
