#ifndef KV_PLATFORM_CALLQUEUE_H
#define KV_PLATFORM_CALLQUEUE_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kvp {

/// Calls handed from any thread to the window thread. Each call is one
/// closure carrying its own arguments; the calling thread waits until the
/// window thread has run it and then reads what the closure left behind.
///
/// The window thread runs the closures in `drain` (its event loop calls it
/// after a wake-up, and so does every modal loop, since they deliver the same
/// wake-ups) and in `waitdraining`, which every wait of the window thread for
/// another thread must use: a thread blocked in a call would otherwise never
/// end. A closed queue refuses every call at once, so a thread calling after
/// the window thread's loop has ended does not hang.
///
/// Thread: `call` from any thread; `open`, `close`, `drain` and
/// `waitdraining` from the window thread; `notify` from any thread.
class CallQueue {
public:
  CallQueue() = default;
  CallQueue(const CallQueue&) = delete;
  CallQueue& operator=(const CallQueue&) = delete;

  /// Makes the calling thread the window thread and starts accepting calls.
  /// `wake` is called when a closure arrives while no wake-up is outstanding
  /// (on the calling thread, with the queue's lock held, so it must only post
  /// a notice); the window side answers it with `drain`.
  void open(std::function<void()> wake);
  /// Refuses every later call and fails every call still waiting to run. A
  /// closure already running finishes. The wake function is dropped.
  void close();
  /// Window thread, when it will never return to the closures it is running
  /// (the process is ending and the thread parks for good): closes the queue
  /// and lets the callers of those closures go on as refused too.
  void abandon();
  bool isopen() const;

  /// Runs `body` on the window thread and waits until it has run. On the
  /// window thread itself `body` runs at once. Returns false, without running
  /// `body`, when the queue is closed or closes before the window thread takes
  /// the closure up.
  bool call(const std::function<void()>& body);

  /// Window thread: runs every waiting closure, including those that arrive
  /// meanwhile. Re-entrant: a closure that opens a modal loop lets the calls
  /// of other threads run inside it.
  void drain();
  /// Window thread: waits until `done()` answers true, running closures as
  /// they arrive. `done` is asked again after each closure and after every
  /// `notify`; the thread whose end is awaited calls `notify` once it has
  /// made `done` true.
  void waitdraining(const std::function<bool()>& done);
  /// Wakes `waitdraining` to ask its `done` again.
  void notify();

  /// True on the thread that opened the queue.
  bool onwindowthread() const;

private:
  // A caller spins a while on its call's state before it sleeps: most
  // calls are short, and a wake-up through the kernel can cost more than
  // the call. The state is written under m_ only.
  struct Call {
    enum class State { waiting, running, ran, refused };
    const std::function<void()>* body;
    std::atomic<State> state;
    bool over() const
    {
      const State now = state.load(std::memory_order_acquire);
      return now == State::ran || now == State::refused;
    }
  };

  // The caller holds the lock; runs the front closure with the lock released.
  void runfront(std::unique_lock<std::mutex>& lock);

  mutable std::mutex m_;
  std::condition_variable arrived_; // window side: a closure or a notice came
  std::condition_variable finished_; // callers: a closure ran or was refused
  std::deque<Call*> calls_;          // guarded by m_
  std::vector<Call*> running_;       // guarded by m_; innermost last
  std::function<void()> wake_;       // guarded by m_
  bool open_ = false;                // guarded by m_
  bool wakeposted_ = false;          // guarded by m_
  unsigned notices_ = 0;             // guarded by m_
  std::thread::id window_;           // guarded by m_
};

/// The process's one call queue (held by libkvplatform, so that the engine
/// and the user interface share it).
CallQueue& callqueue();

} // namespace kvp

#endif
