#ifndef KV_UI_GRAPHS_TEXTSTAMPS_H
#define KV_UI_GRAPHS_TEXTSTAMPS_H

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QString>

/// The pixels a text covers in a font without antialiasing, rendered once
/// and kept: a chart writes the same titles at every frame, and rendering
/// a text with a painter costs far more than setting its pixels again.
///
/// Thread: the window thread.
class textstamps {
public:
  /// A text's covered pixels: a mask whose alpha says how much of the
  /// pixel the text covers, and where the mask's top left pixel lies from
  /// the top left corner of the text's first cell.
  struct stamp {
    QImage mask;
    QPoint offset;
  };

  /// The font of the texts from now on; the stamps of other fonts stay.
  void usefont(const QFont& font);
  /// The stamp of `text` in the font; a text that covers nothing has a
  /// null mask. The reference lasts until the next call.
  const stamp& of(const QString& text);

private:
  stamp render(const QString& text) const;

  // Texts of changing values would fill the store without end: it is
  // emptied when it holds this many.
  static constexpr qsizetype limit = 512;
  QFont font_;
  QString fontkey_;
  QHash<QString, stamp> stamps_;
};

#endif
