#ifndef KV_UI_FORMCALLBACKS_H
#define KV_UI_FORMCALLBACKS_H

#include <cstdint>

/// The host callbacks that reach the main window and the run thread: the
/// orderly quit, the work text, the user menu, tool and help registration,
/// the toolbar state and engine tasks on the run thread. Each is named
/// after its slot of the engine's callback table and keeps its argument
/// list.
///
/// Thread: the engine calls them from any of its threads; each does its
/// work on the window thread (handed over while the caller waits, see
/// RunOnWindowThread). Without a main window they do nothing (a menu
/// answers -1).

void MMIOrderlyQuitRequest();
void MMIWorkWrite(const char* text);
/// The descriptor: title, message, up to 32 items ending at a null entry.
/// Answers the chosen index, or -1 when the user aborts, when a quit is
/// already requested or when a user menu is already on screen. An abort
/// answers the engine alone: it arms no quit of the main window.
int32_t MMIMenu(char** menu);
void MMIRegisterTool(const char* caption);
void MMIRegisterHelp(const char* caption);
/// Keeps copies of the six button bytes and the six texts (null texts as
/// empty lines); null states give the wizard panel back.
void MMISetToolbarState(const uint8_t* states, const char* open, const char* run, const char* stop,
                        const char* save, const char* info, const char* exit);
/// Starts the engine task (a, b) on a run thread; nothing while a run is
/// going on.
void MMIRunThreadCall(int32_t ignored, intptr_t a, intptr_t b);

/// Fills the engine's slots with the callbacks above.
void RegisterFormCallbacks();

#endif
