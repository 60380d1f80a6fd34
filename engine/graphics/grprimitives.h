#ifndef KV_ENGINE_GRAPHICS_GRPRIMITIVES_H
#define KV_ENGINE_GRAPHICS_GRPRIMITIVES_H

#include <cstdint>
#include <string>
#include <vector>

/// The drawing primitives of the chart windows, on the surface of the
/// graphics context (grcontext.h): the pen and brush selections, lines,
/// rectangles, circles and text, and the small helpers the charts share.
/// Colours are COLORREF words 0x00BBGGRR.
///
/// Every primitive does nothing without a surface, and clips to the window
/// being drawn (`grwindowextent`): a rectangle is cut to the window's
/// pixels, a line to the window's edges, and a circle or a text that lies
/// wholly outside (a text whose start does) is left out. Coordinates
/// computed in floating point reach them through `pixel`, which saturates.
///
/// Thread: the window thread.

/// Brush style codes of `usebrush`.
enum brushstyle : int32_t {
  brushsolid = 0,
  brushhollow = 1,       ///< rectangles are outlined only
  brushhorizontal = 2,
  brushvertical = 3,
  brushfdiagonal = 4,    ///< hatch going down from left to right
  brushbdiagonal = 5,    ///< hatch going up from left to right
  brushcross = 6,
  brushdiagcross = 7,    ///< 8 to 14 are crosses too
  brushkeep = 15,        ///< from here on no brush is made: the one before stays
};

/// The size of graph window `window` as the chart drawing lays it out:
/// 0 the main chart 800 x `grmainheight` (400 unless its stations need
/// more, grcontext.h), 1 and 2 at the size the planner gave them (400 x 600
/// at first, `sidewindowsize`), 3 400 x 300; a window the engine
/// does not draw is taken as 32767 x 32767.
void grwindowextent(int32_t window, int32_t& width, int32_t& height);

/// A coordinate computed in floating point as a pixel: truncated toward
/// zero, saturated to +-2^20 (far outside any window), 0 for NaN.
int32_t pixel(double value);

/// Selects a solid pen of one pixel in `colour` (its low 24 bits), which is
/// also the text colour, unless the surface's pen already has that colour.
void usepen(uint32_t colour);
/// Records the brush asked for and selects it (codes of `brushstyle`);
/// from `brushkeep` on the brush selected before stays in use.
void usebrush(uint32_t colour, int32_t style);

/// A line from (x1, y1) to (x2, y2) with the current pen; the end point is
/// not painted.
void drawline(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
/// A rectangle outlined with the pen and filled with the brush, covering
/// left..right-1 by top..bottom-1. A brush code of 15 to 17 becomes 0
/// first (the brush itself stays).
void drawrect(int32_t left, int32_t top, int32_t right, int32_t bottom);
/// A circle of radius r around (x, y) with the pen and brush.
void drawcircle(int32_t x, int32_t y, int32_t r);
/// Text in the pen colour, its top left corner at (x, y), on a transparent
/// background.
void drawtext(int32_t x, int32_t y, const char* text);
/// The text written twice, the second time one pixel to the right.
void drawboldtext(int32_t x, int32_t y, const char* text);

/// The width in pixels of `text` written bold on the current surface (its
/// font); 0 without a surface that measures.
int32_t boldtextwidth(const std::string& text);
/// `text` broken into lines of at most `room` pixels written bold: each
/// line ends after a whole word, and only a word wider than the room
/// itself is broken inside. One line when it fits, or when the surface
/// does not measure.
std::vector<std::string> wrappedtext(const std::string& text, int32_t room);
/// `text` on one line of at most `room` pixels written bold: whole when it
/// fits, else cut after its last whole word that fits with "..." (inside
/// the first word when not even that fits).
std::string fittedtext(const std::string& text, int32_t room);

/// A chart text formatted by the printf rules, cut at 255 bytes.
class charttext {
public:
  explicit charttext(const char* format, ...) __attribute__((format(printf, 2, 3)));
  operator const char*() const { return text_; }

private:
  char text_[256];
};

/// The bevel of a chart button on the rectangle: dark left and bottom
/// edges (0x808080), light top and right edges (0xE0E0E0); nothing when it
/// is less than 4 pixels high.
void bevelframe(int32_t left, int32_t top, int32_t right, int32_t bottom);
/// Text with a halo: orange halo and black text with `flag`, else a dark
/// grey halo and white text; the text sits at (x, y-3), bold.
void outlinedtext(int32_t x, int32_t y, const char* text, bool flag);

#endif
