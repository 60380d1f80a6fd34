/*
 * Gives the engine modal dialogs built on graph windows, which sit in GrWins under the numbers 1
 * to `secondarywindows`. Creating claims a free slot and leaves the window hidden; showing runs a
 * nested event loop, and its exit code becomes the engine's answer. Closing, freeing and the
 * user's close box all end that loop through `dialog.loop`. The callbacks work on the window
 * thread, which keeps the shared dialog state on one thread. Calls into the dialog's object can
 * close or free the window, so its existence is tested again after them.
 */
#include "ui/graphs/dialogwins.h"

#include <QEventLoop>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <utility>

#include "engine/api/tavumgga.h"
#include "ui/enginetext.h"
#include "ui/graphs/grcallbacks.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/synccall.h"
#include "ui/uiglobals.h"

namespace {

// The dialog window of number n; null for any other number or window.
Tgraphwin* dialogwindow(int32_t n)
{
  // The range is tested before the lookup, and `active` keeps out graph windows that are not
  // dialogs, so callers can ignore a wrong number.
  Tgraphwin* window = n >= 1 && n <= secondarywindows ? GraphWindow(n) : nullptr;
  return window != nullptr && window->dialog.active ? window : nullptr;
}

// The part of the window that is not client area.
QSize frame(Tgraphwin& window) { return window.size() - window.clientsize(); }

} // namespace

void ApplyDialogSizing(Tgraphwin& window)
{
  const dialogwin& d = window.dialog;
  // `minclient` covers the client area, but Qt's limits cover the whole widget: a 300 by 200
  // client with 25 rows of bars needs at least 300 by 225.
  const QSize least = d.minclient + frame(window);
  // Until the object has formed the dialog, its size stays fixed even if resizing is allowed.
  if (d.formed && d.canresize) {
    window.setMinimumSize(least);
    // Lifts the maximum that an earlier setFixedSize left behind; without this the window could
    // not grow.
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    window.setFixedSize(window.size().expandedTo(least));
  }
}

void EndDialog(Tgraphwin& window, int result)
{
  dialogwin& d = window.dialog;
  // Kept even without a loop: an end during forming is read from here by `MMIShowDialogWindow`.
  d.modalresult = result;
  // The first end of a show decides its answer.
  if (d.loop != nullptr)
    std::exchange(d.loop, nullptr)->exit(d.closing ? result - 1 : 0);
}

void UserClosesDialog(Tgraphwin& window, int result)
{
  QPointer<Tgraphwin> alive(&window);
  // Number and object are copied first, because the window may be gone after the next call.
  const int32_t n = window.number();
  void* object = window.dialog.object;
  dynwinCloseBoxHit(object);
  // The object may have freed its window meanwhile.
  const auto kept = [&] { return alive && GraphWindow(n) == &window; };
  // Tested on both sides of dynwinCanAutoClose, since that call can free the window too. The
  // pointer alone is not enough: freeing a visible window empties its slot at once but deletes it
  // later.
  if (kept() && dynwinCanAutoClose(object) && kept())
    EndDialog(window, result);
}

int32_t MMICreateDialogWindow(void* object, const char* title, int32_t width, int32_t height, int32_t, intptr_t user)
{
  return AnswerOnWindowThread<int32_t>(-1, [&] {
    int32_t n = 1;
    // Slot 0 holds window 1. With windows 1 and 3 taken, the new one becomes 2.
    while (n <= secondarywindows && GrWins[static_cast<size_t>(n - 1)] != nullptr)
      ++n;
    // A window needs a client area.
    if (n > secondarywindows || width <= 0 || height <= 0) {
      PushCurrentGrEnv();
      return -1;
    }
    FlagRaised changing(GrWinsChanging);
    auto* window = new Tgraphwin(n);
    GrWins[static_cast<size_t>(n - 1)] = window;
    dialogwin& d = window->dialog;
    d.active = true;
    d.object = object;
    d.user = user;
    d.minclient = QSize(width, height);
    window->setWindowFlags(Qt::Dialog);
    window->setWindowTitle(EngineText(title));
    window->sizebackbitmap(width, height);
    window->recordsize(window->clientsize());
    ApplyDialogSizing(*window);
    if (QScreen* screen = window->screen())
      window->move(screen->availableGeometry().center() - window->rect().center());
    window->hide();
    PushCurrentGrEnv();
    return n;
  });
}

int32_t MMIShowDialogWindow(int32_t n)
{
  return AnswerOnWindowThread<int32_t>(0, [n] {
    Tgraphwin* window = dialogwindow(n);
    // A dialog already on screen is not run a second time; the answer is 0.
    if (window == nullptr || window->isVisible())
      return 0;
    // The object's callbacks may select other windows, so the selection is noted here and restored
    // at the end, even if the dialog is freed.
    const int32_t previous = CurGrWin.load();
    PushCurrentGrEnv();
    QPointer<Tgraphwin> alive(window);
    dialogwin& d = window->dialog;
    // Cleared of the previous show, whose answer would otherwise end this one before its loop
    // starts.
    d.closing = false;
    d.modalresult = mrNone;
    dynwinFormCreate(d.object);
    int32_t answer = 0;
    // The object may close or free its window as soon as it is formed.
    if (alive && d.modalresult == mrNone && !d.closing) {
      d.formed = true;
      const QSize client = window->clientsize();
      window->recordsize(client);
      dynwinResize(d.object, client.width(), client.height(), 0);
    }
    // Tested again, because the resize call can also close or free the window.
    if (alive && d.modalresult == mrNone && !d.closing) {
      ApplyDialogSizing(*window);
      QEventLoop loop;
      {
        // The flag covers only the showing and falls before the loop starts, so it is not raised
        // for the dialog's whole life.
        FlagRaised changing(GrWinsChanging);
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        window->activateWindow();
      }
      d.loop = &loop;
      answer = loop.exec();
    } else if (alive) {
      // Ended while forming, so no loop ran: the close code is worked out as in `EndDialog`.
      answer = d.closing ? d.modalresult - 1 : 0;
    }
    if (alive) {
      // The loop was a local object and is gone by now, so no pointer to it may stay behind,
      // however it ended.
      window->dialog.loop = nullptr;
      FlagRaised changing(GrWinsChanging);
      window->hide();
    }
    MMISelectGrDevice(previous);
    return answer;
  });
}

void MMICloseDialogWindow(int32_t n, int32_t code)
{
  RunOnWindowThread([=] {
    if (Tgraphwin* window = dialogwindow(n)) {
      // Set first, because `EndDialog` reads it to choose the answer. Code 3 is stored as 4 and
      // answered as 3, whereas an end by the user answers 0.
      window->dialog.closing = true;
      EndDialog(*window, code + 1);
    }
  });
}

void MMIFreeDialogWindow(int32_t n)
{
  RunOnWindowThread([n] {
    Tgraphwin* window = dialogwindow(n);
    if (window == nullptr)
      return;
    // Emptied before the window goes, so lookups by number stop finding it even while its deletion
    // is pending.
    GrWins[static_cast<size_t>(n - 1)] = nullptr;
    if (window->isVisible()) {
      // Freed while it is shown, from one of its own events: its modal show
      // ends first, and the window goes once that and the event have
      // returned.
      if (window->dialog.loop != nullptr)
        std::exchange(window->dialog.loop, nullptr)->exit(0);
      window->deleteLater();
    } else {
      delete window;
    }
    PushCurrentGrEnv();
  });
}

void MMIRepaintDialogWindow(int32_t n)
{
  RunOnWindowThread([n] {
    if (Tgraphwin* window = dialogwindow(n)) {
      window->repaintnow();
      PushCurrentGrEnv();
    }
  });
}

void MMISetCanResizeDialogWindow(int32_t n, uint8_t flag)
{
  RunOnWindowThread([=] {
    if (Tgraphwin* window = dialogwindow(n)) {
      window->dialog.canresize = flag != 0;
      ApplyDialogSizing(*window);
    }
  });
}

void MMISetMinSizeDialogWindow(int32_t n, int32_t width, int32_t height)
{
  RunOnWindowThread([=] {
    if (Tgraphwin* window = dialogwindow(n)) {
      // Negative sizes count as 0, leaving the frame alone as the minimum.
      window->dialog.minclient = QSize(std::max(width, 0), std::max(height, 0));
      ApplyDialogSizing(*window);
    }
  });
}

void RegisterDialogWindowCallbacks()
{
  setCreateDialogWindowfunc(MMICreateDialogWindow);
  setShowDialogWindowfunc(MMIShowDialogWindow);
  setCloseDialogWindowfunc(MMICloseDialogWindow);
  setFreeDialogWindowfunc(MMIFreeDialogWindow);
  setRepaintDialogWindowfunc(MMIRepaintDialogWindow);
  setSetCanResizeDialogWindowfunc(MMISetCanResizeDialogWindow);
  setSetMinSizeDialogWindowfunc(MMISetMinSizeDialogWindow);
}
