#ifndef KV_UI_DIALOGS_MAGNIFY_H
#define KV_UI_DIALOGS_MAGNIFY_H

#include <QImage>
#include <QPoint>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

/// The magnifier: a borderless 128 x 128 window on top holding one image
/// (`Image1`), into which the graph windows copy the square around the
/// mouse, twice enlarged, with a black cross through its centre.
///
/// Thread: window thread.
class TMagnifyForm : public QWidget {
  Q_OBJECT
public:
  /// The side of the window and of its image.
  static constexpr int side = 128;
  /// The square copied reaches this far from the point.
  static constexpr int radius = 32;

  explicit TMagnifyForm(QWidget* parent = nullptr);
  ~TMagnifyForm() override;

  /// The image cleared to white, then the square of `radius` around
  /// `point` of `source` copied into it at twice its size (what lies
  /// outside `source` stays white), and the cross drawn at 64.
  void magnify(const QImage& source, QPoint point);
  const QImage& image() const { return image_; }

private:
  QImage image_;
  QLabel* view_;
};

/// The magnifier of the run; null while there is none.
extern TMagnifyForm* MagnifyForm;

#endif
