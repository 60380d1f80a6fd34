#include "ui/closeheld.h"

#include <QApplication>
#include <QWidget>

#include "engine/api/tavumgga.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/hostcallbacks.h"
#include "ui/txtlog.h"
#include "ui/uiglobals.h"

namespace {

// The title of the modal window on screen, in quotes; `otherwise` when
// there is none or it has no title.
QString modalwindow(const QString& otherwise)
{
  const QWidget* modal = QApplication::activeModalWidget();
  const QString title = modal != nullptr ? modal->windowTitle() : QString();
  return title.isEmpty() ? otherwise : "\"" + title + "\"";
}

} // namespace

QString CloseHeldBy()
{
  if (MsgBoxOpen.load()) {
    const QString box = BoxOnScreenText();
    return (box.isEmpty() ? QString("a box") : "\"" + box + "\"") + " is open: answer it first";
  }
  // A menu of the engine's (its questions and messages are boxes).
  if (dialogrunning() != 0)
    return "the engine's " + modalwindow("dialog") + " is open: answer it first";
  if (GARunning.load() && InSyncCall.load())
    return "the run thread waits for " + modalwindow("a call of its own") + " on this window: end that first";
  return {};
}

void SayCloseHeld(const QString& why)
{
  WriteTxtLogStr(0xFF, "Not closed: " + why.toLatin1().toStdString() + ".\n");
  if (Tgraphwin* control = ControlWindow())
    control->shownotended(why.left(1).toUpper() + why.mid(1) + ".");
}
