#ifndef KV_ENGINE_GRAPHICS_VARIANTSELECTOR_H
#define KV_ENGINE_GRAPHICS_VARIANTSELECTOR_H

#include <cstdint>

/// The variant selector in the title bar of the main chart and of the
/// station details: a previous-variant button with a minus sign, a white
/// box naming the variant shown, a next-variant button with a plus sign,
/// all at fixed offsets from the window's right edge; and the stepping of
/// the shown variant that its buttons do.
///
/// Thread: the window thread.

/// The shown variant after the previous-variant button, among `count`
/// variants (-1 all models): one less, from all models the last variant;
/// with `custom` (variant 0 is "Custom models", which the buttons skip)
/// variant 0 becomes all models. A shown value that names no variant
/// counts as all models.
int32_t previousvariant(int32_t shown, int32_t count, bool custom);
/// The same for the next-variant button: one more, after the last variant
/// all models; with `custom` variant 0 becomes variant 1, and all models
/// when there is no variant 1.
int32_t nextvariant(int32_t shown, int32_t count, bool custom);

/// Which button of the selector of a window `width` pixels wide holds the
/// point: -1 previous, 1 next, 0 none. The buttons take the band y = 3 to
/// 17 and the 15 pixels strictly inside their 16-pixel squares.
int32_t variantbuttonat(int32_t width, int32_t x, int32_t y);

/// Draws the selector of a window `width` pixels wide, the buttons and
/// the box outlined in `outline`, `label` (null none) bold left of them,
/// the box naming `variant` (-1 "All models (average)", bold; else its
/// name, bold, and its percentage).
void drawvariantselector(int32_t width, uint32_t outline, const char* label, int32_t variant);

/// Draws one button pressed (dark face, light outline), with its sign.
/// @param which -1 previous, 1 next
void drawpressedbutton(int32_t width, int32_t which);

#endif
