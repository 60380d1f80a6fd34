#ifndef KV_TESTS_UI_WINDOWPROBE_H
#define KV_TESTS_UI_WINDOWPROBE_H

// What a test sees of the user-interface library's windows from a thread of
// its own, while the library runs its window thread: work posted to that
// thread, and the search's progress as the text log shows it (the engine's
// counters are the run thread's while it works).

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QTextEdit>
#include <QWidget>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/waitfor.h"

// Runs `work` once on the window thread of the library's application;
// false, without running it, while there is none. The toolkit's own lock
// around its event list is not seen by the thread sanitizer, so the posting
// is ordered before the work and its clean-up by a flag of our own.
inline bool onwindowthread(const std::function<void()>& work)
{
  QCoreApplication* app = QCoreApplication::instance();
  if (!app)
    return false;
  auto posted = std::make_shared<std::atomic<bool>>(false);
  const bool queued = QMetaObject::invokeMethod(
      app,
      [posted, work] {
        while (!posted->load(std::memory_order_acquire))
          std::this_thread::yield();
        work();
      },
      Qt::QueuedConnection);
  posted->store(true, std::memory_order_release);
  return queued;
}

// The text of the library's text log, read on its window thread; empty
// while there is none.
inline std::string logtext()
{
  auto text = std::make_shared<std::promise<std::string>>();
  const bool posted = onwindowthread([text] {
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
