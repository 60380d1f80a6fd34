/*
 * Hands out one shared event table, first filled with the engine's exports, whose order must match
 * the fields of GraphEvents.
 */
#include "ui/graphs/graphevents.h"

#include "engine/api/tavumgga.h"

GraphEvents EngineGraphEvents()
{
  return {grpopup,   grpopupoptcall, grmousedn,      grmouseup,  grmousehint,  grkeydn,
          cmdgrkeydn, grmousewheel,  grmouseok4drag, grmousedrag, grmousedrop, dialogrunning};
}

GraphEvents& graphevents()
{
  static GraphEvents events = EngineGraphEvents();
  return events;
}
