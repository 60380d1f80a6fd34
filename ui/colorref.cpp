/*
 * Repacks colours between COLORREF words and QColor: 0x00FF8000 is red 0, green 128, blue 255.
 */
#include "ui/colorref.h"

QColor colorrefcolour(uint32_t colorref)
{
  return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

uint32_t colourcolorref(const QColor& colour)
{
  return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
         static_cast<uint32_t>(colour.blue()) << 16;
}
