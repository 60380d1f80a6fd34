#ifndef KV_ENGINE_API_DYNWINDOW_H
#define KV_ENGINE_API_DYNWINDOW_H

#include <cstdint>

#include "engine/api/tavumgga.h"

/// A window object: an engine-side dialog of the engine's own drawing. It
/// asks the host for a window through the dialog-window callbacks (from
/// CreateDialogWindowfunc, which hands the host this object's address, to
/// FreeDialogWindowfunc), and the host forwards that window's events back to
/// it through the dynwin exports, which call the operation of the same name.
///
/// An object is live from its construction to its destruction: the exports
/// serve only live objects and answer 0 for any other address. Copies would
/// be other objects under the same registration, so there are none.
///
/// Coordinates are client pixels of the window; modifier bits and key codes
/// are those of the graph events (2 shift, 4 alternate, 8 control).
///
/// Thread: the host calls the exports on its window thread; an object is
/// destroyed on that thread too, never while one of its operations runs.
class dynwindow {
public:
  dynwindow() { registerdynwin(this); }
  virtual ~dynwindow() { unregisterdynwin(this); }
  dynwindow(const dynwindow&) = delete;
  dynwindow& operator=(const dynwindow&) = delete;

  /// The client size of the window, stored by dynwinResize before it calls
  /// `Resize`.
  int32_t clientwidth = 0;
  int32_t clientheight = 0;

  /// The client area became width x height; `flag` 1 while the user still
  /// drags its frame.
  virtual void Resize(int32_t width, int32_t height, uint8_t flag) = 0;
  /// Whether the window may close when the user asks for it.
  virtual bool CanAutoClose() = 0;
  /// The window is about to be shown for the first time.
  virtual void FormCreate() = 0;
  /// Idle time; true while the object wants more of it.
  virtual bool SpendTime() = 0;
  /// The user asked to close the window (close box or Escape).
  virtual void CloseBoxHit() = 0;
  virtual void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) = 0;
  /// The hint for the point, or null; the text stays the object's.
  virtual const char* MouseHint(int32_t x, int32_t y) = 0;
  virtual void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) = 0;
  virtual void MouseUp(int32_t x, int32_t y, int32_t button, uint8_t modifiers) = 0;
  /// Whether a drag may start at the point.
  virtual bool MouseOk4Drag(int32_t x, int32_t y, uint8_t modifiers) = 0;
  virtual void MouseDrag(int32_t startx, int32_t starty, int32_t x, int32_t y) = 0;
  virtual void MouseDrop(int32_t startx, int32_t starty, int32_t endx, int32_t endy) = 0;
  virtual void MouseWheel(int32_t x, int32_t y, int32_t delta) = 0;
};

#endif
