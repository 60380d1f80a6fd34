#ifndef KV_UI_GRAPHS_KEYTABLE_H
#define KV_UI_GRAPHS_KEYTABLE_H

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

/// The one translation of the toolkit's keys into the engine's key codes
/// and modifier bits, for the graph windows, the task window and the
/// dialog-window bridge alike.
namespace keytable {

/// The modifier bits the engine reads: 2 Shift, 4 Alt, 8 Ctrl.
uint8_t shiftbits(Qt::KeyboardModifiers modifiers);

/// A key's virtual-key code, as the engine's command keys know it: letters
/// and digits their capital ASCII code, the named keys their own; 0 for a
/// key without one.
uint8_t virtualkey(int key);

struct enginekey {
  uint8_t code = 0;
  uint8_t shift = 0;
};

/// A navigation or editing key for the engine's key-down event: Page Up
/// 11, Page Down 12, End 4, Home 1, Left 28, Up 30, Right 29, Down 31, Tab
/// 9; Shift+Insert, Ctrl+Insert and Shift+Delete become Ctrl+V, Ctrl+C and
/// Ctrl+X, Delete otherwise 127, Insert otherwise its virtual-key code.
/// None for other keys.
std::optional<enginekey> keydown(int key, Qt::KeyboardModifiers modifiers);

/// A typed character for the engine's key event, with the modifier bits;
/// with Ctrl a control character becomes its letter again (64 added).
/// None when the key types nothing.
std::optional<enginekey> keypress(int key, const QString& text, Qt::KeyboardModifiers modifiers);

} // namespace keytable

#endif
