#include "ui/uiapplication.h"

#include <QObject>

#include <clocale>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "ui/processexit.h"

namespace {

// The toolkit keeps objects it makes during a run (its platform and image
// plugins) until the process ends, bound to the thread that made them. When
// that thread ends first, the toolkit frees the thread's data while those
// objects still refer to it, and its exit handlers then write into the freed
// memory. One object per run that is never deleted keeps a hold on the
// thread's data through the process's exit. It is the toolkit's own class,
// so nothing of it lives in this library, which is unloaded after the run.
void holdthreaddata()
{
  [[maybe_unused]] QObject* hold = new QObject;
#if defined(__SANITIZE_ADDRESS__)
  __lsan_ignore_object(hold);
#endif
}

} // namespace

UIApplication::UIApplication()
{
  // The check's connection to an X display stays open until the toolkit has
  // made its own: an X server whose last client leaves resets itself and
  // refuses connections for a moment.
  XConnection checked;
  if (const std::string problem = displayproblem(&checked); !problem.empty())
    throw std::runtime_error(problem);
  app_ = std::make_unique<QApplication>(argc_, argv_);
  checked.reset();
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName("Quellmark's Genetic Algorithm");
  WatchProcessExitEvents();
  // Opening the queue refuses whatever an earlier run left in it.
  pump_ = std::make_unique<SyncCallPump>();
  buttons_ = std::make_unique<LeftButtonWatch>(pump_.get());
  holdthreaddata();
}

UIApplication::~UIApplication()
{
  // A process that is ending takes the toolkit apart itself.
  ParkIfProcessEnds();
  EndWatchingProcessExitEvents();
  // Calls made after the loop has ended fail at once from here on.
  pump_.reset();
  buttons_.reset();
  app_.reset();
}

void UIApplication::exec()
{
  QApplication::exec();
}
