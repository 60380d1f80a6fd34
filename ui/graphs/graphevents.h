#ifndef KV_UI_GRAPHS_GRAPHEVENTS_H
#define KV_UI_GRAPHS_GRAPHEVENTS_H

#include <cstdint>

/// The engine's graph events as the graph windows call them: the engine's
/// exports unless a test puts its own in their place. Window thread only.
struct GraphEvents {
  uint8_t (*popup)(int32_t x, int32_t y, int32_t window, char** items);
  int32_t (*popupoptcall)(int32_t x, int32_t y, int32_t window, int32_t item);
  int32_t (*mousedn)(int32_t x, int32_t y, int32_t window);
  int32_t (*mouseup)(int32_t x, int32_t y, int32_t window);
  const char* (*mousehint)(int32_t x, int32_t y, int32_t window);
  int32_t (*keydn)(uint8_t key, uint8_t modifiers, int32_t x, int32_t y, int32_t window);
  uint8_t (*cmdkeydn)(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
  int32_t (*mousewheel)(int32_t x, int32_t y, int32_t window, int32_t delta);
  uint8_t (*mouseok4drag)(int32_t x, int32_t y, int32_t window);
  int32_t (*mousedrag)(int32_t startx, int32_t starty, int32_t x, int32_t y, int32_t window);
  int32_t (*mousedrop)(int32_t startx, int32_t starty, int32_t endx, int32_t endy, int32_t window);
  uint8_t (*dialogrunning)();
};

/// The events in use; `EngineGraphEvents` puts the engine's back.
GraphEvents& graphevents();
GraphEvents EngineGraphEvents();

#endif
