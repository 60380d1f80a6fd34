/*
 * Mirrors the left mouse button into one flag of the platform layer, read from mouse events
 * passing through the application. Construction and destruction both reset it to up.
 */
#include "ui/buttonwatch.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include "platform/buttonstate.h"

LeftButtonWatch::LeftButtonWatch(const QObject* passedover) : passedover_(passedover)
{
  kvp::setleftbuttondown(false);
  QCoreApplication::instance()->installEventFilter(this);
}

LeftButtonWatch::~LeftButtonWatch()
{
  // The application may already be gone; then there is no filter to remove.
  if (QCoreApplication* application = QCoreApplication::instance())
    application->removeEventFilter(this);
  kvp::setleftbuttondown(false);
}

bool LeftButtonWatch::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == passedover_)
    return false;
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
    // The buttons held after the event: a release of the left button
    // leaves it out.
    kvp::setleftbuttondown((static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) != 0);
    break;
  default:
    break;
  }
  // The base filter returns false, so the event still reaches its receiver.
  return QObject::eventFilter(watched, event);
}
