// The engine's drawing surface on a graph window's image.
#include "ui/graphs/qtsurface.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>
#include <cstdlib>

#include "ui/colorref.h"

namespace {

// A painter on the image with the chart's settings: no antialiasing and a
// transparent background, so that hatches and text leave what lies
// between their strokes.
class chartpainter : public QPainter {
public:
  chartpainter(QImage* image, const QRect& clip) : QPainter(image)
  {
    setRenderHint(QPainter::Antialiasing, false);
    setBackgroundMode(Qt::TransparentMode);
    if (!clip.isNull())
      setClipRect(clip);
  }
};

QPen chartpen(const QColor& colour)
{
  QPen pen(colour, 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setCosmetic(true);
  return pen;
}

// The pixels left..right-1 by top..bottom-1 of a box given either way
// round.
QRect pixelbox(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  if (left > right)
    std::swap(left, right);
  if (top > bottom)
    std::swap(top, bottom);
  return QRect(left, top, right - left, bottom - top);
}

// `over` laid on `under` with the given opacity (0 to 255).
QColor blended(const QColor& under, const QColor& over, int alpha)
{
  const auto mix = [alpha](int a, int b) { return (b * alpha + a * (255 - alpha) + 127) / 255; };
  return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}

Qt::BrushStyle hatchstyle(int32_t code)
{
  switch (code) {
  case 0: return Qt::SolidPattern;
  case 1: return Qt::NoBrush;
  case 2: return Qt::HorPattern;
  case 3: return Qt::VerPattern;
  case 4: return Qt::FDiagPattern;
  case 5: return Qt::BDiagPattern;
  case 7: return Qt::DiagCrossPattern;
  default: return Qt::CrossPattern;
  }
}

} // namespace

const tavu_dc_ops qtsurface::ops_ = {&qtsurface::pen,     &qtsurface::brush, &qtsurface::line,     &qtsurface::rect,
                                     &qtsurface::ellipse, &qtsurface::text,  &qtsurface::textwidth};

qtsurface::qtsurface(QImage* image) : image_(image), font_(chartfont())
{
  stamps_.usefont(font_);
  handle_.ops = &ops_;
  handle_.owner = this;
}

QFont qtsurface::chartfont()
{
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

void qtsurface::pen(tavu_dc* dc, uint32_t colorref) { of(dc).pen_ = colorrefcolour(colorref); }

void qtsurface::brush(tavu_dc* dc, uint32_t colorref, int32_t code)
{
  of(dc).brush_ = QBrush(colorrefcolour(colorref), hatchstyle(code));
  of(dc).code_ = code;
}

// Lines are stepped here rather than by a painter: a painter leaves out
// the pixel at the right or lower end whichever way the line goes, where
// the chart drawing leaves out the pixel of the end point.
void qtsurface::line(tavu_dc* dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  qtsurface& s = of(dc);
  if (s.image_ == nullptr)
    return;
  const int64_t dx = std::abs(int64_t{x2} - x1), dy = -std::abs(int64_t{y2} - y1);
  const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const QRect area = s.drawable();
  s.drawn_ = true;
  int64_t error = dx + dy;
  int32_t x = x1, y = y1;
  while (x != x2 || y != y2) {
    if (area.contains(x, y))
      s.plot(x, y, s.pen_);
    const int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

void qtsurface::rect(tavu_dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  qtsurface& s = of(dc);
  const QRect area = pixelbox(left, top, right, bottom);
  if (s.image_ == nullptr || area.isEmpty())
    return;
  // One or two pixels across are all outline.
  if (area.width() <= 2 || area.height() <= 2) {
    s.fill(area, s.pen_, 0);
    return;
  }
  s.fill(area.adjusted(1, 1, -1, -1), s.brush_.color(), s.code_);
  const int l = area.left(), t = area.top(), r = area.right(), b = area.bottom();
  s.fill(QRect(QPoint(l, t), QPoint(r, t)), s.pen_, 0);
  s.fill(QRect(QPoint(l, b), QPoint(r, b)), s.pen_, 0);
  s.fill(QRect(QPoint(l, t + 1), QPoint(l, b - 1)), s.pen_, 0);
  s.fill(QRect(QPoint(r, t + 1), QPoint(r, b - 1)), s.pen_, 0);
}

QRect qtsurface::drawable() const { return clip_.isNull() ? image_->rect() : clip_ & image_->rect(); }

// 32-bit pixels are stored directly: a call of the image per pixel costs
// the progress window a good part of its drawing time.
bool qtsurface::direct() const
{
  const QImage::Format format = image_->format();
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
}

void qtsurface::plot(int x, int y, const QColor& colour)
{
  if (direct())
    reinterpret_cast<QRgb*>(image_->scanLine(y))[x] = colour.rgb();
  else
    image_->setPixelColor(x, y, colour);
}

// Whether a brush of `code` paints pixel (x, y): solid, or the lines of an
// 8-pixel hatch anchored at the image's origin.
static bool brushpaints(int32_t code, int x, int y)
{
  switch (code) {
  case 0: return true;
  case 1: return false;
  case 2: return (y & 7) == 0;
  case 3: return (x & 7) == 0;
  case 4: return ((x - y) & 7) == 0;
  case 5: return ((x + y) & 7) == 7;
  case 7: return ((x - y) & 7) == 0 || ((x + y) & 7) == 7;
  default: return (x & 7) == 0 || (y & 7) == 0;
  }
}

// The pixels are set here rather than by a painter, which hands tall fills
// to a thread pool of its own.
void qtsurface::fill(const QRect& area, const QColor& colour, int32_t code)
{
  const QRect inside = area & drawable();
  if (inside.isEmpty() || code == 1)
    return;
  drawn_ = true;
  const bool whole = direct() && code == 0;
  const QRgb value = colour.rgb();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    if (whole) {
      auto* row = reinterpret_cast<QRgb*>(image_->scanLine(y));
      std::fill(row + inside.left(), row + inside.right() + 1, value);
      continue;
    }
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (brushpaints(code, x, y))
        plot(x, y, colour);
  }
}

void qtsurface::ellipse(tavu_dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  qtsurface& s = of(dc);
  const QRect area = pixelbox(left, top, right, bottom);
  if (s.image_ == nullptr || area.width() < 2 || area.height() < 2)
    return;
  chartpainter painter(s.image_, s.clip_);
  painter.setPen(chartpen(s.pen_));
  painter.setBrush(s.brush_);
  painter.drawEllipse(area.adjusted(0, 0, -1, -1));
  s.drawn_ = true;
}

void qtsurface::text(tavu_dc* dc, int32_t x, int32_t y, const char* latin1, int32_t len)
{
  qtsurface& s = of(dc);
  if (s.image_ == nullptr || latin1 == nullptr || len <= 0)
    return;
  const textstamps::stamp& stamp = s.stamps_.of(QString::fromLatin1(latin1, len));
  if (stamp.mask.isNull())
    return;
  const QPoint at = QPoint(x, y) + stamp.offset;
  const QRect area = s.drawable() & QRect(at, stamp.mask.size());
  const QRgb pen = s.pen_.rgb();
  for (int py = area.top(); py <= area.bottom(); ++py) {
    const auto* row = reinterpret_cast<const QRgb*>(stamp.mask.constScanLine(py - at.y()));
    auto* out = s.direct() ? reinterpret_cast<QRgb*>(s.image_->scanLine(py)) : nullptr;
    for (int px = area.left(); px <= area.right(); ++px) {
      const int alpha = qAlpha(row[px - at.x()]);
      if (alpha == 255 && out != nullptr)
        out[px] = pen;
      else if (alpha == 255)
        s.plot(px, py, s.pen_);
      else if (alpha != 0)
        s.plot(px, py, blended(s.image_->pixelColor(px, py), s.pen_, alpha));
    }
  }
  s.drawn_ = true;
}

int32_t qtsurface::textwidth(tavu_dc* dc, const char* latin1, int32_t len)
{
  if (latin1 == nullptr || len <= 0)
    return 0;
  return QFontMetrics(of(dc).font_).horizontalAdvance(QString::fromLatin1(latin1, len));
}

void qtsurface::restore(const QColor& pen, const QBrush& brush, int32_t code)
{
  pen_ = pen;
  brush_ = brush;
  code_ = code;
}

void qtsurface::setfontstyle(int32_t bits)
{
  font_.setBold((bits & 1) != 0);
  font_.setItalic((bits & 2) != 0);
  font_.setUnderline((bits & 4) != 0);
  font_.setStrikeOut((bits & 8) != 0);
  stamps_.usefont(font_);
}

void qtsurface::textatangle(int angle, int x, int y, const QString& text)
{
  if (image_ == nullptr || text.isEmpty())
    return;
  chartpainter painter(image_, clip_);
  painter.setFont(font_);
  painter.setPen(pen_);
  painter.translate(x, y);
  painter.rotate(-angle);
  painter.drawText(0, 0, text);
  drawn_ = true;
}
