#ifndef KV_UI_PROCESSEXIT_H
#define KV_UI_PROCESSEXIT_H

#include <functional>

/// The library's end when the process ends during a run of the user
/// interface: the host calls `exit` on a thread of its own (the Java virtual
/// machine's `System.exit`) while the window thread, the run thread and the
/// engine's workers still work.
///
/// The process's exit handlers then free the statics of the toolkit, of the
/// engine and of this library in turn. Before they do, the handler that
/// `ProcessExitWatch` registers ends the run: no box is shown any more, no
/// hand-over to the window thread is taken, and the search is stopped at
/// once. The window thread, at the next event it takes in whichever loop it
/// is (a modal box's too), lets go of the hand-overs it is running, ends the
/// run thread, releases the engine and its workers, and then parks for
/// good: it paints nothing more, frees neither the windows nor the
/// application, whose toolkit the exit is taking apart, and never returns
/// into the host, which the exit is ending. The handler waits for it (10 s
/// at most) and lets the exit go on.
///
/// An exit handler runs before the handlers registered earlier, so the
/// handler is registered once the toolkit and the forms are made, and
/// ahead of it only what is made afterwards is freed.
///
/// Thread: `ProcessExitWatch` and `EndWatchingProcessExit` on the window
/// thread; the handler on whichever thread calls `exit`.

/// Made right before the window thread enters its message loop: registers
/// the handler (once for each load of the library) and marks the run as
/// going. Its end, however the loop ends and before the application goes:
/// the handler no longer reaches the application.
class ProcessExitWatch {
public:
  ProcessExitWatch();
  ~ProcessExitWatch();
  ProcessExitWatch(const ProcessExitWatch&) = delete;
  ProcessExitWatch& operator=(const ProcessExitWatch&) = delete;
};

/// Window thread, on its way out once the loop has ended: when the process
/// is ending, runs `release` (the engine's end), tells the handler and never
/// returns, leaving the windows and the application to the process's end;
/// otherwise returns at once.
void ParkIfProcessEnds(const std::function<void()>& release = {});

/// Once the forms, the engine and the application are gone: the run is over
/// for the handler (or, when the process is ending, as `ParkIfProcessEnds`).
void EndWatchingProcessExit();

#endif
