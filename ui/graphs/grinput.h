#ifndef KV_UI_GRAPHS_GRINPUT_H
#define KV_UI_GRAPHS_GRINPUT_H

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

QT_BEGIN_NAMESPACE
class QFrame;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
QT_END_NAMESPACE

class Tgraphwin;

/// What the user does on a graph window, passed to the engine's graph
/// events (graphevents.h) with the point in bitmap coordinates: clicks
/// (left: the engine's click, and a drag armed where the engine allows
/// one; right: the engine's popup items in the window's popup menu), drags
/// and their drop, the wheel in steps of 120, keys through the key table,
/// and the hints the engine gives for a point the mouse rests on.
///
/// A dialog window (dialogwins.h) passes the same events to its window
/// object; Escape, Ctrl+Q and its close box ask the object to close it.
///
/// While a run is in progress the window takes no clicks, which would reach
/// the engine while it searches: a window other than the control window
/// says "Mouse disabled" instead, and the control window's popup opens
/// without the engine's items. Keys and hints still reach the engine.
///
/// Timers: the hint timer (500 ms) counts the ticks of rest, shows a hint
/// after two of them and hides it after its number of lines + 4; the drag
/// timer (50 ms) delivers the drop once the left button is up. A left
/// press whose handling asks for mouse repetition makes the window the
/// repeat window (mouserepeat.h) until the button goes up or a drag ends.
///
/// Thread: window thread only.
class grinput : public QObject {
  Q_OBJECT
public:
  explicit grinput(Tgraphwin& window);

  void mousedown(QMouseEvent* event);
  void mouseup(QMouseEvent* event);
  void mousemove(QPoint point);
  void wheel(QWheelEvent* event);
  /// False when the key was not for the engine.
  bool key(QKeyEvent* event);

  /// One tick of the hint timer.
  void GrHintTimerTimer();
  /// One tick of the drag timer.
  void DragTimerTimer();

  bool dragging() const { return dragging_; }
  /// The last point the mouse was seen at, in bitmap coordinates.
  QPoint lastpoint() const { return last_; }
  QString shownhint() const { return hint_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The popup menu at the click point, with the engine's items for it
  // when `askengine`.
  void popup(QPoint point, QPoint global, bool askengine);
  void drop();
  void hidehint();
  void showhint(const QString& text, QPoint point);
  // The point under the screen cursor, in bitmap coordinates.
  QPoint cursorpoint() const;
  // The window object of a dialog window, whose events go to the engine's
  // dynwin exports instead of the graph events; null for a graph window.
  void* dialogobject() const;
  // The hint for the point, from the window object or the graph events.
  QString hintat(QPoint point) const;

  Tgraphwin& window_;
  QFrame* NoMousePanel;
  // The window's hint panel, watched for the mouse over it. Held here: the
  // panel goes before this while the window is being destroyed.
  QObject* hintpanel_;
  QTimer GrHintTimer, DragTimer;
  bool leftdown_ = false, inmousedown_ = false, armed_ = false, dragging_ = false;
  QPoint start_, last_{-1, -1}, clicked_;
  int rest_ = 0, shownticks_ = 0, lifetime_ = 0;
  QString hint_;
};

#endif
