#ifndef KV_UI_COLORREF_H
#define KV_UI_COLORREF_H

#include <QColor>

#include <cstdint>

/// The engine's colours are COLORREF words: red in the low byte, then green
/// and blue (0x00BBGGRR); a high byte, where the engine uses one, is not a
/// colour and is ignored here.
QColor colorrefcolour(uint32_t colorref);
/// The COLORREF word of a colour (high byte 0).
uint32_t colourcolorref(const QColor& colour);

#endif
