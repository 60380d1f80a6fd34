// The engine-wide precedence and preference tables.
#include "engine/linefile/linetables.h"

#include "engine/linefile/linelimits.h"
#include "engine/linefile/mplbdata.h"

precedence* predlist = nullptr;
precedence* succlist = nullptr;
preference* assocprefs = nullptr;
preference* dissocprefs = nullptr;
int32_t nassocprefs = 0;
int32_t ndissocprefs = 0;
// Defined here, before the holder below, so that it is made before the
// tables and destroyed after them.
mplb mplbdata;

void linetablesinit()
{
  if (predlist != nullptr)
    return;
  predlist = new precedence[MAXNBROBJ];
  succlist = new precedence[MAXNBROBJ];
  assocprefs = new preference[MAXNBROBJ];
  dissocprefs = new preference[MAXNBROBJ];
  nassocprefs = 0;
  ndissocprefs = 0;
  mplbdata.clear();
}

void linetablesexit()
{
  mplbdata.clear();
  delete[] dissocprefs;
  dissocprefs = nullptr;
  delete[] assocprefs;
  assocprefs = nullptr;
  delete[] succlist;
  succlist = nullptr;
  delete[] predlist;
  predlist = nullptr;
  nassocprefs = 0;
  ndissocprefs = 0;
}

namespace {

// Ties the tables to the loading and unloading of the library (and of
// every program linking the engine's objects).
struct linetablesholder {
  linetablesholder() { linetablesinit(); }
  ~linetablesholder() { linetablesexit(); }
} holder;

} // namespace
