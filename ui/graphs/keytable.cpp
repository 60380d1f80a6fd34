/*
 * Translates toolkit keys in three ways: into virtual-key codes, into key-down codes for
 * navigation and editing keys, and into typed characters. The functions hold no state, and keydown
 * and keypress both take their modifier bits from shiftbits. An empty result or a 0 tells the
 * caller that the key has no code in that scheme.
 */
#include "ui/graphs/keytable.h"

namespace keytable {

namespace {

constexpr uint8_t shift = 2, alt = 4, control = 8;
constexpr uint8_t insertkey = 45;

} // namespace

uint8_t shiftbits(Qt::KeyboardModifiers modifiers)
{
  uint8_t bits = 0;
  if (modifiers & Qt::ShiftModifier)
    bits |= shift;
  if (modifiers & Qt::AltModifier)
    bits |= alt;
  if (modifiers & Qt::ControlModifier)
    bits |= control;
  return bits;
}

uint8_t virtualkey(int key)
{
  // The toolkit's codes for these keys equal their ASCII codes, so A gives 65.
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
    return static_cast<uint8_t>(key);
  // The toolkit numbers the function keys in sequence, so F5 gives 116 and F24 gives 135.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<uint8_t>(112 + (key - Qt::Key_F1));
  switch (key) {
  case Qt::Key_Backspace: return 8;
  case Qt::Key_Tab: return 9;
  case Qt::Key_Return:
  case Qt::Key_Enter: return 13;
  case Qt::Key_Escape: return 27;
  case Qt::Key_Space: return 32;
  case Qt::Key_PageUp: return 33;
  case Qt::Key_PageDown: return 34;
  case Qt::Key_End: return 35;
  case Qt::Key_Home: return 36;
  case Qt::Key_Left: return 37;
  case Qt::Key_Up: return 38;
  case Qt::Key_Right: return 39;
  case Qt::Key_Down: return 40;
  case Qt::Key_Insert: return insertkey;
  case Qt::Key_Delete: return 46;
  default: return 0;
  }
}

std::optional<enginekey> keydown(int key, Qt::KeyboardModifiers modifiers)
{
  const uint8_t bits = shiftbits(modifiers);
  const bool shifted = (modifiers & Qt::ShiftModifier) != 0;
  const bool controlled = (modifiers & Qt::ControlModifier) != 0;
  switch (key) {
  case Qt::Key_PageUp: return enginekey{11, bits};
  case Qt::Key_PageDown: return enginekey{12, bits};
  case Qt::Key_End: return enginekey{4, bits};
  case Qt::Key_Home: return enginekey{1, bits};
  case Qt::Key_Left: return enginekey{28, bits};
  case Qt::Key_Up: return enginekey{30, bits};
  case Qt::Key_Right: return enginekey{29, bits};
  case Qt::Key_Down: return enginekey{31, bits};
  case Qt::Key_Tab: return enginekey{9, bits};
  case Qt::Key_Insert:
    // Shift is tested first, so Shift+Ctrl+Insert gives Ctrl+V. The result carries the Ctrl bit
    // alone, whatever else is held, because it stands for another key combination.
    if (shifted)
      return enginekey{'V', control};
    if (controlled)
      return enginekey{'C', control};
    return enginekey{insertkey, bits};
  case Qt::Key_Delete:
    if (shifted)
      return enginekey{'X', control};
    return enginekey{127, bits};
  default: return std::nullopt;
  }
}

std::optional<enginekey> keypress(int key, const QString& text, Qt::KeyboardModifiers modifiers)
{
  const uint8_t bits = shiftbits(modifiers);
  if (modifiers & Qt::ControlModifier) {
    // The toolkit may give Ctrl+letter as its control character or as the
    // letter itself: either way the engine gets the capital letter.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
      return enginekey{static_cast<uint8_t>(key), bits};
    // Covers keys other than letters: Ctrl+[ may arrive as 27, and 27 + 64 = 91 is [ again.
    if (text.size() == 1 && text[0].unicode() < 32)
      return enginekey{static_cast<uint8_t>(text[0].unicode() + 64), bits};
  }
  // The code is one byte, so empty text, several characters and anything beyond Latin-1 give none.
  if (text.size() != 1 || text[0].unicode() > 0xFF)
    return std::nullopt;
  return enginekey{static_cast<uint8_t>(text[0].unicode()), bits};
}

} // namespace keytable
