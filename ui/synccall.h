#ifndef KV_UI_SYNCCALL_H
#define KV_UI_SYNCCALL_H

#include <QObject>

#include <functional>

/// Serves the platform's call queue from the window thread's event loop.
///
/// While the object lives, the queue is open with the current thread as its
/// window thread: a closure handed over by another thread wakes the loop with
/// a posted event, and the event drains the queue. Posted events are delivered
/// by every loop of the thread, modal dialogs included, so a call is served
/// while a box is on screen. Destroying the object closes the queue: calls
/// made after the loop has ended fail at once instead of waiting forever.
/// Create it on the window thread after the application object, one per run.
class SyncCallPump : public QObject {
  Q_OBJECT
public:
  explicit SyncCallPump(QObject* parent = nullptr);
  ~SyncCallPump() override;

protected:
  bool event(QEvent* event) override;
};

/// Runs `body` on the window thread: at once when called there, otherwise
/// handed over through the call queue while the caller waits. `InSyncCall`
/// is raised while a handed-over body runs. Returns false, without running
/// `body`, when the hand-over is refused (no window thread serves the queue).
bool RunOnWindowThread(const std::function<void()>& body);

/// Runs `work` on the window thread as `RunOnWindowThread` does and answers
/// its result, or `refused` when the hand-over is refused.
template <class T>
T AnswerOnWindowThread(T refused, const std::function<T()>& work)
{
  T result = refused;
  RunOnWindowThread([&] { result = work(); });
  return result;
}

#endif
