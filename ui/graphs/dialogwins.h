#ifndef KV_UI_GRAPHS_DIALOGWINS_H
#define KV_UI_GRAPHS_DIALOGWINS_H

#include <QSize>

#include <cstdint>

#include "ui/dialogs/modalresult.h"

QT_BEGIN_NAMESPACE
class QEventLoop;
QT_END_NAMESPACE

class Tgraphwin;

/// The dialog windows of the engine's window objects (engine/api/dynwindow.h):
/// secondary graph windows that take the first free number, are shown
/// modally and forward their events to the object through the engine's
/// dynwin exports instead of the graph events.

// A dialog window ends with a modal result (mrNone while it is shown); the
// engine's close code c ends it with the result c + 1.

/// What a graph window holds as the dialog window of a window object; the
/// flag `active` is down for a graph window of the engine's charts.
struct dialogwin {
  bool active = false;
  /// The engine's window object, known only by its address.
  void* object = nullptr;
  intptr_t user = 0;
  /// FormCreate has been called: the window was shown.
  bool formed = false;
  /// The engine lets the user resize the window.
  bool canresize = false;
  /// The engine closed the window (its close code is the modal result - 1).
  bool closing = false;
  int modalresult = mrNone;
  /// The smallest client area the engine allows.
  QSize minclient;
  /// The modal loop while the window is shown.
  QEventLoop* loop = nullptr;
};

/// The host callbacks of the dialog-window slots, named after them.
/// Numbers other than 1 to 24, and numbers of no dialog window, are
/// ignored (answer 0). Each does its work on the window thread.
int32_t MMICreateDialogWindow(void* object, const char* title, int32_t width, int32_t height, int32_t mode,
                              intptr_t user);
int32_t MMIShowDialogWindow(int32_t window);
void MMICloseDialogWindow(int32_t window, int32_t code);
void MMIFreeDialogWindow(int32_t window);
void MMIRepaintDialogWindow(int32_t window);
void MMISetCanResizeDialogWindow(int32_t window, uint8_t flag);
void MMISetMinSizeDialogWindow(int32_t window, int32_t width, int32_t height);

/// Fills the engine's dialog-window slots with the callbacks above.
void RegisterDialogWindowCallbacks();

/// Ends the modal show of a dialog window with `result`.
void EndDialog(Tgraphwin& window, int result);
/// The user asks to close a dialog window (close box, Escape, Ctrl+Q): the
/// object hears of it, and the window closes with `result` when the object
/// lets it.
void UserClosesDialog(Tgraphwin& window, int result);
/// The size limits of a dialog window: fixed until it was shown and the
/// engine allows resizing, then no smaller than the engine's minimum.
void ApplyDialogSizing(Tgraphwin& window);

#endif
