#ifndef KV_UI_PROCESSEXIT_H
#define KV_UI_PROCESSEXIT_H

#include <sys/types.h>

/// The library's end when the process ends during a run of the user
/// interface: the host calls `exit` on a thread of its own (the Java virtual
/// machine's `System.exit`), or on the run thread from an engine callback,
/// at any moment from `jlibmain`'s start on, while the window thread, the
/// run thread and the engine's workers still work.
///
/// The process's exit handlers then free the statics of the toolkit, of the
/// engine and of this library in turn. Before they do, the handler that
/// `StartWatchingProcessExit` registers ends the run: no box is shown any
/// more, no hand-over to the window thread is taken, the search is stopped
/// at once, and the engine is told that the process is ending
/// (`ga_processending`), which alone lets its exit's clean-up be taken. The
/// window thread then parks for good at its next park point: at the next
/// event it takes, in whichever loop it is (a modal box's too, such as a
/// close's question during a run), and at the steps of the start-up and of
/// the shut-down that call `ParkIfProcessEnds`. Before it parks it lets go
/// of the hand-overs it is running, releases the holds it put on the run
/// thread and the engine's workers (an open question of a close, Hold),
/// ends the run thread and releases the engine and its workers; it paints
/// nothing more, frees neither the windows nor the application, whose
/// toolkit the exit is taking apart, and never returns into the host, which
/// the exit is ending. The handler waits for it and lets the exit go on.
///
/// The engine is released by the thread that holds its run, also when that
/// thread is inside an engine export it never returns to (the close's
/// question "End the optimization and return the results?" on the window
/// thread): the process's clean-up of the engine is taken there. When the
/// run thread itself ends the process, the window thread neither waits for
/// it nor releases the engine: the run thread releases it once the window
/// thread has parked.
///
/// The engine's start-up on the window thread is not parked inside: its
/// steps (`ProcessExitDeferred`) run to their end, with no box once the
/// process is ending, and park right after.
///
/// What this does not cover. An exit handler runs before the handlers
/// registered earlier only, and the toolkit makes statics of its own when
/// it first does a thing (loads its plugins, paints, makes a style's icon,
/// paints a kind of window). The handler is registered at `jlibmain`'s
/// start, again once the application is made (after a first paint, a first
/// text and a first icon of the style, so that their statics come before
/// it), after each form, around the engine's start-up, before the message
/// loop and after the first paint of each window. A static of the toolkit
/// made first between two of these registrations is freed before the
/// handler runs; when the window thread uses it again before it parks, the
/// process crashes in the toolkit. That is so above all for an exit while
/// the toolkit's application and the forms are being made, which makes the
/// most of them. Only an end step that runs before the process's exit
/// handlers (on the Java road a shutdown hook of the bridge, which it does
/// not have) would not depend on that order. And the handler waits 10 s at
/// most for the window thread, which does not park while a step of the
/// start-up or a call of the engine on it does not return: the exit then
/// goes on, and says so on the error stream.
///
/// Thread: the handler on whichever thread calls `exit`; the rest on the
/// window thread.

/// `jlibmain`'s start: registers the handler and marks the run as starting.
/// False when the process is already ending: the run must not start.
bool StartWatchingProcessExit();

/// The application is made: the window thread parks at the events it takes
/// from now on when the process is ending. `EndWatchingProcessExitEvents`,
/// before the application goes, ends that.
void WatchProcessExitEvents();
void EndWatchingProcessExitEvents();

/// Made right before the window thread enters its message loop: the
/// handler may now post to the application. Its end, however the loop ends
/// and before the application goes: the handler no longer reaches the
/// application.
class ProcessExitWatch {
public:
  ProcessExitWatch();
  ~ProcessExitWatch();
  ProcessExitWatch(const ProcessExitWatch&) = delete;
  ProcessExitWatch& operator=(const ProcessExitWatch&) = delete;
};

/// A step of the window thread that must run to its end before the thread
/// may park (the engine's start-up, which it would leave half made): the
/// events it takes meanwhile do not park the thread; its end is a park
/// point.
class ProcessExitDeferred {
public:
  ProcessExitDeferred();
  ~ProcessExitDeferred();
  ProcessExitDeferred(const ProcessExitDeferred&) = delete;
  ProcessExitDeferred& operator=(const ProcessExitDeferred&) = delete;
};

/// Window thread, at a step of the start-up or of the shut-down: when the
/// process is ending, lets go of the hand-overs, ends the run thread,
/// releases the engine, tells the handler and never returns, leaving the
/// windows and the application to the process's end; otherwise returns at
/// once.
void ParkIfProcessEnds();

/// Whether the process is ending on the thread of kernel id `tid`.
bool ProcessEndsOnThread(pid_t tid);

/// Whether the process is ending during a run: nothing of the run's may
/// call into the engine any more from the library's statics.
bool ProcessEnding();

/// `jlibmain`'s end, once the forms, the engine and the application are
/// gone: the run is over for the handler (or, when the process is ending,
/// as `ParkIfProcessEnds`).
void EndWatchingProcessExit();

#endif
