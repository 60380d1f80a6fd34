/*
 * Carries out the engine's requests about its graph windows and registers the functions that do
 * so. Window work goes through RunOnWindowThread, or AnswerOnWindowThread where a value comes
 * back, while MMIGraphClear and MMIPopDisplay give up off the window thread. Drawing calls act on
 * the window that CurGrWin numbers. Number 0 is the main window; 1 to secondarywindows are slots
 * of GrWins that MMIWinSize fills, so a title or control-window request that comes earlier waits
 * in PendingTitles or PendingControlWinNo. What shows depends on the saved state characters and,
 * once a control window was asked for, on its number.
 */
#include "ui/graphs/grcallbacks.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/api/tavumgga.h"
#include "ui/enginetext.h"
#include "ui/graphs/dialogwins.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/graphs/windowplaces.h"
#include "ui/hostcallbacks.h"
#include "ui/layoutini.h"
#include "ui/mainform.h"
#include "ui/runglobals.h"
#include "ui/startup.h"
#include "ui/synccall.h"
#include "ui/txtlogform.h"
#include "ui/uiglobals.h"

namespace {

Tgraphwin* current() { return GraphWindow(CurGrWin.load()); }

// The pixel rows of the current window's bitmap, copied into or out of
// the buffer.
void copyrows(int32_t x0, int32_t row0, int32_t x1, int32_t rowend, void** buffer, bool out)
{
  // An empty or reversed range ends here, so the lengths worked out below are above zero.
  if (buffer == nullptr || *buffer == nullptr || x1 <= x0 || rowend <= row0)
    return;
  RunOnWindowThread([&] {
    Tgraphwin* window = current();
    if (window == nullptr)
      return;
    QImage& bitmap = window->backbitmap();
    const int64_t bytes = bitmap.depth() / 8;
    // The row length in the buffer follows from the range asked for, not from the clipped one, so
    // columns outside the bitmap keep their room. With x0 = -2, x1 = 3 and 4 bytes a pixel, a row
    // takes 20 bytes and column 0 sits 8 bytes into it.
    const int64_t rowbytes = (int64_t{x1} - x0) * bytes;
    const int32_t from = std::max(x0, 0), to = std::min(x1, bitmap.width());
    auto* packed = static_cast<uint8_t*>(*buffer);
    // Only a copy into the bitmap changes it, so reading does not touch the surface.
    if (!out)
      window->surface().touch();
    for (int32_t r = std::max(row0, 0); r < std::min(rowend, bitmap.height()) && from < to; ++r) {
      uint8_t* pixels = bitmap.scanLine(r) + from * bytes;
      uint8_t* slot = packed + (int64_t{r} - row0) * rowbytes + (int64_t{from} - x0) * bytes;
      const size_t count = static_cast<size_t>((to - from) * bytes);
      if (out)
        std::memcpy(slot, pixels, count);
      else
        std::memcpy(pixels, slot, count);
    }
  });
}

// Whether window n may show now, and whether the engine shows its windows
// at the start of a run; `GrShownOnce` is raised in that case.
struct showing {
  bool mayshow = true;
  bool atstart = false;
};

// Once a control window was asked for, a window must match both the control window's number and
// the one still awaited, where -1 sets no condition: with control -1 and pending 3, only window 3
// may show. Before such a request every number may.
showing showingof(int32_t n)
{
  showing s;
  if (ControlDesignated.load()) {
    const int32_t control = ControlWinNo.load(), pending = PendingControlWinNo.load();
    s.mayshow = (control == -1 || n == control) && (pending == -1 || n == pending);
  }
  s.atstart = grshowwinsatstart() != 0;
  if (s.atstart)
    GrShownOnce = true;
  return s;
}

// A negative n becomes a huge size_t and fails the same test as an n past the end. Both give '\0',
// which lies below '0' and so matches none of the state characters.
char statechar(int32_t n)
{
  return static_cast<size_t>(n) < GrWinState.size() ? GrWinState[static_cast<size_t>(n)] : '\0';
}

// Needs n from 1 to secondarywindows, as MMIWinSize checks, because n - 1 indexes both GrWins and
// PendingTitles. The bitmap gets its size before the saved place is applied and before the window
// shows. The saved state is acted on at once only if the engine shows its windows at the start;
// otherwise it is just noted in statebyte.
void makesecondary(int32_t n, int32_t width, int32_t height, const showing& s)
{
  FlagRaised changing(GrWinsChanging);
  // A second request for a number reuses its window: the engine may hold
  // its surface.
  Tgraphwin*& entry = GrWins[static_cast<size_t>(n - 1)];
  const bool made = entry == nullptr;
  if (made)
    entry = new Tgraphwin(n);
  Tgraphwin& window = *entry;
  if (TForm1* form = Form1.load())
    window.menuentry = form->secondarywindowitem(n);
  if (window.menuentry != nullptr)
    window.menuentry->setVisible(true);
  const QString& pending = PendingTitles[static_cast<size_t>(n - 1)];
  if (!pending.isEmpty())
    window.setWindowTitle(pending);
  window.sizebackbitmap(width, height);
  // A new window takes the place the planner left it in.
  if (made)
    ApplySavedGeometry(window);
  const char saved = statechar(n);
  if (!s.mayshow) {
    window.hide();
    window.statebyte = 0;
  } else if (s.atstart) {
    if (saved == '1')
      window.showMinimized();
    else
      window.show();
  } else if (saved >= '0' && saved <= '2') {
    // The characters '0' to '2' become the numbers 0 to 2; with any other character the byte keeps
    // its value.
    window.statebyte = static_cast<uint8_t>(saved - '0');
  }
}

} // namespace

// The number changes on the window thread, in turn with the callbacks that draw on the current
// window there. Clip and font style belong to each window's surface, so the environment is pushed
// again after the switch.
void MMISelectGrDevice(int32_t window)
{
  RunOnWindowThread([window] {
    CurGrWin = window;
    PushCurrentGrEnv();
  });
}

int32_t MMIGetGrDevice() { return CurGrWin.load(); }

void MMISetGrClipping(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  RunOnWindowThread([=] {
    Tgraphwin* window = current();
    if (window == nullptr)
      return;
    // Four zeros take the clip away. Otherwise both corners belong to the rectangle, and a right
    // or bottom edge that lies before its opposite is moved onto it: left 10 with right 5 gives a
    // clip one pixel wide.
    if (left == 0 && top == 0 && right == 0 && bottom == 0)
      window->surface().setclip(QRect());
    else
      window->surface().setclip(QRect(QPoint(left, top), QPoint(std::max(right, left), std::max(bottom, top))));
    PushCurrentGrEnv();
  });
}

uint8_t MMIGetGrClipping(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom)
{
  if (left == nullptr || top == nullptr || right == nullptr || bottom == nullptr)
    return 0;
  // The edges come back in the form MMISetGrClipping takes, right and bottom included in the
  // rectangle. Without a clip or a window all four are 0, which means "no clip" there too.
  return AnswerOnWindowThread<uint8_t>(0, [&]() -> uint8_t {
    Tgraphwin* window = current();
    const QRect clip = window != nullptr ? window->surface().clip() : QRect();
    *left = clip.isNull() ? 0 : clip.left();
    *top = clip.isNull() ? 0 : clip.top();
    *right = clip.isNull() ? 0 : clip.right();
    *bottom = clip.isNull() ? 0 : clip.bottom();
    return clip.isNull() ? 0 : 1;
  });
}

void MMIGetMousePos(int32_t window, int32_t* x, int32_t* y)
{
  if (x == nullptr || y == nullptr)
    return;
  *x = 0;
  *y = 0;
  // The zeros set above stay when the number selects no window. The position is relative to the
  // canvas, so a cursor to the left of it or above it gives negative values.
  RunOnWindowThread([&] {
    if (Tgraphwin* w = GraphWindow(window)) {
      const QPoint at = w->canvas()->mapFromGlobal(QCursor::pos());
      *x = at.x();
      *y = at.y();
    }
  });
}

// Stored one higher so that a request with flag 0 differs from no request: grinput sets
// MouseRepeat to 0 before it reports a left press and takes any other value afterwards as a
// request.
void MMIMayMouseRepeat(int32_t flag) { MouseRepeat = flag + 1; }

void* MMIGetBitmap(int32_t row)
{
  return AnswerOnWindowThread<void*>(nullptr, [row]() -> void* {
    Tgraphwin* window = current();
    if (window == nullptr)
      return nullptr;
    QImage& bitmap = window->backbitmap();
    if (row < 0 || row >= bitmap.height())
      return nullptr;
    // The engine may write through the row it asked for.
    window->surface().touch();
    // The address is used after this call has ended, and it holds only as long as the bitmap keeps
    // the same pixel memory.
    return bitmap.scanLine(row);
  });
}

void MMIGetGrRect(int32_t x0, int32_t row0, int32_t x1, int32_t rowend, void** buffer)
{
  copyrows(x0, row0, x1, rowend, buffer, true);
}

void MMIPutGrRect(int32_t x0, int32_t row0, int32_t x1, int32_t rowend, void** buffer)
{
  copyrows(x0, row0, x1, rowend, buffer, false);
}

void MMIGraphClear()
{
  if (!OnUIThread())
    return;
  if (Tgraphwin* window = current()) {
    window->backbitmap().fill(Qt::white);
    window->surface().touch();
  }
}

void MMIRepaint()
{
  RunOnWindowThread([] {
    Tgraphwin* window = current();
    if (window == nullptr)
      window = MainGrWin;
    if (window != nullptr)
      window->repaintnow();
    PushCurrentGrEnv();
  });
}

void MMIWinSize(int32_t window, int32_t width, int32_t height)
{
  RunOnWindowThread([=] {
    // The window number is tested first, so a call for a secondary window does not use up
    // SkipMainSize; the flag skips a single call for window 0.
    if (window == 0 && std::exchange(SkipMainSize, false))
      return;
    const showing s = showingof(window);
    if (window == 0) {
      if (MainGrWin != nullptr) {
        MainGrWin->sizebackbitmap(width, height);
        if (statechar(0) == '1')
          MainGrWin->showMinimized();
        // The box is ticked only if all four conditions hold, and cleared otherwise. A missing
        // state character is not '0' and so does not stand in the way.
        if (TForm1* form = Form1.load())
          form->setmaingraphbox(RestoreGrWins.load() && statechar(0) != '0' && s.atstart && s.mayshow);
      }
    } else if (window >= 1 && window <= secondarywindows && width > 0 && height > 0) {
      makesecondary(window, width, height, s);
    }
    // This comes after makesecondary, so that MMIGrControlWin can find the awaited window. The
    // pending number is cleared last, since showingof needed it above to let this window show.
    if (window == PendingControlWinNo.load() && window >= 1) {
      MMIGrControlWin(window);
      PendingControlWinNo = -1;
    }
  });
}

void MMIGetWinHW(int32_t window, int32_t* width, int32_t* height)
{
  if (width == nullptr || height == nullptr || ShuttingDown.load())
    return;
  RunOnWindowThread([&] {
    if (Tgraphwin* w = GraphWindow(window)) {
      const QSize client = w->clientsize();
      *width = client.width();
      *height = client.height();
    }
  });
}

void MMIWinProp(int32_t window, int32_t minwidth, int32_t minheight, int32_t maxwidth, int32_t maxheight,
                uint8_t flag, int32_t flags, const char* helppage)
{
  // The text is converted before the hand-over. The lambda may hold it by reference because the
  // caller waits until the lambda has run.
  const QString help = EngineText(helppage);
  RunOnWindowThread([&] {
    // The control window is passed over and keeps the properties it has.
    if (window == ControlWinNo.load())
      return;
    if (Tgraphwin* w = GraphWindow(window))
      w->setproperties(minwidth, minheight, help, flags, flag != 0, maxwidth, maxheight);
  });
}

void MMIWinState(int32_t window, uint8_t visible, uint8_t front)
{
  RunOnWindowThread([=] {
    Tgraphwin* w = GraphWindow(window);
    if (w == nullptr)
      return;
    if (visible == 0) {
      w->hide();
      return;
    }
    w->show();
    if (front != 0) {
      w->raise();
      w->activateWindow();
    }
  });
}

void MMIGrControlWin(int32_t window)
{
  RunOnWindowThread([window] {
    // The exchange lets only the first request hide the text log and the main window; later
    // requests go straight on to the choice of the window.
    if (!ControlDesignated.exchange(true)) {
      if (TxtLogForm != nullptr)
        TxtLogForm->hide();
      if (MainGrWin != nullptr)
        MainGrWin->hide();
    }
    if (window >= 1 && window <= secondarywindows)
      if (Tgraphwin* w = GraphWindow(window)) {
        ControlWinNo = window;
        w->makecontrolwindow();
      }
    // No control window has been set, so the number waits for MMIWinSize, which calls this
    // function again once the window is made.
    if (ControlWinNo.load() == -1)
      PendingControlWinNo = window;
  });
}

void MMIWinTitle(int32_t window, const char* title)
{
  const QString text = EngineText(title);
  RunOnWindowThread([&] {
    if (GARunning.load()) {
      ShowBox(BoxKind::error, "Cannot set window title while runnig.", ButtonOk);
      return;
    }
    TForm1* form = Form1.load();
    const QString prefix = form != nullptr && !form->titleprefix().isEmpty() ? form->titleprefix() : "KesvaMEP";
    if (window == 0) {
      if (MainGrWin != nullptr) {
        MainGrWin->title = text;
        MainGrWin->setWindowTitle("KesvaMEP " + text);
      }
      return;
    }
    if (window < 1 || window > secondarywindows)
      return;
    if (Tgraphwin* w = GraphWindow(window)) {
      w->title = text;
      w->setWindowTitle(w->fittedcaption(prefix, " ", text));
      if (w->menuentry != nullptr) {
        w->menuentry->setVisible(true);
        w->menuentry->setText(text);
      }
    } else {
      // The caption is stored complete with its prefix, because makesecondary puts it on the new
      // window as it stands.
      PendingTitles[static_cast<size_t>(window - 1)] = prefix + " " + text;
    }
  });
}

void MMIOutTextXYVert(int32_t x, int32_t y, const char* text)
{
  const QString t = EngineText(text);
  RunOnWindowThread([&] {
    if (Tgraphwin* w = current())
      w->textatangle(270, x, y, t);
  });
}

void MMIFontStyle(int32_t style)
{
  RunOnWindowThread([style] {
    if (Tgraphwin* w = current()) {
      // Only the low four bits count: 19 sets the style 3.
      w->surface().setfontstyle(style & 15);
      PushCurrentGrEnv();
    }
  });
}

int32_t MMIGraphRequest(void* individual, int32_t a, int32_t b)
{
  // Once quitting was asked for, the answer is 0 at once: the window thread is not involved and
  // GrRequested is not raised.
  if (QuitRequested.load())
    return 0;
  GrRequested = true;
  return AnswerOnWindowThread<int32_t>(0, [=] {
    HideGraphLabels();
    // The engine learns the window sizes once, ahead of the first drawing request, and again after
    // MMICloseAllGrWins has lowered GrSized. The loop begins at 0 to take in the main window and
    // skips numbers without a window.
    if (!GrSized.exchange(true))
      for (int32_t n = 0; n <= secondarywindows; ++n)
        if (Tgraphwin* w = GraphWindow(n)) {
          const QSize client = w->clientsize();
          w->recordsize(client);
          grsetwinsize(client.width(), client.height(), n, 0);
        }
    return graphdisplayglobal(individual, a, static_cast<uint8_t>(b));
  });
}

int32_t MMIGrSynchronize(void* individual, int32_t a, int32_t b)
{
  return AnswerOnWindowThread<int32_t>(0, [=] { return grsynchronizecall(individual, a, b); });
}

void MMIGrStatus(const char*) {}

void MMIPopDisplay(int32_t popsize)
{
  TForm1* form = Form1.load();
  if (form == nullptr || MainGrWin == nullptr || !OnUIThread())
    return;
  form->setstatus(0, "Viewing Solutions");
  if (TxtLogForm != nullptr)
    TxtLogForm->setEnabled(false);
  // Read before the main window is shown for the view, so that the earlier state decides what
  // follows: a ticked box is ticked again, otherwise the main form comes to the front.
  const bool ticked = form->maingraphbox();
  MainGrWin->show();
  MainGrWin->populationview(popsize);
  // The form may have gone while the population was on view, so Form1 is read again before `form`
  // is used.
  if (Form1.load() == nullptr)
    return;
  if (ticked)
    form->setmaingraphbox(true);
  else
    form->raise();
  if (TxtLogForm != nullptr)
    TxtLogForm->setEnabled(true);
  form->setstatus(0, "Ready");
}

void MMIPopInit(int32_t total, int32_t current)
{
  // `current` runs from 0 to `total`. The call with 0 resets the values of the previous run, and
  // it must do so even without a main form, hence the form is looked up only afterwards.
  RunOnWindowThread([=] {
    if (current == 0) {
      // The engine's own size, whatever the "-p" option asked for.
      PopulationSize = total;
      EndMessageShown = false;
      setmaxage(InitialMaxAge.load());
      MaxAgeMultiplier = 1;
    }
    if (current == 1)
      if (Tgraphwin* control = ControlWindow())
        control->enableend();
    TForm1* form = Form1.load();
    if (form == nullptr)
      return;
    // Both numbers are widened before 1 is added, so a total of 2147483647 does not overflow. With
    // a total of 100, the calls 0 to 99 show 1 to 100 out of 101, and the call with 100 hides the
    // progress.
    if (current < total)
      form->showinitprogress(int64_t{total} + 1, int64_t{current} + 1);
    else
      form->hideinitprogress();
  });
}

void MMICloseAllGrWins()
{
  RunOnWindowThread([] {
    {
      // The inner block ends the life of `changing` before the two flags below are lowered. The
      // control window is left standing.
      FlagRaised changing(GrWinsChanging);
      if (TForm1* form = Form1.load())
        form->setmaingraphbox(false);
      // A dialog window comes and goes with its modal show alone.
      for (Tgraphwin* w : GrWins)
        if (w != nullptr && w->isVisible() && !w->iscontrolwindow() && !w->dialog.active) {
          // Raised before hide(), so that whatever the hiding sets off already finds it up.
          w->hiddenbyprogram = true;
          w->hide();
        }
    }
    GrSized = false;
    GrShownOnce = false;
  });
}

void MMIShowGrWinsNow()
{
  RunOnWindowThread([] {
    // Windows coming up for the first time come up apart.
    PlaceUnsettledWindows();
    TForm1* form = Form1.load();
    if (form != nullptr) {
      if (form->isMinimized())
        form->showNormal();
      form->enablegraphmenus(true);
      // The main window opens unless its saved character is '0', so it also opens when none was
      // saved.
      if (RestoreGrWins.load() && statechar(0) != '0')
        form->setmaingraphbox(true);
    }
    {
      FlagRaised changing(GrWinsChanging);
      for (Tgraphwin* w : GrWins) {
        if (w == nullptr || w->dialog.active)
          continue;
        if (w->menuentry != nullptr)
          w->menuentry->setEnabled(!w->notapplicable());
        // Here the character must be above '0', so a secondary window without a saved state stays
        // closed. '1' brings it up minimized, a higher one at its normal size.
        if (ReopenSecWins && statechar(w->number()) > '0' && !w->notapplicable() && !w->isVisible()) {
          if (statechar(w->number()) == '1')
            w->showMinimized();
          else
            w->show();
        }
      }
    }
    if (MainGrWin != nullptr && MainGrWin->isVisible())
      MainGrWin->raise();
    // Settling comes after the loop because it concerns windows that are now visible, and the
    // control buttons come last, when the stacking of the others is done.
    SettleShownWindows();
    // Where a window lies over the control window's buttons, they stay in
    // sight.
    KeepControlButtonsInFront();
    GrShownOnce = true;
  });
}

void RegisterGraphCallbacks()
{
  setselectgrdevice(MMISelectGrDevice);
  setgetgrdevicefunc(MMIGetGrDevice);
  setsetgrclippingfunc(MMISetGrClipping);
  setgetgrclippingfunc(MMIGetGrClipping);
  setgetmouseposfunc(MMIGetMousePos);
  setmaymouserepeatfunc(MMIMayMouseRepeat);
  setgetbitmapfunc(MMIGetBitmap);
  setgetgrrectfunc(MMIGetGrRect);
  setputgrrectfunc(MMIPutGrRect);
  setgraphclearfunc(MMIGraphClear);
  setrepaintfunc(MMIRepaint);
  setwinsizefunc(MMIWinSize);
  setgetwinhwfunc(MMIGetWinHW);
  setwinpropfunc(MMIWinProp);
  setwinstatefunc(MMIWinState);
  setgrcontrolwinfunc(MMIGrControlWin);
  setwintitlefunc(MMIWinTitle);
  setouttextxyvertfunc(MMIOutTextXYVert);
  setfontstylefunc(MMIFontStyle);
  setgraphrequestfunc(MMIGraphRequest);
  setgrsynchronizefunc(MMIGrSynchronize);
  setgrstatusfunc(MMIGrStatus);
  setpopdisplayfunc(MMIPopDisplay);
  setpopinitcallback(MMIPopInit);
  setcloseallgrwinsfunc(MMICloseAllGrWins);
  setshowgrwinsnowfunc(MMIShowGrWinsNow);
  RegisterDialogWindowCallbacks();
}
