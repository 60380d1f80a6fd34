#include "ui/processexit.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "engine/api/tavumgga.h"
#include "platform/callqueue.h"
#include "ui/mainform.h"
#include "ui/runglobals.h"
#include "ui/uiglobals.h"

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
bool registered = false; // the handler, once for each load

// The exit handler. It is also called when the library is unloaded, when
// no run is going.
void endatexit()
{
  std::unique_lock held(lock);
  if (stage == Stage::idle)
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
  // Every loop of the window thread ends, a modal box's too, and the
  // shut-down after the main loop follows.
  if (stage == Stage::looping)
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  if (!parkedchanged.wait_for(held, patience, [] { return parked; }))
    std::fputs("Tavudlli: the user interface did not end before the process did\n", stderr);
}

} // namespace

ProcessExitWatch::ProcessExitWatch()
{
  std::lock_guard held(lock);
  if (!registered)
    registered = std::atexit(endatexit) == 0;
  stage = Stage::looping;
}

ProcessExitWatch::~ProcessExitWatch()
{
  std::lock_guard held(lock);
  if (stage == Stage::looping)
    stage = Stage::closing;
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
