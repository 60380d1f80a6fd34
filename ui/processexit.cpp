#include "ui/processexit.h"

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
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
// over), starting (the window thread makes the application and the forms
// and starts the engine), in the message loop (the handler may post to the
// application), or past it (the window thread is shutting down by itself).
enum class Stage { idle, starting, looping, closing };

// Guarded by lock. The handler and the window thread meet under it; the
// statics here are destroyed only after the handler has run, since they
// were made when the library was loaded.
std::mutex lock;
std::condition_variable parkedchanged;
Stage stage = Stage::idle;
bool exiting = false; // the process is ending: the window thread parks
bool parked = false;
// `exiting`, for the library's statics, which read it unlocked.
std::atomic<bool> ending{false};
// The window thread parks at its next park point: `exiting`, when another
// thread ends the process (the toolkit's exit handlers on the exiting
// thread send events too), for the threads that read it unlocked.
std::atomic<bool> exitingnow{false};
// The kernel id of the thread that ends the process.
std::atomic<pid_t> exitthread{0};
std::atomic<std::thread::id> windowthread{};
// Window thread only: the steps under way that it must not park inside.
int deferred = 0;

void parkhere();
void endatexit();

// Registers the exit handler once more: it runs before every handler
// registered so far.
void registerhandler()
{
  __cxa_atexit([](void*) { endatexit(); }, nullptr, &__dso_handle);
}

// The engine's end for a process that is ending, on the thread that holds
// the engine's run or on the window thread while none does. The line data
// behind the host's handle is left to the process's end with the rest of
// its memory.
void releaseengine()
{
  if (ThreadsHeld.exchange(false))
    ResumeAllThreads();
  if (ga_exitcleanup() != 0)
    ApplicationCreated = false;
}

// The exit handler. It is also called when the library is unloaded, when
// no run is going.
void endatexit()
{
  std::unique_lock held(lock);
  if (stage == Stage::idle || exiting)
    return;
  exiting = true;
  exitthread = gettid();
  ending = true;
  // The engine takes its exit's clean-up from now on.
  ga_processending();
  // From now on no box is shown and no step of the run thread waits for the
  // window thread: its hand-overs are refused and it runs on to its end.
  ShuttingDown = true;
  QuitRequested = true;
  kvp::callqueue().close();
  fastabortrequest();
  if (std::this_thread::get_id() == windowthread.load()) {
    // The process ends from the window thread itself, which will not run
    // its loop again: the run thread is ended here, unless the window
    // thread already waits for it further up, and the engine released,
    // unless its start-up is under way further up.
    held.unlock();
    TForm1* form = Form1.load();
    if (deferred == 0 && (form == nullptr || !form->closewaiting())) {
      if (form != nullptr)
        form->endrunthread();
      releaseengine();
    }
    return;
  }
  // The window thread parks at its next park point; a wait of its for the
  // run thread, which may be the thread that ends the process, looks again.
  exitingnow = true;
  kvp::callqueue().notify();
  if (stage == Stage::looping)
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { parkhere(); }, Qt::QueuedConnection);
  if (!parkedchanged.wait_for(held, patience, [] { return parked; })) {
    std::fputs("Tavudlli: the user interface did not end before the process did\n", stderr);
    return;
  }
  // The run thread that ends the process holds the engine's run, which the
  // window thread left to it.
  held.unlock();
  TForm1* form = Form1.load();
  if (form != nullptr && form->isrunthread(gettid()))
    releaseengine();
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
    if (exitingnow.load() && deferred == 0 && std::this_thread::get_id() == windowthread.load())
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

// Window thread, from inside a loop or a step of the start-up or the
// shut-down, possibly inside calls that the run thread waits for: those
// calls are let go, since the thread never returns to them; the run thread
// is ended and the engine released, unless the run thread is the one that
// ends the process: it never ends, and it holds the engine's run.
void parkhere()
{
  kvp::callqueue().abandon();
  TForm1* form = Form1.load();
  if (form == nullptr || !form->isrunthread(exitthread.load())) {
    if (form != nullptr)
      form->endrunthread();
    releaseengine();
  }
  std::unique_lock held(lock);
  park(held);
}

} // namespace

bool StartWatchingProcessExit()
{
  std::lock_guard held(lock);
  if (exiting)
    return false;
  registerhandler();
  windowthread = std::this_thread::get_id();
  stage = Stage::starting;
  return true;
}

void WatchProcessExitEvents()
{
  // The toolkit makes the statics of its painting, its fonts and its
  // style's icons when it first uses them: made here, before the handler is
  // registered again, they are freed only after it has run, while the
  // forms and the engine's start-up use them.
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.drawImage(0, 0, QImage(4, 4, QImage::Format_RGB32));
    painter.drawLine(0, 0, 7, 7);
    painter.drawText(0, 7, "0");
  }
  QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton);
  {
    std::lock_guard held(lock);
    registerhandler();
  }
  eventwatch = new ExitEventWatch;
  QCoreApplication::instance()->installEventFilter(eventwatch);
}

void EndWatchingProcessExitEvents()
{
  delete std::exchange(eventwatch, nullptr);
}

ProcessExitWatch::ProcessExitWatch()
{
  ParkIfProcessEnds();
  std::lock_guard held(lock);
  stage = Stage::looping;
}

ProcessExitWatch::~ProcessExitWatch()
{
  std::lock_guard held(lock);
  if (stage == Stage::looping)
    stage = Stage::closing;
}

ProcessExitDeferred::ProcessExitDeferred()
{
  ++deferred;
  std::lock_guard held(lock);
  if (stage == Stage::starting)
    registerhandler();
}

ProcessExitDeferred::~ProcessExitDeferred()
{
  --deferred;
  ParkIfProcessEnds();
}

void ParkIfProcessEnds()
{
  if (exitingnow.load() && deferred == 0)
    parkhere();
  // Each step of the start-up makes statics of the toolkit's.
  std::lock_guard held(lock);
  if (stage == Stage::starting)
    registerhandler();
}

bool ProcessEndsOnThread(pid_t tid)
{
  return exitingnow.load() && exitthread.load() == tid;
}

bool ProcessEnding()
{
  return ending.load();
}

void EndWatchingProcessExit()
{
  std::unique_lock held(lock);
  if (exiting) {
    held.unlock();
    ParkIfProcessEnds();
  }
  stage = Stage::idle;
}
