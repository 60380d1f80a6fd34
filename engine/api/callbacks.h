#ifndef KV_ENGINE_API_CALLBACKS_H
#define KV_ENGINE_API_CALLBACKS_H

#include <atomic>

#include "engine/api/tavumgga.h"

/// The host callback table: one atomic slot per callback, each starting at
/// its default. Slots are read by every engine thread and written by the
/// host's setters, hence atomic.
struct hostcallbacktable {
#define KV_TABLE_FIELD(number, slot, setter, ret, params, dflt) std::atomic<slot##_t> slot;
  TAVU_CALLBACK_SLOTS(KV_TABLE_FIELD)
#undef KV_TABLE_FIELD
};

extern hostcallbacktable hostcallbacks;

/// The callback currently in `slot`, ready to be called: hostcall(ynfunc)(text, 0, 0).
#define hostcall(slot) (hostcallbacks.slot.load(std::memory_order_acquire))

/// Puts every slot back to its default (for hosts that unregister, and tests).
void resethostcallbacks();

#endif
