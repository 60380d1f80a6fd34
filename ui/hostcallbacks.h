#ifndef KV_UI_HOSTCALLBACKS_H
#define KV_UI_HOSTCALLBACKS_H

#include <QString>

#include <cstdint>

#include "platform/prompts/prompts.h"
#include "ui/uiglobals.h"

/// The host callbacks that do not draw: the text log, questions and
/// messages, text input, file and colour dialogs, local files, the
/// clipboard, the cursor and the message pump. Each is named after its slot
/// of the engine's callback table and keeps that slot's argument list.
///
/// Thread: the engine calls them from any of its threads. A callback that
/// touches a window runs its work on the window thread: directly when called
/// there, otherwise handed over while the caller waits (RunOnWindowThread).
/// The local-file callbacks run on the calling thread. When no window thread
/// serves the hand-over, a callback does nothing and answers 0.
///
/// Texts are Latin-1 bytes. The path buffers of the file dialogs hold
/// `PathBufferBytes` bytes with the terminating zero; a chosen path that does
/// not fit is refused like a cancelled dialog.

/// Room of an engine path buffer, terminating zero included.
constexpr int PathBufferBytes = 260;
/// Room of the text buffer of a text input, terminating zero included.
constexpr int TextBufferBytes = 256;

/// A box, text input or the parameter editor on screen for the object's
/// lifetime: `MsgBoxOpen` is raised meanwhile and `what` (the box's text, the
/// input's label, the editor's title) is the last one open until the object
/// goes. Thread: window thread.
class BoxOnScreen {
public:
  explicit BoxOnScreen(const QString& what);
  ~BoxOnScreen();
  BoxOnScreen(const BoxOnScreen&) = delete;
  BoxOnScreen& operator=(const BoxOnScreen&) = delete;

private:
  FlagRaised raised_;
};
/// What the last box still on screen shows ("" when none): the first line
/// of its text. Thread: window thread.
QString BoxOnScreenText();

/// A box of `kind` with `buttons`, `MsgBoxOpen` raised meanwhile; answers
/// the button pressed. Thread: window thread.
PromptButton ShowBox(BoxKind kind, const QString& text, unsigned buttons);
/// The same box under its own caption. Thread: window thread.
PromptButton ShowBox(BoxKind kind, const QString& caption, const QString& text, unsigned buttons);
/// Confirmation box with Yes and No; 1 when Yes was pressed. Answers 1 at
/// once while the main window closes. Thread: window thread.
uint8_t AskYesNo(const char* text);
/// Information box with OK; nothing while the main window closes.
/// Thread: window thread.
void ShowMsgBox(const char* text);
/// Text input labelled with the first 128 characters of `prompt`, preset to
/// the first 255 of `buffer`. OK: the answer (at most 255 bytes and the zero)
/// goes into `buffer`, 1. Cancel: `buffer` is emptied, 0. Thread: window thread.
uint8_t AskText(const char* prompt, char* buffer);

int32_t MMIGgaState();
void MMITxtWrite(uint32_t style, const char* text);
uint8_t MMIYesNo(const char* text, int32_t context, int32_t zero);
void MMIMsg(const char* text, int32_t context, int32_t zero);
uint8_t MMIGetText(const char* prompt, char* buffer);
uint8_t MMIFname2Read(char* path);
uint8_t MMIFname2ReadMul(char** paths, uint8_t maxcount, const char* title);
uint8_t MMIFname2Write(char* path, const char* extension);
int32_t MMIReadLocalFile(const char* path, void* buffer, int32_t size);
int32_t MMIWriteLocalFile(const char* path, const void* buffer, int32_t size);
void MMITxt2Clipboard(const char* text);
int32_t MMIClipboard2Txt(char* buffer, int32_t size);
void MMISetCursor(int32_t cursor);
uint8_t MMIAsk4Color(uint32_t initial, uint32_t* chosen);
void MMIProcessWinMsgs();
/// Puts the path at the top of the main window's recent files.
void MMIAddOneRecentMenu(const char* path);

/// Fills the engine's slots with the callbacks above.
void RegisterHostCallbacks();

#endif
