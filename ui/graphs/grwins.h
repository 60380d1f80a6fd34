#ifndef KV_UI_GRAPHS_GRWINS_H
#define KV_UI_GRAPHS_GRWINS_H

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

class Tgraphwin;

/// The graph windows of a run and the state the engine's graph callbacks
/// keep about them: window 0 (`MainGrWin`), made with the forms, and the
/// secondary windows 1 to 24 (`GrWins`), made when the engine sizes them.
///
/// Thread: the window thread owns all of it; the fields other threads read
/// (the current window's number, the flags the run thread tests) are atomic.

inline constexpr int32_t secondarywindows = 24;

/// Window 0, while it exists.
extern Tgraphwin* MainGrWin;
/// Windows 1 to 24 at index n - 1; null until the engine sizes window n.
extern std::array<Tgraphwin*, secondarywindows> GrWins;
/// The window the engine draws on; numbers above 24 select none.
extern std::atomic<int32_t> CurGrWin;
/// The saved window states: character n for window n, "0" hidden, "1"
/// minimised, "2" shown; a missing character is none of these. At load 31
/// characters "0"; the start-up sets those of a first start when no layout
/// file says otherwise (layoutini.h).
extern std::string GrWinState;
/// Reopen the secondary windows the saved states mark shown.
extern bool ReopenSecWins;
/// The secondary windows are on (Window menu "2ndary graph On/Off").
extern bool SecWinsShown;
/// The graph windows were shown for the current line.
extern std::atomic<bool> GrShownOnce;
/// Raised while the program itself makes, shows or hides graph windows, so
/// that the windows record no state change of their own.
extern std::atomic<bool> GrWinsChanging;
/// A graph display was asked for since the last load.
extern std::atomic<bool> GrRequested;
/// The control window (-1 none), one designated before it was made (-1
/// none), and whether one was designated at all.
extern std::atomic<int32_t> ControlWinNo;
extern std::atomic<int32_t> PendingControlWinNo;
extern std::atomic<bool> ControlDesignated;
/// The first size request for window 0 is ignored (set at load).
extern bool SkipMainSize;
/// Captions for secondary windows titled before they were made.
extern std::array<QString, secondarywindows> PendingTitles;
/// The divisor of the mouse repeat (0 at load).
extern std::atomic<int32_t> MouseRepeat;
/// The pixel depth of the graph bitmaps: 15, 16, 24 or 32.
extern std::atomic<int32_t> PixelDepth;

/// The window of number n: 0 the main one, 1 to 24 a secondary one;
/// null for any other number and for a window not made yet.
Tgraphwin* GraphWindow(int32_t n);
/// The control window; null when none.
Tgraphwin* ControlWindow();
/// Lends the engine the surface of the current window (`CurGrWin`), or
/// none when that window does not exist. Window thread.
void PushCurrentGrEnv();
/// The state of a new load of the library: no secondary windows, window 0
/// current, no control window, the first size request for window 0 to be
/// ignored. Window thread.
void ResetGraphWindows();
/// Frees the secondary windows (window 0 goes with the forms). Window
/// thread, after the run thread has ended.
void FreeGraphWindows();

#endif
