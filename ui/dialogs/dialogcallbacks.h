#ifndef KV_UI_DIALOGS_DIALOGCALLBACKS_H
#define KV_UI_DIALOGS_DIALOGCALLBACKS_H

#include <cstdint>

/// The host callbacks whose bodies are the dialogs, named after their slots
/// of the engine's callback table with the slots' argument lists.
///
/// Thread: the engine calls them from any of its threads; the work is done
/// on the window thread (handed over while the caller waits). When no
/// window thread serves the hand-over, `MMIParamEdit` answers Abort and
/// `MMIRunThreadProgress` does nothing.

/// The parameter editor for the engine's request, modal. Answers its modal
/// result (1 OK, 2 Cancel, 3 Abort). On Cancel every value text the request
/// gave is handed back to the engine (`paramentryinput(entry, value, 1)`);
/// with a context choice the chosen context is written through
/// `contextindex`. After the editor, a load under way shows its wizard
/// state again.
int32_t MMIParamEdit(const char* title, uint8_t flag, const char* const* names, const char* const* values,
                     const char* const* helps, uint8_t flag2, char* buffer, const char* const* contexts,
                     const char* contexttext, int32_t* contextindex);
/// The engine task's progress for the task window, while it is visible.
void MMIRunThreadProgress(int32_t a, int32_t b, uint8_t c, const char* text);

#endif
