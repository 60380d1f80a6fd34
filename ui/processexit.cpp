#include "ui/processexit.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>

#include "engine/api/tavumgga.h"
#include "platform/callqueue.h"
#include "ui/mainform.h"
#include "ui/runglobals.h"
#include "ui/synccall.h"
#include "ui/uiglobals.h"

// The C++ run-time's registration of a handler that goes with the library
// named by its handle when the library is unloaded. `std::atexit` is not
// tied to the library under every run-time (the thread sanitizer's keeps
// the handler and calls it at the exit, after the unload).
extern "C" int __cxa_atexit(void (*handler)(void*), void* argument, void* library);
extern "C" void* __dso_handle;

namespace {

// How long the exit waits for the window thread's shut-down.
constexpr auto patience = std::chrono::seconds(10);

// Where the run is, as far as the exit handler is concerned: not going (or
// over), in the message loop (the handler may post to the application),
// or past it (the window thread is shutting down by itself).
enum class Stage { idle, looping, closing };

// Guarded by lock. The handler and the window thread meet under it; the
// statics here are destroyed only after the handler has run, since they
// were made when the library was loaded.
std::mutex lock;
std::condition_variable parkedchanged;
Stage stage = Stage::idle;
bool exiting = false; // the process is ending: the window thread parks
bool parked = false;
// `exiting` for the window thread's event filter, which reads it unlocked,
// and that thread: the toolkit's exit handlers on the exiting thread send
// events too.
std::atomic<bool> exitingnow{false};
std::atomic<std::thread::id> windowthread{};

void parkhere();
void endatexit();

// Registers the exit handler once more: it runs before every handler
// registered so far.
void registerhandler()
{
  __cxa_atexit([](void*) { endatexit(); }, nullptr, &__dso_handle);
}

// The exit handler. It is also called when the library is unloaded, when
// no run is going.
void endatexit()
{
  std::unique_lock held(lock);
  if (stage == Stage::idle || exiting)
    return;
  exiting = true;
  // From now on no box is shown and no step of the run thread waits for the
  // window thread: its hand-overs are refused and it runs on to its end.
  ShuttingDown = true;
  QuitRequested = true;
  kvp::callqueue().close();
  fastabortrequest();
  if (OnUIThread()) {
    // The process ends from the window thread itself, which will not run
    // its loop again: the run thread is ended here, unless the window
    // thread already waits for it further up.
    held.unlock();
    TForm1* form = Form1.load();
    if (form != nullptr && !form->closewaiting())
      form->endrunthread();
    return;
  }
  // The window thread parks at the next event it takes, in whichever loop
  // it is, a modal box's too: it paints nothing more.
  exitingnow = true;
  if (stage == Stage::looping)
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { parkhere(); }, Qt::QueuedConnection);
  if (!parkedchanged.wait_for(held, patience, [] { return parked; }))
    std::fputs("Tavudlli: the user interface did not end before the process did\n", stderr);
}

// The window thread's watch over its events while the run goes on. Once the
// process is ending, the thread parks at the first event it takes, before
// the event reaches its receiver: nothing is painted any more. The handler
// runs before the handlers registered earlier only, and the toolkit makes
// statics of its own when it first paints a kind of window (a box, say):
// the handler is registered again after the first paint of each window.
class ExitEventWatch : public QObject {
public:
  bool eventFilter(QObject* receiver, QEvent* event) override
  {
    if (exitingnow.load() && std::this_thread::get_id() == windowthread.load())
      parkhere();
    // The pump's wake-ups are made by other threads, under a lock of the
    // toolkit's that the thread sanitizer does not see: they are not read.
    if (qobject_cast<SyncCallPump*>(receiver) != nullptr)
      return false;
    if (event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(receiver);
      if (widget != nullptr && widget->isWindow() && painted_.insert(widget).second)
        QTimer::singleShot(0, this, [] { registerhandler(); });
    }
    return false;
  }

private:
  std::unordered_set<const QWidget*> painted_;
};

// Left to the process's end when the window thread parks.
ExitEventWatch* eventwatch = nullptr;

} // namespace

ProcessExitWatch::ProcessExitWatch()
{
  std::lock_guard held(lock);
  registerhandler();
  windowthread = std::this_thread::get_id();
  eventwatch = new ExitEventWatch;
  QCoreApplication::instance()->installEventFilter(eventwatch);
  stage = Stage::looping;
}

ProcessExitWatch::~ProcessExitWatch()
{
  {
    std::lock_guard held(lock);
    if (stage == Stage::looping)
      stage = Stage::closing;
  }
  delete std::exchange(eventwatch, nullptr);
}

namespace {

// Window thread: tells the handler that it has parked and parks. Told under
// the lock: once it is let go, this thread no longer touches what the exit
// may free.
[[noreturn]] void park(std::unique_lock<std::mutex>& held)
{
  parked = true;
  parkedchanged.notify_all();
  held.unlock();
  for (;;)
    pause();
}

// Window thread, from inside a loop, possibly inside calls that the run
// thread waits for: those calls are let go, since the thread never returns
// to them; the run thread is ended and the engine released.
void parkhere()
{
  kvp::callqueue().abandon();
  ParkIfProcessEnds([] {
    if (TForm1* form = Form1.load())
      form->releaseengine();
  });
}

} // namespace

void ParkIfProcessEnds(const std::function<void()>& release)
{
  std::unique_lock held(lock);
  if (!exiting)
    return;
  held.unlock();
  if (release)
    release();
  held.lock();
  park(held);
}

void EndWatchingProcessExit()
{
  std::unique_lock held(lock);
  if (exiting)
    park(held);
  stage = Stage::idle;
}
