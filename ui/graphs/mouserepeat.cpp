/*
 * Repeats a held mouse press from timer ticks by reporting a release and a new press. Between
 * ticks it keeps the window's number and a count, where a number below zero means idle.
 * StartMouseRepeat restarts the count; a tick ends the repetition itself once the window or the
 * divisor is gone.
 */
#include "ui/graphs/mouserepeat.h"

#include "engine/api/tavumgga.h"
#include "ui/graphs/graphevents.h"
#include "ui/graphs/grinput.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"

namespace {

// The repetition begins with this tick.
constexpr int32_t firsttick = 10;

int32_t window_ = -1;
int32_t ticks_ = 0;
bool busy_ = false;

} // namespace

void StartMouseRepeat(const Tgraphwin& window)
{
  window_ = window.number();
  ticks_ = 0;
}

void EndMouseRepeat()
{
  window_ = -1;
  ticks_ = 0;
}

int32_t MouseRepeatWindow() { return window_; }

void MouseReTimerTimer()
{
  // A tick that arrives while the handlers below still run is dropped, not counted.
  if (busy_ || window_ < 0)
    return;
  Tgraphwin* window = GraphWindow(window_);
  if (window == nullptr) {
    EndMouseRepeat();
    return;
  }
  ++ticks_;
  if (ticks_ < firsttick)
    return;
  const int32_t divisor = MouseRepeat.load();
  if (divisor <= 0) {
    EndMouseRepeat();
    return;
  }
  // With a divisor of 4 the reports come at ticks 12, 16, 20 and so on.
  if (ticks_ % divisor != 0)
    return;
  busy_ = true;
  const QPoint at = window->input().lastpoint();
  const int32_t n = window->number();
  PushCurrentGrEnv();
  void* object = window->dialog.active ? window->dialog.object : nullptr;
  if (object != nullptr)
    dynwinMouseUp(object, at.x(), at.y(), 0, 0);
  else
    graphevents().mouseup(at.x(), at.y(), n);
  // Cleared here so that only the new press can ask for more.
  MouseRepeat = 0;
  if (object != nullptr)
    dynwinMouseDown(object, at.x(), at.y(), 0, 0);
  else
    graphevents().mousedn(at.x(), at.y(), n);
  busy_ = false;
  if (MouseRepeat.load() <= 0)
    EndMouseRepeat();
}
