/*
 * Turns the mouse, wheel and key input of one graph window into calls to the engine: through the
 * dynwin exports for an active dialog window with an object, else through the graphevents table. A
 * left press may arm a drag; mousemove starts and reports it, and drop ends it. A release only
 * clears leftdown_, and the next move, press or DragTimer tick then makes the drop. GrHintTimer
 * counts how long the cursor rests and calls mousemove itself to bring up hints. While GARunning
 * is set, presses and hint requests do not reach the engine.
 */
#include "ui/graphs/grinput.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdlib>

#include "engine/api/tavumgga.h"
#include "ui/dialogs/magnify.h"
#include "ui/enginetext.h"
#include "ui/graphs/dialogwins.h"
#include "ui/graphs/graphevents.h"
#include "ui/graphs/grcallbacks.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/graphs/keytable.h"
#include "ui/graphs/mouserepeat.h"
#include "ui/mainform.h"
#include "ui/uiglobals.h"

namespace {

// The engine fills at most this many popup items, then a null.
constexpr int popupitems = 21;
// A drag starts once the mouse has moved this far with the button down.
constexpr int dragslack = 2;

QFrame* mousedisabledpanel(QWidget* parent)
{
  // The parent window owns the panel. Its size is settled here, before it is ever shown, because
  // mousedown reads the size to place it.
  auto* panel = new QFrame(parent);
  panel->setObjectName("NoMousePanel");
  panel->setFrameShape(QFrame::Box);
  panel->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(panel);
  for (const char* line : {"Mouse disabled", "Please stop the algorithm", "to interact with the graphic"})
    layout->addWidget(new QLabel(line, panel));
  panel->adjustSize();
  panel->hide();
  return panel;
}

} // namespace

// The window must already have its popup menu and hint panel, as both are used here. The number in
// GrOpt0 to GrOpt20 is the item's index in the engine's list and goes back to the engine with the
// point that popup stored.
grinput::grinput(Tgraphwin& window)
    : QObject(&window), window_(window), NoMousePanel(mousedisabledpanel(&window)), hintpanel_(window.GrHintPanel)
{
  GrHintTimer.setInterval(500);
  connect(&GrHintTimer, &QTimer::timeout, this, &grinput::GrHintTimerTimer);
  GrHintTimer.start();
  DragTimer.setInterval(50);
  connect(&DragTimer, &QTimer::timeout, this, &grinput::DragTimerTimer);
  for (int k = 0; k < popupitems; ++k)
    if (auto* item = window_.popup_->findChild<QAction*>(QString("GrOpt%1").arg(k)))
      connect(item, &QAction::triggered, this, [this, k] {
        graphevents().popupoptcall(clicked_.x(), clicked_.y(), window_.number(), k);
      });
  hintpanel_->installEventFilter(this);
}

// Null for an ordinary graph window; the handlers below choose between the two sets of calls by
// this answer.
void* grinput::dialogobject() const
{
  return window_.dialog.active ? window_.dialog.object : nullptr;
}

QPoint grinput::cursorpoint() const
{
  return window_.canvas()->mapFromGlobal(QCursor::pos());
}

void grinput::drop()
{
  EndMouseRepeat();
  DragTimer.stop();
  // Cleared before the engine is told, so that a press or timer tick arriving during that call
  // does not send the drop a second time.
  dragging_ = false;
  if (void* object = dialogobject())
    dynwinMouseDrop(object, start_.x(), start_.y(), last_.x(), last_.y());
  else
    graphevents().mousedrop(start_.x(), start_.y(), last_.x(), last_.y(), window_.number());
}

void grinput::mousedown(QMouseEvent* event)
{
  const QPoint point = event->position().toPoint();
  // A drag whose release has not been acted on is dropped first, while start_ and last_ still hold
  // its points.
  if (dragging_)
    drop();
  if (window_.notapplicable() || graphevents().dialogrunning())
    return;
  if (GARunning.load()) {
    // The control window's popup shows the other windows; the engine is
    // not asked for its items during the run.
    if (window_.iscontrolwindow() && event->button() == Qt::RightButton)
      popup(point, event->globalPosition().toPoint(), false);
    if (!window_.iscontrolwindow()) {
      // At the cursor, its right edge there unless that leaves the window.
      const QPoint at = window_.canvas()->mapTo(&window_, point);
      const QSize size = NoMousePanel->size();
      // With a panel 200 wide, a cursor at x = 300 gives left = 101, so the panel's last column is
      // 300. At x = 150 left would be -49, and the panel starts at 150 instead. The height works
      // the same way.
      const int left = at.x() - size.width() + 1, top = at.y() - size.height() + 1;
      NoMousePanel->move(left < 0 ? at.x() : left, top < 0 ? at.y() : top);
      NoMousePanel->show();
      NoMousePanel->raise();
    }
    return;
  }
  // If events are let in while the press is being handled, a release among them still clears
  // leftdown_ and armed_ in mouseup but is not reported to the engine.
  inmousedown_ = true;
  if (event->button() == Qt::LeftButton) {
    leftdown_ = true;
    last_ = point;
    PushCurrentGrEnv();
    bool ok4drag = false;
    // Repetition is asked for by this press's handling or not at all.
    MouseRepeat = 0;
    if (void* object = dialogobject()) {
      // The left button is button 0 of the window object.
      const uint8_t shift = keytable::shiftbits(event->modifiers());
      dynwinMouseDown(object, point.x(), point.y(), 0, shift);
      if (MouseRepeat.load() != 0)
        StartMouseRepeat(window_);
      // HostDialogOpen is read after the press was handled: if that opened a dialog, the engine is
      // not asked about a drag.
      ok4drag = !HostDialogOpen.load() && dynwinMouseOk4Drag(object, point.x(), point.y(), shift);
    } else {
      graphevents().mousedn(point.x(), point.y(), window_.number());
      if (MouseRepeat.load() != 0)
        StartMouseRepeat(window_);
      ok4drag = !HostDialogOpen.load() && graphevents().mouseok4drag(point.x(), point.y(), window_.number());
    }
    if (ok4drag) {
      // Armed is not yet dragging: mousemove starts the drag once the mouse has gone far enough
      // from start_.
      armed_ = true;
      start_ = point;
    }
  } else if (event->button() == Qt::RightButton) {
    popup(point, event->globalPosition().toPoint(), true);
  }
  inmousedown_ = false;
}

void grinput::popup(QPoint point, QPoint global, bool askengine)
{
  // The menu opens without waiting for a choice, so the point is kept for the call that a chosen
  // item makes later.
  clicked_ = point;
  // One entry more than the engine fills, all null at first, so the list has an end even with 21
  // items.
  char* items[popupitems + 1] = {};
  const bool offered = askengine && graphevents().popup(point.x(), point.y(), window_.number(), items) != 0;
  // The window's own save entry shows only along with items from the engine, and not when one of
  // them bears the same text.
  bool ownsave = offered;
  bool ended = !offered;
  for (int k = 0; k < popupitems; ++k) {
    QAction* item = window_.popup_->findChild<QAction*>(QString("GrOpt%1").arg(k));
    if (item == nullptr)
      continue;
    // After the first null `ended` stays up and hides the remaining entries, which may still show
    // from an earlier popup. For "Zoom", "-" and null, GrOpt0 shows its text, GrOpt1 is a line and
    // GrOpt2 to GrOpt20 are hidden.
    ended = ended || items[k] == nullptr;
    if (ended) {
      item->setVisible(false);
      continue;
    }
    const QString text = EngineText(items[k]);
    if (text == "Save Image Area")
      ownsave = false;
    // A separator is a line: with a text the style would write it.
    const bool separator = text == "-";
    item->setSeparator(separator);
    item->setText(separator ? QString() : text);
    item->setVisible(true);
  }
  if (QAction* save = window_.popup_->findChild<QAction*>("GrSaveImageArea"))
    save->setVisible(ownsave);
  // Without the engine's items only the window's help would be left, and
  // on the control window its entries that show the other windows.
  const bool help = !window_.helppage().isEmpty();
  if (offered || help || window_.iscontrolwindow())
    window_.popup_->popup(global);
}

void grinput::mouseup(QMouseEvent* event)
{
  // Repetition stops before any of the early returns, so a release that is not reported ends it
  // too.
  if (MouseRepeatWindow() == window_.number())
    EndMouseRepeat();
  if (event->button() == Qt::LeftButton) {
    leftdown_ = false;
    armed_ = false;
  }
  if (window_.notapplicable() || inmousedown_)
    return;
  NoMousePanel->hide();
  if (!GARunning.load() && event->button() == Qt::LeftButton) {
    const QPoint point = event->position().toPoint();
    if (void* object = dialogobject())
      dynwinMouseUp(object, point.x(), point.y(), 0, keytable::shiftbits(event->modifiers()));
    else
      graphevents().mouseup(point.x(), point.y(), window_.number());
    window_.GrWinLabel->hide();
  }
}

// Takes real moves as well as the timer's calls with the present cursor position. A point equal to
// last_ means the mouse rests, and only then can a new hint come up.
void grinput::mousemove(QPoint point)
{
  const bool running = GARunning.load();
  if (point != last_) {
    if (dragging_) {
      if (leftdown_) {
        PushCurrentGrEnv();
        if (void* object = dialogobject())
          dynwinMouseDrag(object, start_.x(), start_.y(), point.x(), point.y());
        else
          graphevents().mousedrag(start_.x(), start_.y(), point.x(), point.y(), window_.number());
      } else {
        drop();
      }
    } else if (armed_ && leftdown_ &&
               (std::abs(point.x() - start_.x()) > dragslack || std::abs(point.y() - start_.y()) > dragslack)) {
      // 3 pixels along either axis are enough, 2 are not. This move only starts the drag; the next
      // one is the first to be reported, with start_ still at the press.
      armed_ = false;
      dragging_ = true;
      window_.GrWinLabel->hide();
      DragTimer.start();
    }
    rest_ = 0;
    last_ = point;
    if (MagnifyForm != nullptr && MagnifyForm->isVisible()) {
      MagnifyForm->move(QCursor::pos() - QPoint(150, 150));
      MagnifyForm->magnify(window_.backbitmap(), point);
    }
    if (!running) {
      // A hint disappears as soon as the text under the cursor is another one; over the same text
      // it stays.
      const QString hint = hintat(point);
      if (hint != hint_)
        hidehint();
    }
    return;
  }
  if (rest_ > 1 && !running) {
    const QString hint = hintat(point);
    if (hint.isEmpty())
      hidehint();
    else if (hint != hint_)
      showhint(hint, point);
  }
}

QString grinput::hintat(QPoint point) const
{
  if (void* object = dialogobject())
    return EngineText(dynwinMouseHint(object, point.x(), point.y()));
  return EngineText(graphevents().mousehint(point.x(), point.y(), window_.number()));
}

void grinput::hidehint()
{
  window_.GrHintPanel->hide();
  window_.GrHintLabel->clear();
  hint_.clear();
}

void grinput::showhint(const QString& text, QPoint point)
{
  hint_ = text;
  // Counted in ticks of GrHintTimer: one for each line and four more. A text of two lines has one
  // line break and stays 6 ticks, about 3 seconds.
  lifetime_ = static_cast<int>(text.count('\n')) + 1 + 4;
  shownticks_ = 0;
  QLabel* label = window_.GrHintLabel;
  label->setText(text);
  label->adjustSize();
  label->move(5, 2);
  QFrame* panel = window_.GrHintPanel;
  panel->resize(label->size() + QSize(10, 4));
  // Right of and below the cursor, unless that leaves the window.
  const QPoint at = window_.canvas()->mapTo(&window_, point);
  int x = at.x() + 2;
  if (x + panel->width() > window_.width())
    x = at.x() - panel->width();
  int y = at.y() + 24;
  if (y + panel->height() > window_.height())
    y = at.y() - panel->height() - 2;
  // To the left of the cursor a wide panel could begin outside the window, so x is kept at 1 or
  // more.
  panel->move(std::max(x, 1), y);
  panel->show();
  panel->raise();
}

// A move sets rest_ to 0. The first tick after it finds rest_ at 1, too early for a hint; the
// second makes it 2 and mousemove asks for one, so a hint takes between half a second and a
// second. Later ticks no longer call mousemove until the mouse moves again.
void grinput::GrHintTimerTimer()
{
  ++rest_;
  // Only the panel is hidden and hint_ keeps its text, so the same hint does not come back until
  // hidehint has cleared it.
  if (window_.GrHintPanel->isVisible() && ++shownticks_ >= lifetime_)
    window_.GrHintPanel->hide();
  if (rest_ <= 2 && window_.isActiveWindow())
    mousemove(cursorpoint());
}

void grinput::DragTimerTimer()
{
  // Catches a release that no move follows; the drag then ends at last_, the latest point seen.
  if (dragging_ && !leftdown_)
    drop();
}

void grinput::wheel(QWheelEvent* event)
{
  event->accept();
  if (window_.notapplicable())
    return;
  const QPoint point = event->position().toPoint();
  PushCurrentGrEnv();
  // One notch of a common wheel is 120 units: 240 gives 2 steps, -120 gives -1, and a remainder is
  // dropped.
  const int32_t steps = event->angleDelta().y() / 120;
  if (void* object = dialogobject())
    dynwinMouseWheel(object, point.x(), point.y(), steps);
  else
    graphevents().mousewheel(point.x(), point.y(), window_.number(), steps);
}

// The order decides who gets a key: Ctrl+Q in a dialog window, the engine's command keys, keys
// that keytable::keydown knows, the population view, Escape, and typed characters last. The answer
// is false only for a key that none of them took.
bool grinput::key(QKeyEvent* event)
{
  const QPoint point = cursorpoint();
  const int number = window_.number();
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  void* object = dialogobject();
  // Ctrl+Q closes a dialog window, as the user's close does.
  if (object != nullptr && event->key() == Qt::Key_Q && (modifiers & Qt::ControlModifier)) {
    UserClosesDialog(window_, mrRetry);
    return true;
  }
  const uint8_t virtualkey = keytable::virtualkey(event->key());
  // A key without a virtual code is not offered as a command.
  if (virtualkey != 0 && graphevents().cmdkeydn(virtualkey, keytable::shiftbits(modifiers), point.x(), point.y()))
    return true;
  if (const auto down = keytable::keydown(event->key(), modifiers)) {
    if (object != nullptr)
      dynwinKeyDown(object, down->code, down->shift, point.x(), point.y());
    else
      graphevents().keydn(down->code, down->shift, point.x(), point.y(), number);
    return true;
  }
  // Keys of the population view go to the main window, which shows it.
  Tgraphwin* viewer = MainGrWin;
  if (viewer != nullptr && viewer->inpopulationview()) {
    switch (event->key()) {
    case Qt::Key_Escape: viewer->populationend(); return true;
    case Qt::Key_Space: viewer->populationnext(); return true;
    case Qt::Key_Backspace: viewer->populationprevious(); return true;
    case Qt::Key_B: viewer->populationbest(); return true;
    default: break;
    }
    if (const auto typed = keytable::keypress(event->key(), event->text(), modifiers))
      graphevents().keydn(typed->code, 0, point.x(), point.y(), 0);
    // While the population is on view the remaining keys count as used, even those without effect,
    // so they reach neither this window's object nor its Escape handling.
    return true;
  }
  // A dialog object is asked first, then a fixed window closes. Otherwise Escape stops a run, but
  // only when there is no control window.
  if (event->key() == Qt::Key_Escape) {
    if (object != nullptr) {
      UserClosesDialog(window_, mrOk);
    } else if (window_.fixed_) {
      window_.close();
    } else if (GARunning.load() && ControlWindow() == nullptr) {
      if (TForm1* form = Form1.load())
        form->StopButtClick();
    }
    return true;
  }
  const auto typed = keytable::keypress(event->key(), event->text(), modifiers);
  if (!typed)
    return false;
  if (object != nullptr)
    dynwinKeyDown(object, typed->code, typed->shift, point.x(), point.y());
  else
    graphevents().keydn(typed->code, typed->shift, point.x(), point.y(), number);
  return true;
}

bool grinput::eventFilter(QObject* watched, QEvent* event)
{
  // Over the hint the next move over the bitmap asks for a hint again.
  if ((event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) && watched == hintpanel_)
    last_ = QPoint(-1, -1);
  // The event is passed on, so the panel still handles it as usual.
  return QObject::eventFilter(watched, event);
}
