// The drawing primitives on the lent surface, clipped to the window.
#include "engine/graphics/grprimitives.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/api/grcontext.h"

namespace {

// 2 to the power 20, far inside the range of int32_t, so that adding a few offsets to a limited
// value cannot overflow.
constexpr double pixellimit = 1048576.0;

// The surface when it has the entry `member`, else null.
template <typename Entry>
tavu_dc* surfacewith(Entry tavu_dc_ops::*member)
{
  // The pointer is loaded once into a local, so the surface tested is the one returned even if
  // grdc changes meanwhile.
  tavu_dc* dc = grdc.load(std::memory_order_relaxed);
  return dc != nullptr && dc->ops != nullptr && dc->ops->*member != nullptr ? dc : nullptr;
}

// Cuts the segment to the closed box [0, width] x [0, height] (Liang and
// Barsky); false when nothing of it is left. A segment inside keeps its
// exact end points.
bool clipsegment(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int32_t width, int32_t height)
{
  const auto inside = [&](int32_t x, int32_t y) { return x >= 0 && x <= width && y >= 0 && y <= height; };
  if (inside(x1, y1) && inside(x2, y2))
    return true;
  // The differences are taken in double because those of two distant int32_t values could
  // overflow.
  const double dx = static_cast<double>(x2) - x1;
  const double dy = static_cast<double>(y2) - y1;
  // The part kept runs from `enter` to `leave`, as fractions of the segment. For (-10, 5) to (30,
  // 5) in a box 20 wide, dx is 40: the left edge gives enter = 10 / 40 = 0.25, the right edge
  // leave = 30 / 40 = 0.75, and the ends become x = 0 and x = 20.
  double enter = 0.0, leave = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {static_cast<double>(x1), width - static_cast<double>(x1), static_cast<double>(y1),
                       height - static_cast<double>(y1)};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge: it is either wholly outside it or not limited by it,
    // and dividing by zero is avoided.
    if (p[i] == 0.0) {
      if (q[i] < 0.0)
        return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0)
      enter = std::max(enter, r);
    else
      leave = std::min(leave, r);
  }
  if (enter > leave)
    return false;
  // The start is copied first, because x1 and y1 are overwritten before the second end is worked
  // out from them.
  const double ox = x1, oy = y1;
  x1 = static_cast<int32_t>(std::lround(ox + enter * dx));
  y1 = static_cast<int32_t>(std::lround(oy + enter * dy));
  x2 = static_cast<int32_t>(std::lround(ox + leave * dx));
  y2 = static_cast<int32_t>(std::lround(oy + leave * dy));
  return true;
}

// Whether the box, taken either way round, covers any pixel of the window.
bool meetswindow(int64_t left, int64_t top, int64_t right, int64_t bottom, int32_t width, int32_t height)
{
  // Strict comparisons leave out a box that only touches an edge: one from -10 to 0 covers no
  // pixel. The 64-bit parameters take the circle's box without narrowing.
  return std::max(left, right) > 0 && std::min(left, right) < width && std::max(top, bottom) > 0 &&
         std::min(top, bottom) < height;
}

// Only the starting point is tested: text that begins outside is dropped whole, and text that
// begins inside is passed on at full length. The caller has already checked the surface and the
// text.
void writetext(tavu_dc* dc, int32_t x, int32_t y, const char* text)
{
  int32_t width = 0, height = 0;
  grwindowextent(grwindow.load(std::memory_order_relaxed), width, height);
  if (x < 0 || x >= width || y < 0 || y >= height)
    return;
  dc->ops->text(dc, x, y, text, static_cast<int32_t>(std::strlen(text)));
}

} // namespace

void grwindowextent(int32_t window, int32_t& width, int32_t& height)
{
  switch (window) {
  case 0: width = mainchartwidth; height = grmainheight.load(std::memory_order_relaxed); break;
  case 1:
  case 2: sidewindowsize(window, width, height); break;
  case 3: width = 400; height = 300; break;
  // An unknown window gets an extent so large that clipping hardly limits it.
  default: width = 32767; height = 32767; break;
  }
}

// The cast cuts toward zero, so 189.7 gives 189 and -0.5 gives 0. NaN is caught first because
// std::clamp would let it through and casting it to an integer is undefined.
int32_t pixel(double value)
{
  if (std::isnan(value))
    return 0;
  return static_cast<int32_t>(std::clamp(value, -pixellimit, pixellimit));
}

void usepen(uint32_t colour)
{
  // A colour is its low 24 bits: a high byte must neither pass for the
  // no-pen mark nor make a second pen of one colour.
  colour &= 0xFFFFFFu;
  if (colour == grpencolor.load(std::memory_order_relaxed))
    return;
  tavu_dc* dc = surfacewith(&tavu_dc_ops::pen);
  if (dc == nullptr)
    return;
  dc->ops->pen(dc, colour);
  // The colour is recorded only once the surface has been given it. Recording it without a surface
  // would make the next call with that colour return early and leave the old pen in use.
  grpencolor = colour;
}

void usebrush(uint32_t colour, int32_t style)
{
  colour &= 0xFFFFFFu;
  // Unlike the pen, the brush is recorded even when nothing is sent, and a repeated brush is sent
  // again. Styles outside the range from brushsolid up to, but not including, brushkeep are only
  // recorded.
  grbrushcolor = colour;
  grbrushstyle = style;
  if (style < brushsolid || style >= brushkeep)
    return;
  if (tavu_dc* dc = surfacewith(&tavu_dc_ops::brush))
    dc->ops->brush(dc, colour, style);
}

void drawline(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  tavu_dc* dc = surfacewith(&tavu_dc_ops::line);
  if (dc == nullptr)
    return;
  int32_t width = 0, height = 0;
  grwindowextent(grwindow.load(std::memory_order_relaxed), width, height);
  if (clipsegment(x1, y1, x2, y2, width, height))
    dc->ops->line(dc, x1, y1, x2, y2);
}

void drawrect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  // This comes before the surface test, so the recorded style changes even when nothing is drawn;
  // no brush is sent here.
  if (grbrushstyle >= brushkeep && grbrushstyle <= 17)
    grbrushstyle = brushsolid;
  tavu_dc* dc = surfacewith(&tavu_dc_ops::rect);
  if (dc == nullptr)
    return;
  int32_t width = 0, height = 0;
  grwindowextent(grwindow.load(std::memory_order_relaxed), width, height);
  if (!meetswindow(left, top, right, bottom, width, height))
    return;
  // A rectangle crossing the window's edge is cut to it, so its border then runs along that edge:
  // from -20 to 50 becomes 0 to 50.
  dc->ops->rect(dc, std::clamp(left, 0, width), std::clamp(top, 0, height), std::clamp(right, 0, width),
                std::clamp(bottom, 0, height));
}

void drawcircle(int32_t x, int32_t y, int32_t r)
{
  tavu_dc* dc = surfacewith(&tavu_dc_ops::ellipse);
  if (dc == nullptr)
    return;
  int32_t width = 0, height = 0;
  grwindowextent(grwindow.load(std::memory_order_relaxed), width, height);
  // The box is worked out in 64 bits so that adding the radius cannot overflow. It is passed on
  // uncut, since clamping it as drawrect does would squash the circle.
  const int64_t left = int64_t{x} - r, top = int64_t{y} - r, right = int64_t{x} + r, bottom = int64_t{y} + r;
  if (!meetswindow(left, top, right, bottom, width, height))
    return;
  dc->ops->ellipse(dc, static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                   static_cast<int32_t>(bottom));
}

void drawtext(int32_t x, int32_t y, const char* text)
{
  if (tavu_dc* dc = surfacewith(&tavu_dc_ops::text); dc != nullptr && text != nullptr)
    writetext(dc, x, y, text);
}

// Bold is the same text drawn twice, one pixel apart, which is the extra pixel that boldtextwidth
// adds.
void drawboldtext(int32_t x, int32_t y, const char* text)
{
  drawtext(x, y, text);
  drawtext(x + 1, y, text);
}

int32_t boldtextwidth(const std::string& text)
{
  tavu_dc* dc = surfacewith(&tavu_dc_ops::textwidth);
  // Without a surface that measures text each width is 0, so wrappedtext and fittedtext leave the
  // text whole for a room of 0 or more.
  if (dc == nullptr || text.empty())
    return 0;
  return dc->ops->textwidth(dc, text.data(), static_cast<int32_t>(text.size())) + 1;
}

namespace {

// The longest start of `text` (at least one character) that fits `room`
// with `tail` after it.
size_t fittingstart(const std::string& text, const std::string& tail, int32_t room)
{
  // Stopping at one character lets wrappedtext move on through a text even when the room is
  // narrower than a single character.
  size_t n = text.size();
  while (n > 1 && boldtextwidth(text.substr(0, n) + tail) > room)
    --n;
  return n;
}

} // namespace

std::vector<std::string> wrappedtext(const std::string& text, int32_t room)
{
  std::vector<std::string> lines;
  std::string rest = text;
  while (boldtextwidth(rest) > room) {
    // The last blank before which the line fits.
    size_t cut = std::string::npos;
    // With room for seven equally wide characters, "red blue green" has blanks at 3 and 8: "red"
    // fits, "red blue" does not, so the cut is 3 and "blue green" is left for the next pass.
    for (size_t blank = rest.find(' '); blank != std::string::npos && blank > 0; blank = rest.find(' ', blank + 1)) {
      if (boldtextwidth(rest.substr(0, blank)) > room)
        break;
      cut = blank;
    }
    if (cut == std::string::npos) {
      const size_t n = fittingstart(rest, "", room);
      lines.push_back(rest.substr(0, n));
      rest.erase(0, n);
    } else {
      lines.push_back(rest.substr(0, cut));
      rest.erase(0, cut + 1);
    }
    // Further blanks go too: one left at the front would stop the search for a blank at once and
    // force a cut inside a word.
    while (!rest.empty() && rest.front() == ' ')
      rest.erase(0, 1);
  }
  // An empty text still gives one empty line, while blanks at the end of a wrapped text add none.
  if (!rest.empty() || lines.empty())
    lines.push_back(rest);
  return lines;
}

std::string fittedtext(const std::string& text, int32_t room)
{
  if (boldtextwidth(text) <= room)
    return text;
  const std::string tail = "...";
  size_t cut = std::string::npos;
  for (size_t blank = text.find(' '); blank != std::string::npos && blank > 0; blank = text.find(' ', blank + 1)) {
    if (boldtextwidth(text.substr(0, blank) + tail) > room)
      break;
    cut = blank;
  }
  // No whole word fits with the dots, so the first word is cut. At least one character stays, so
  // the result can be wider than a very small room.
  if (cut == std::string::npos)
    cut = fittingstart(text, tail, room);
  return text.substr(0, cut) + tail;
}

charttext::charttext(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  // A result longer than the buffer is cut to its size and still ends with a null.
  std::vsnprintf(text_, sizeof text_, format, args);
  va_end(args);
}

void bevelframe(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  // At a height of 4 the upper and lower lines fall on neighbouring rows, top + 1 and top + 2; at
  // 3 they would share one.
  if (bottom - top < 4)
    return;
  usepen(0x808080);
  drawline(left + 1, top + 1, left + 1, bottom - 1);
  drawline(left + 1, bottom - 2, right - 2, bottom - 2);
  usepen(0xE0E0E0);
  drawline(left + 1, top + 1, right - 2, top + 1);
  drawline(right - 2, top + 1, right - 2, bottom - 2);
}

void outlinedtext(int32_t x, int32_t y, const char* text, bool flag)
{
  // The outline goes first, around the place of the face, because the two overlap and the face
  // must stay on top. The face is drawn at x and x + 1, three pixels above y.
  usepen(flag ? 0x00AFDF : 0x404040);
  drawtext(x - 1, y - 3, text);
  drawtext(x + 2, y - 3, text);
  drawtext(x, y - 2, text);
  drawtext(x, y - 4, text);
  drawtext(x + 1, y - 2, text);
  drawtext(x + 1, y - 4, text);
  usepen(flag ? 0x000000 : 0xFFFFFF);
  drawtext(x, y - 3, text);
  drawtext(x + 1, y - 3, text);
}
