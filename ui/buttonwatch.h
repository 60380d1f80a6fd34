#ifndef KV_UI_BUTTONWATCH_H
#define KV_UI_BUTTONWATCH_H

#include <QObject>

/// Keeps the platform layer's left-button state (platform/buttonstate.h),
/// which the engine asks without a window of its own, up to date: an event
/// filter of the whole application that reads the buttons held in every
/// mouse event the window system delivers. While no watch lives, the
/// state is up.
///
/// Thread: the window thread; one watch per application object.
class LeftButtonWatch : public QObject {
  Q_OBJECT
public:
  /// Starts watching the application's events (there must be an
  /// application). The events of `passedover` are not read: the call pump
  /// receives events that other threads make, and only the pump orders
  /// their making before it reads them.
  explicit LeftButtonWatch(const QObject* passedover = nullptr);
  ~LeftButtonWatch() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  const QObject* passedover_;
};

#endif
