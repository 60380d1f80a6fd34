// The one key table: the toolkit's keys as the engine's codes and bits.
#include "ui/graphs/keytable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bits are Shift 2, Alt 4 and Ctrl 8 and they add up, so all three give 14. The clipboard
// combinations of Insert and Delete are the exception: they go out as Ctrl with V, C or X, and the
// Shift bit is dropped.
TEST(KeyTable, NavigationAndEditingKeysGoDownWithTheirCodesAndBits)
{
  const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier,
                              ctrl = Qt::ControlModifier;
  const struct {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    int code, bits;
  } cases[] = {
      {"Page Up", Qt::Key_PageUp, none, 11, 0},
      {"Page Down", Qt::Key_PageDown, none, 12, 0},
      {"End", Qt::Key_End, none, 4, 0},
      {"Home", Qt::Key_Home, none, 1, 0},
      {"Left", Qt::Key_Left, none, 28, 0},
      {"Up", Qt::Key_Up, none, 30, 0},
      {"Right", Qt::Key_Right, none, 29, 0},
      {"Down", Qt::Key_Down, none, 31, 0},
      {"Tab", Qt::Key_Tab, none, 9, 0},
      {"Shift+Right", Qt::Key_Right, shift, 29, 2},
      {"Alt+Down", Qt::Key_Down, alt, 31, 4},
      {"Ctrl+Home", Qt::Key_Home, ctrl, 1, 8},
      {"Ctrl+Alt+Shift+Up", Qt::Key_Up, ctrl | alt | shift, 30, 14},
      {"Shift+Insert pastes", Qt::Key_Insert, shift, 'V', 8},
      {"Ctrl+Insert copies", Qt::Key_Insert, ctrl, 'C', 8},
      {"Shift+Delete cuts", Qt::Key_Delete, shift, 'X', 8},
      {"Delete", Qt::Key_Delete, none, 127, 0},
      {"Ctrl+Delete", Qt::Key_Delete, ctrl, 127, 8},
      {"Insert", Qt::Key_Insert, none, 45, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto key = keytable::keydown(c.key, c.modifiers);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->code, c.code);
    EXPECT_EQ(key->shift, c.bits);
  }
  // Keys outside the table yield no value rather than a code of 0. Letters are among them: they
  // come through keypress, tested below.
  for (int other : {Qt::Key_A, Qt::Key_Escape, Qt::Key_Space, Qt::Key_F1, Qt::Key_Shift})
    EXPECT_FALSE(keytable::keydown(other, Qt::NoModifier).has_value()) << other;
}

// With Ctrl the code comes from the key and not from the text, so the control character 1 and a
// plain "q" both end up as capital letters with bit 8.
TEST(KeyTable, TypedCharactersCarryTheirBitsAndCtrlGivesTheLetterBack)
{
  const struct {
    const char* name;
    int key;
    std::string text;
    Qt::KeyboardModifiers modifiers;
    int code, bits; // code -1: nothing typed
  } cases[] = {
      {"a", Qt::Key_A, "a", Qt::NoModifier, 'a', 0},
      {"Shift+a", Qt::Key_A, "A", Qt::ShiftModifier, 'A', 2},
      {"Alt+a", Qt::Key_A, "a", Qt::AltModifier, 'a', 4},
      {"Alt+Shift+a", Qt::Key_A, "A", Qt::AltModifier | Qt::ShiftModifier, 'A', 6},
      {"Ctrl+a as a control character", Qt::Key_A, "\x01", Qt::ControlModifier, 'A', 8},
      {"Ctrl+q as its letter", Qt::Key_Q, "q", Qt::ControlModifier, 'Q', 8},
      {"Ctrl+[ as escape", Qt::Key_BracketLeft, "\x1b", Qt::ControlModifier, '[', 8},
      {"Latin-1 character", Qt::Key_Adiaeresis, "\xc3\xa4", Qt::NoModifier, 0xE4, 0},
      {"beyond Latin-1", Qt::Key_unknown, "\xc4\x8d", Qt::NoModifier, -1, 0},
      {"no text", Qt::Key_Shift, "", Qt::ShiftModifier, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The table's texts are UTF-8 and are decoded here: C3 A4 becomes one character with the
    // Latin-1 code E4, while C4 8D lies beyond Latin-1 and so counts as nothing typed.
    const auto key = keytable::keypress(c.key, QString::fromStdString(c.text), c.modifiers);
    if (c.code < 0) {
      EXPECT_FALSE(key.has_value());
      continue;
    }
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->code, c.code);
    EXPECT_EQ(key->shift, c.bits);
  }
}

// These numbers are a separate set from the codes above: Page Up is 33 here but 11 as a key-down
// code. The function keys run on without a gap, F12 being 112 + 11 = 123, and 0 means the key has
// no number.
TEST(KeyTable, VirtualKeysOfTheCommandKeys)
{
  EXPECT_EQ(keytable::virtualkey(Qt::Key_A), 'A');
  EXPECT_EQ(keytable::virtualkey(Qt::Key_7), '7');
  EXPECT_EQ(keytable::virtualkey(Qt::Key_F1), 112);
  EXPECT_EQ(keytable::virtualkey(Qt::Key_F12), 123);
  EXPECT_EQ(keytable::virtualkey(Qt::Key_Escape), 27);
  EXPECT_EQ(keytable::virtualkey(Qt::Key_PageUp), 33);
  EXPECT_EQ(keytable::virtualkey(Qt::Key_Delete), 46);
  EXPECT_EQ(keytable::virtualkey(Qt::Key_Shift), 0);
}

} // namespace
