#ifndef KV_UI_DIALOGS_DIALOGENGINE_H
#define KV_UI_DIALOGS_DIALOGENGINE_H

#include <cstdint>

/// The engine's exports as the dialogs call them: the engine's unless a
/// test puts its own in their place. Window thread only.
struct DialogEngine {
  int32_t (*paramentrytype)(int32_t entry, char** choices, char** values);
  const char* (*paramentryinput)(int32_t entry, const char* text, uint8_t apply);
  const char* (*paramfullcheck)(int32_t context);
  void (*setmaxage)(int32_t n);
  int32_t (*getgenstep)();
  void (*setstep)(int32_t n);
  void (*setpriority)(int32_t priority);
  void (*setmonitoravailable)(int32_t flag);
};

/// The calls in use; `EngineDialogCalls` puts the engine's back.
DialogEngine& dialogengine();
DialogEngine EngineDialogCalls();

#endif
