// Texts of the charts, rendered once and set pixel by pixel afterwards.
#include "ui/graphs/textstamps.h"

#include <QFontMetrics>
#include <QPainter>

void textstamps::usefont(const QFont& font)
{
  font_ = font;
  // The zero character closes the font's key, so that the key and the text appended to it cannot
  // run together into the entry of another font and text.
  fontkey_ = font.key() + QChar(0);
}

const textstamps::stamp& textstamps::of(const QString& text)
{
  const QString key = fontkey_ + text;
  auto found = stamps_.constFind(key);
  if (found != stamps_.constEnd())
    return *found;
  // The store is emptied before the insertion, so the entry whose reference is returned is not
  // swept away by its own call.
  if (stamps_.size() >= limit)
    stamps_.clear();
  return *stamps_.insert(key, render(text));
}

textstamps::stamp textstamps::render(const QString& text) const
{
  // Room of a line height around the advance holds glyphs that reach
  // beyond their cells.
  const QFontMetrics metrics(font_);
  const int pad = metrics.height();
  const QPoint corner(pad, pad);
  QImage canvas(metrics.horizontalAdvance(text) + 2 * pad, metrics.height() + 2 * pad,
                QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font_);
    painter.setPen(Qt::black);
    painter.drawText(corner + QPoint(0, metrics.ascent()), text);
  }
  QRect covered;
  for (int y = 0; y < canvas.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
    for (int x = 0; x < canvas.width(); ++x)
      if (qAlpha(row[x]) != 0)
        covered |= QRect(x, y, 1, 1);
  }
  if (covered.isEmpty())
    return {};
  // The mask is cut to the covered pixels and placed from the first cell's corner: with a pad of
  // 14, a mask starting at canvas pixel (13, 18) gets the offset (-1, 4).
  return {canvas.copy(covered), covered.topLeft() - corner};
}
