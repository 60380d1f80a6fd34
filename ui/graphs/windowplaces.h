#ifndef KV_UI_GRAPHS_WINDOWPLACES_H
#define KV_UI_GRAPHS_WINDOWPLACES_H

/// Where the graph windows come up when the layout file gives them no
/// place (a first start, or a window it does not name), and the control
/// window's buttons kept in sight.
///
/// The windows are laid out on the primary screen's available area, their
/// frames apart: the main chart at the top left; the control window to its
/// right, or, on a screen too narrow for both side by side, in the bottom
/// right corner; the first secondary window below the main chart and the
/// second below the control window (or, without room to the right of the
/// main chart, beside the first), each at most as high as the engine made
/// it and no higher than the room left below it, as far as the window's
/// limits allow. A frame not known yet (a window not shown) counts a title
/// bar and borders as large as a desktop's usual ones.
///
/// Thread: window thread.

/// Lays out the graph windows that have no saved place and have not come
/// up yet.
void PlaceUnsettledWindows();

/// The windows shown now keep their places from here on: a later layout
/// leaves them where they are (the planner may have moved them).
void SettleShownWindows();

/// Brings the control window to the front when a shown graph window's
/// frame lies over its button bar; once at once and once more a moment
/// later, after the window manager has put newly shown windows on top.
void KeepControlButtonsInFront();

#endif
