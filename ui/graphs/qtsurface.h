#ifndef KV_UI_GRAPHS_QTSURFACE_H
#define KV_UI_GRAPHS_QTSURFACE_H

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QRect>

#include <cstdint>
#include <utility>

#include "engine/api/tavumgga.h"
#include "ui/graphs/textstamps.h"

class QImage;

/// The engine's drawing surface (`tavu_dc`) on an image: a graph window's
/// back bitmap. It keeps the pen and brush the engine selects and draws by
/// the engine's pixel rules: a line leaves out its end pixel (a cosmetic
/// pen with flat caps), a rectangle covers left..right-1 by top..bottom-1
/// whichever way round it is given, hatches are 8-pixel patterns with
/// transparent gaps, and text is Latin-1 in a fixed pixel-size font with
/// its cells' top left corner at the point, on a transparent background.
///
/// Lines, rectangles and fills set pixels directly; texts are rendered once
/// by a painter and set from what they covered after that; an ellipse and a
/// turned text paint with a painter of their own, so no painter outlives the
/// image or a change of it. Without an image every call does nothing.
///
/// Thread: the window thread.
class qtsurface {
public:
  explicit qtsurface(QImage* image = nullptr);
  qtsurface(const qtsurface&) = delete;
  qtsurface& operator=(const qtsurface&) = delete;

  /// The image drawn on from now on; null for none.
  void setimage(QImage* image) { image_ = image; }
  QImage* image() const { return image_; }
  /// What the engine is lent (`pushgrenv`).
  tavu_dc* dc() { return &handle_; }
  /// The font of the chart texts: DejaVu Sans at 11 pixels, without
  /// antialiasing, so that a text is its colour and nothing else.
  static QFont chartfont();

  /// The pen (and text) colour and the brush the engine selected last,
  /// with its code.
  QColor pencolour() const { return pen_; }
  QBrush brushstyle() const { return brush_; }
  int32_t brushcode() const { return code_; }
  /// Puts back a pen colour and a brush kept before.
  void restore(const QColor& pen, const QBrush& brush, int32_t code);
  /// Whether anything was drawn since the last call, which forgets it;
  /// `touch` records a change made to the image by other hands.
  bool takedrawn() { return std::exchange(drawn_, false); }
  void touch() { drawn_ = true; }
  /// The clip rectangle of every drawing from now on (pixels left..right
  /// by top..bottom); a null rectangle clips nothing.
  void setclip(const QRect& clip) { clip_ = clip; }
  QRect clip() const { return clip_; }
  /// The font's style: bit 0 bold, 1 italic, 2 underline, 3 strike-out.
  void setfontstyle(int32_t bits);
  /// Writes `text` at (x, y) turned by `angle` degrees counter-clockwise,
  /// its baseline at y, in the pen colour on a transparent background.
  void textatangle(int angle, int x, int y, const QString& text);

private:
  struct handle : tavu_dc {
    qtsurface* owner;
  };
  static qtsurface& of(tavu_dc* dc) { return *static_cast<handle*>(dc)->owner; }
  static void pen(tavu_dc* dc, uint32_t colorref);
  static void brush(tavu_dc* dc, uint32_t colorref, int32_t code);
  static void line(tavu_dc* dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  static void rect(tavu_dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
  static void ellipse(tavu_dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
  static void text(tavu_dc* dc, int32_t x, int32_t y, const char* latin1, int32_t len);
  static int32_t textwidth(tavu_dc* dc, const char* latin1, int32_t len);
  static const tavu_dc_ops ops_;
  // Fills the pixels of `area` (within the clip) by the brush `code`.
  void fill(const QRect& area, const QColor& colour, int32_t code);
  // The pixels a drawing may change: the image's within the clip.
  QRect drawable() const;
  // Whether the image's pixels are 32-bit words, set directly.
  bool direct() const;
  // Sets one pixel inside the image.
  void plot(int x, int y, const QColor& colour);

  handle handle_;
  QImage* image_;
  QColor pen_{Qt::black};
  QBrush brush_{Qt::white};
  int32_t code_ = 0;
  QFont font_;
  textstamps stamps_;
  QRect clip_;
  bool drawn_ = false;
};

#endif
