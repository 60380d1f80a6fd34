/*
 * Makes and destroys the application object on the heap and answers the product's names with fixed
 * strings. `create` goes through `make`, so both can return null.
 */
#include "engine/app/tavuapplication.h"

#include <new>

#include "engine/api/channels.h"

tavuapplication* tavuapplication::make()
{
  tavuapplication* made = new (std::nothrow) tavuapplication;
  if (made != nullptr)
    made->size = sizeof(tavuapplication);
  return made;
}

QMapplication* tavuapplication::create() { return make(); }

// The object must come from `make` or `create`, and is gone afterwards.
void tavuapplication::destroy() { delete this; }

int32_t tavuapplication::ThreadService(uint32_t n)
{
  showmsg(-1, "Inside ThreadService %u.", n);
  return 54321;
}

const char* tavuapplication::softwarename() { return "KestravaEP"; }

const char* tavuapplication::releasename() { return "8.4"; }

const char* tavuapplication::globalreleasename() { return "8.4"; }
