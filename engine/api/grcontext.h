#ifndef KV_ENGINE_API_GRCONTEXT_H
#define KV_ENGINE_API_GRCONTEXT_H

#include <atomic>
#include <cstdint>

#include "engine/api/tavumgga.h"

class individual;

/// The graphics context that all engine drawing shares: the surface the
/// host lent for the window it selected, the colour of the surface's pen
/// as the engine last set it, the number of the window being drawn, and
/// what the main chart shows.
///
/// Only the window thread draws. The fields that other threads may touch
/// (a window selected around a drawing request from the run thread, a line
/// loaded or released there) are atomic, so that a selection made there
/// and the drawing on the window thread never race; a drawing request from
/// another thread goes to the host's synchronous graph request, never to a
/// drawing call.

/// The pen colour that no pen has: the next pen selection sets one.
inline constexpr uint32_t nopencolor = 0xFF000000u;

extern std::atomic<tavu_dc*> grdc;          ///< the lent surface; null draws nothing
extern std::atomic<uint32_t> grpencolor;    ///< colour of the surface's pen, or `nopencolor`
extern std::atomic<uint8_t> grwindow;       ///< number of the window being drawn or receiving an event
/// The brush last asked for: its colour and its style code (grprimitives.h).
/// Read and written by the window thread only.
extern uint32_t grbrushcolor;
extern int32_t grbrushstyle;
/// The solution the main chart showed last; null until it is first drawn,
/// and again once its line is released or another is loaded.
extern std::atomic<individual*> chartindi;
/// The point of the main chart at which the user last clicked a station.
extern std::atomic<int32_t> chartclickx;
extern std::atomic<int32_t> chartclicky;
/// Raised by the product's status display on the run thread around its
/// graph request, so that the drawing it asks for (on the window thread)
/// shows the progress charts of window 3 instead of the main chart.
extern std::atomic<uint8_t> drawingtaskcurves;

/// The main chart (window 0) is 800 pixels wide and 400 high, with its rows
/// of 16 stations below a band of 20 pixels for the figures and the
/// variant selector. Rows lower than `mainchartrowheight` (more than 64
/// stations) would leave no room for a station's bars between its labels
/// and those of the next row: the chart then grows by whole rows of that
/// height, and the instance asks the host for the window of that size.
inline constexpr int32_t mainchartwidth = 800;
inline constexpr int32_t mainchartdefaultheight = 400;
inline constexpr int32_t mainchartstationsperrow = 16;
inline constexpr int32_t mainchartband = 20;
inline constexpr int32_t mainchartrowheight = 95;
/// The height of the main chart for `stations` stations.
int32_t mainchartheight(int32_t stations);
/// The height the main chart is drawn at: the one last asked of the host.
extern std::atomic<int32_t> grmainheight;

/// The station details (window 1) and the precedence graph (window 2) open
/// at 400 x 600; the planner may enlarge them, or make them as low as
/// `sidewindowleast` (what a screen 768 pixels high leaves below the main
/// chart), and their drawings are laid out to the client size the host
/// last reported (`grsetwinsize`), up to `sidewindowlargest` each way.
inline constexpr int32_t sidewindowwidth = 400;
inline constexpr int32_t sidewindowheight = 600;
inline constexpr int32_t sidewindowleast = 200;
inline constexpr int32_t sidewindowlargest = 8192;
/// The size window 1 or 2 is drawn at; 400 x 600 for any other number.
void sidewindowsize(int32_t window, int32_t& width, int32_t& height);
/// Records the client size of window 1 or 2, held to its limits; false
/// when it is the size recorded before (or the window is another one).
bool setsidewindowsize(int32_t window, int32_t width, int32_t height);

/// Makes `window` the drawing target: the host's `selectgrdevice`, which
/// lends that window's surface; the pen colour forgotten, since the new
/// surface may hold any pen; `grwindow` set. Every drawing of a window and
/// every graph event opens with it.
void selectgrwindow(int32_t window);

/// Forgets what the main chart showed: `chartindi` and the click point.
/// Called when a line is loaded or released, so that no drawing or event
/// reaches a solution of another line.
void forgetchart();

#endif
