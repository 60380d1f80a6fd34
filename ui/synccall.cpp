#include "ui/synccall.h"

#include <QCoreApplication>
#include <QEvent>

#include "platform/callqueue.h"
#include "ui/uiglobals.h"

namespace {

const QEvent::Type DrainEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

SyncCallPump::SyncCallPump(QObject* parent) : QObject(parent)
{
  // The wake runs on the calling thread under the queue's lock: posting an
  // event is all it may do.
  kvp::callqueue().open([this] { QCoreApplication::postEvent(this, new QEvent(DrainEvent)); });
}

SyncCallPump::~SyncCallPump()
{
  kvp::callqueue().close();
}

bool SyncCallPump::event(QEvent* event)
{
  // A drain event is made by the calling thread under the queue's lock.
  // Taking that lock before reading the event orders its making before the
  // read also for the thread sanitizer, which does not see the toolkit's own
  // lock around its event list.
  const bool open = kvp::callqueue().isopen();
  if (event->type() != DrainEvent)
    return QObject::event(event);
  if (open)
    kvp::callqueue().drain();
  return true;
}

bool RunOnWindowThread(const std::function<void()>& body)
{
  if (OnUIThread()) {
    body();
    return true;
  }
  return kvp::callqueue().call([&body] {
    FlagRaised insync(InSyncCall);
    body();
  });
}
