#ifndef KV_ENGINE_GRAPHICS_PRECGRAPH_H
#define KV_ENGINE_GRAPHICS_PRECGRAPH_H

#include <cstdint>

class mplbindi;

/// The precedence graph (window 2, 400 x 600 or the size the planner gave
/// it): every operation row of the line file as a box 14 x 7 at its
/// drawing position spread over the window (the positions fill 400 x 600,
/// each node's number inside the window), an arrow from each
/// predecessor to its successor, green rings around the operations of the
/// highlighted station and red rings around the shown operation, whose
/// name goes into the title bar.
///
/// Two views, by the instance's view flag: as typed in the line file
/// (every row with the predecessors its precedence text and the OPERATION
/// STATION TABLE give it), or as the solver sees it (the solver operations
/// with the solver's predecessor lists, linked rows in their link's
/// colour). A highlighted station or a shown operation that the solution
/// or the line no longer has counts as none. The drawing reads the
/// precedences into lists of its own.
///
/// Thread: the window thread.

/// Draws window 2 for the solution, then asks the host to repaint.
void precgraphdisp(mplbindi& x);

/// One node: solver operation n in the solver view, line-file row n in the
/// file view.
/// @param rowop the solver operation of each line-file row (0xFFFF none),
///   for the variant membership of a row in the file view
void precgraphnode(mplbindi& x, uint32_t n, bool solverview, const uint16_t* rowop);

/// A line from (x1, y1) to (x2, y2) with an open head, 10 pixels long and
/// wide, at its midpoint pointing toward (x2, y2); no head on a line of
/// length 0.
void precgrapharrow(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

#endif
