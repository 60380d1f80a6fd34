#ifndef KV_TESTS_UI_WHENPOLLED_H
#define KV_TESTS_UI_WHENPOLLED_H

#include <QObject>
#include <QTimer>

#include <functional>

/// Runs `action` once `condition` holds, asked every 5 ms from the event
/// loop of `owner`'s thread by a timer `owner` holds. A run thread that
/// sets an atomic the condition reads orders its work before the action
/// in a way the thread sanitizer sees, which an event it posted would not.
inline void whenpolled(QObject* owner, std::function<bool()> condition, std::function<void()> action)
{
  auto* poll = new QTimer(owner);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, condition = std::move(condition), action = std::move(action)] {
    if (!condition())
      return;
    poll->stop();
    action();
  });
  poll->start(5);
}

#endif
