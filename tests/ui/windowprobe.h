#ifndef KV_TESTS_UI_WINDOWPROBE_H
#define KV_TESTS_UI_WINDOWPROBE_H

// What a test sees of the user-interface library's windows from a thread of
// its own, while the library runs its window thread: work posted to that
// thread, and the search's progress as the text log shows it (the engine's
// counters are the run thread's while it works).

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QTextEdit>
#include <QWidget>

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/waitfor.h"

// The work handed to the window thread and not yet run, under its lock.
inline std::mutex& probelock()
{
  static std::mutex lock;
  return lock;
}
inline std::deque<std::function<void()>>& probework()
{
  static std::deque<std::function<void()>> work;
  return work;
}

// Window thread: runs the work handed over, in order.
inline void runprobework()
{
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(probelock());
      if (probework().empty())
        return;
      work = std::move(probework().front());
      probework().pop_front();
    }
    work();
  }
}

// The library's application object, as its window thread makes it known.
// Qt calls `probeseesapplication` on the thread that makes an application,
// from inside its constructor once its event dispatcher is made, and
// `probeforgetsapplication` as the application goes; the store and the
// load order the making before any post of the probe's, which a plain read
// of QCoreApplication::instance() on another thread would not.
inline std::atomic<QCoreApplication*>& probedapplication()
{
  static std::atomic<QCoreApplication*> application{nullptr};
  return application;
}
inline void probeforgetsapplication() { probedapplication().store(nullptr, std::memory_order_release); }
inline void probeseesapplication()
{
  probedapplication().store(QCoreApplication::instance(), std::memory_order_release);
  qAddPostRoutine(probeforgetsapplication);
}
// Registered as the test starts, before the library makes its application.
inline const bool probewatchesapplications = (qAddPreRoutine(probeseesapplication), true);

// Runs `work` once on the window thread of the library's application;
// false, without running it, while there is none. The toolkit's own lock
// around its event list is not seen by the thread sanitizer: the work goes
// through a queue of ours, and the event posted only wakes the window
// thread. The event is made under the queue's lock, which the window thread
// takes before the event is done with and freed, so that its making is
// ordered before its freeing for the sanitizer too.
inline bool probeonwindowthread(const std::function<void()>& work)
{
  QCoreApplication* app = probedapplication().load(std::memory_order_acquire);
  if (!app)
    return false;
  std::lock_guard lock(probelock());
  probework().push_back(work);
  return QMetaObject::invokeMethod(app, [] { runprobework(); }, Qt::QueuedConnection);
}

// Runs `work` on the library's window thread and answers its result; a
// default value when there is no window thread, when its application goes
// before the work has run (the work posted to it is dropped then), or when
// it does not answer within the patience.
template <class T>
T onwindow(const std::function<T()>& work)
{
  auto answer = std::make_shared<std::promise<T>>();
  QCoreApplication* app = probedapplication().load(std::memory_order_acquire);
  if (!probeonwindowthread([answer, work] { answer->set_value(work()); }))
    return T{};
  auto future = answer->get_future();
  const auto end = std::chrono::steady_clock::now() + patience;
  while (future.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
    if (probedapplication().load(std::memory_order_acquire) != app || std::chrono::steady_clock::now() > end)
      return T{};
  return future.get();
}

// Window thread: the graph window of number n; null while there is none.
inline QWidget* graphwindow(int n)
{
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QString("GrWin%1").arg(n))
      return widget;
  return nullptr;
}

// A click of `button` at `at` on the client area of graph window n, as
// the toolkit delivers it.
inline void clickat(int n, QPoint at, Qt::MouseButton button)
{
  onwindow<bool>([n, at, button] {
    QWidget* window = graphwindow(n);
    QWidget* canvas = window != nullptr ? window->findChild<QWidget*>("GrImage") : nullptr;
    if (canvas == nullptr)
      return false;
    const QPointF local(at), global(canvas->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
    return true;
  });
}

// The text of the library's text log, read on its window thread; empty
// while there is none.
inline std::string logtext()
{
  auto text = std::make_shared<std::promise<std::string>>();
  const bool posted = probeonwindowthread([text] {
    std::string found;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == "TxtLogForm")
        if (auto* pane = widget->findChild<QTextEdit*>())
          found = pane->toPlainText().toStdString();
    text->set_value(found);
  });
  auto answer = text->get_future();
  return posted && answer.wait_for(patience) == std::future_status::ready ? answer.get() : std::string();
}

// The generation of the search's last progress line in the log ("   123
// age    45 ..."); -1 before the first.
inline int loggedgeneration()
{
  const std::string log = logtext();
  const size_t age = log.rfind(" age ");
  if (age == std::string::npos)
    return -1;
  const size_t start = log.find_last_not_of("0123456789", age - 1) + 1;
  return start < age ? std::stoi(log.substr(start, age - start)) : -1;
}

#endif
