#include "ui/graphs/windowplaces.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <array>
#include <vector>

#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/layoutini.h"

namespace {

// The frame of a window whose frame is not known yet: a title bar and
// borders as large as a desktop's usual ones, so that frames laid out on
// it stay apart under most window managers.
const QMargins usualframe(4, 32, 4, 4);

// Window n has come up once and keeps its place.
std::array<bool, secondarywindows + 1> settled{};

QMargins framemargins(const QWidget& window)
{
  const QRect frame = window.frameGeometry(), client = window.geometry();
  return QMargins(std::max(client.left() - frame.left(), usualframe.left()),
                  std::max(client.top() - frame.top(), usualframe.top()),
                  std::max(frame.right() - client.right(), usualframe.right()),
                  std::max(frame.bottom() - client.bottom(), usualframe.bottom()));
}

// The size of a window's frame: its client size and its frame's margins;
// none for no window.
QSize framesize(const Tgraphwin* window)
{
  if (window == nullptr)
    return QSize(0, 0);
  const QMargins m = framemargins(*window);
  return window->size() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

bool savedplace(int32_t n)
{
  return n == 0 ? SavedMainGrWin.saved() : SavedGrWins[static_cast<size_t>(n - 1)].saved();
}

// Puts the frame of `window` at `frame`'s top left with a client height of
// at most `height`, unless it has a place already.
void placeunsettled(Tgraphwin* window, QPoint frame, int height)
{
  if (window == nullptr || settled[static_cast<size_t>(window->number())] || savedplace(window->number()))
    return;
  PlaceOnScreens(*window, frame.x(), frame.y(), window->width(), std::max(height, 1));
}

// The height a window at frame top `top` may have down to the bottom of
// `area`, no more than its own.
int roombelow(const Tgraphwin* window, const QRect& area, int top)
{
  const QMargins m = framemargins(*window);
  return std::min(window->height(), area.bottom() + 1 - top - m.top() - m.bottom());
}

bool coversbuttons(const Tgraphwin& control, const Tgraphwin& other)
{
  return other.isVisible() && !other.isMinimized() && other.frameGeometry().intersects(control.buttonbararea());
}

// Raises the control window once `other` is mapped and exposed, then goes.
class raiseonexpose : public QObject {
public:
  raiseonexpose(Tgraphwin& control, QWindow& other) : QObject(&control), control_(&control)
  {
    other.installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      if (control_ != nullptr && control_->isVisible())
        control_->raise();
      deleteLater();
    }
    return false;
  }

private:
  QPointer<Tgraphwin> control_;
};

} // namespace

void PlaceUnsettledWindows()
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return;
  const QRect area = screen->availableGeometry();
  Tgraphwin* control = GraphWindow(ControlWinNo.load());
  std::vector<Tgraphwin*> others;
  for (Tgraphwin* window : GrWins)
    if (window != nullptr && window != control && !window->dialog.active && others.size() < 2)
      others.push_back(window);
  Tgraphwin* below = others.size() > 0 ? others[0] : nullptr;
  Tgraphwin* beside = others.size() > 1 ? others[1] : nullptr;

  const QSize main = framesize(MainGrWin), controlframe = framesize(control);
  const int column = std::max(controlframe.width(), framesize(beside).width());
  const bool rightcolumn = area.width() >= main.width() + column;
  placeunsettled(MainGrWin, area.topLeft(), MainGrWin != nullptr ? MainGrWin->height() : 0);
  if (control != nullptr) {
    const QPoint corner = rightcolumn ? QPoint(area.left() + main.width(), area.top())
                                      : QPoint(std::max(area.left(), area.right() + 1 - controlframe.width()),
                                               std::max(area.top(), area.bottom() + 1 - controlframe.height()));
    placeunsettled(control, corner, control->height());
  }
  if (below != nullptr) {
    const QPoint corner(area.left(), area.top() + main.height());
    placeunsettled(below, corner, roombelow(below, area, corner.y()));
  }
  if (beside != nullptr) {
    const QPoint corner = rightcolumn ? QPoint(area.left() + main.width(), area.top() + controlframe.height())
                                      : QPoint(area.left() + framesize(below).width(), area.top() + main.height());
    placeunsettled(beside, corner, roombelow(beside, area, corner.y()));
  }
}

void SettleShownWindows()
{
  for (int32_t n = 0; n <= secondarywindows; ++n)
    if (const Tgraphwin* window = GraphWindow(n); window != nullptr && window->isVisible())
      settled[static_cast<size_t>(n)] = true;
}

void KeepControlButtonsInFront()
{
  Tgraphwin* control = GraphWindow(ControlWinNo.load());
  if (control == nullptr || !control->isVisible())
    return;
  bool covered = false;
  for (int32_t n = 0; n <= secondarywindows; ++n) {
    Tgraphwin* other = GraphWindow(n);
    if (other == nullptr || other == control || !coversbuttons(*control, *other))
      continue;
    covered = true;
    // A window the window manager has not mapped yet comes up on top of
    // what is raised now.
    if (QWindow* handle = other->windowHandle(); handle != nullptr && !handle->isExposed())
      new raiseonexpose(*control, *handle);
  }
  if (!covered)
    return;
  control->raise();
  control->activateWindow();
}
