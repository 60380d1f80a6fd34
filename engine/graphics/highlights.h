#ifndef KV_ENGINE_GRAPHICS_HIGHLIGHTS_H
#define KV_ENGINE_GRAPHICS_HIGHLIGHTS_H

#include <cstdint>

class mplbindi;

/// Highlights drawn over the main chart (window 0) as it stands: one
/// operation's segment, or the predecessors or successors of an operation
/// along the precedence lists. They last until the chart's next drawing.
///
/// Thread: the window thread.

/// Draws over the segment that the main chart drew for solver operation
/// `op`: filled with `fill` and outlined with `pen` (hatched in the pen's
/// colour with `hatched`), bevelled twice, and, when more than 14 pixels
/// high, numbered with the operation's row (white on dark grey with
/// `plain`, else black on orange). Then the station's spread markers,
/// while the spread is shown and the station holds several operations.
/// An operation that names none of the solution's logs "Problem no op
/// found." and draws nothing; one on no drawn segment draws nothing.
void highlightop(mplbindi& x, int32_t op, uint32_t fill, uint32_t pen, bool hatched, bool plain);

/// Highlights every operation that precedes `op` directly or through
/// others, once each, red and darker at every level away from `op`: a walk
/// of the predecessor lists in depth-first order (the direct predecessors
/// of an operation highlighted before the walk goes on from the first of
/// them), each operation walked from once, without recursion.
void markpredecessors(mplbindi& x, uint16_t op);
/// The same along the successor lists, in teal shades.
void marksuccessors(mplbindi& x, uint16_t op);

/// The action "More information on this operation" of the station
/// details: of the station picked by the main-chart point (clickx, clicky),
/// the operation whose segment in the details' column holds the pixel row
/// y (x strictly between 15 and 115) gets its text block enlarged; the
/// details are redrawn, with no operation enlarged when y is on none.
void pickoperation(mplbindi& x, int32_t clickx, int32_t clicky, int32_t px, int32_t py);

#endif
