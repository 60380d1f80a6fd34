// The precedence graph window.
#include "engine/graphics/precgraph.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/api/callbacks.h"
#include "engine/api/grcontext.h"
#include "engine/graphics/chartcolours.h"
#include "engine/graphics/chartlayout.h"
#include "engine/graphics/grprimitives.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbinstance.h"
#include "engine/linefile/linetables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "engine/linefile/predecessors.h"

namespace {

constexpr int32_t ringradius = 20;

// The line file's drawing positions span x = 2 to 368 and y = 25 to 588
// (graphextent.h), the 400 x 600 window the graph opens at. They are
// spread over the window's size, less a margin at the right and at the
// bottom where the last nodes' marks and numbers go: a number is written
// 9 pixels below its node's top, in a font of at most 16 pixels.
constexpr float spanleft = 2.0f, spantop = 25.0f, spanwidth = 366.0f, spanheight = 563.0f;
constexpr float rightmargin = 32.0f, bottommargin = 25.0f;

// The graph window's size in pixels and the factors that stretch the line file's drawing positions
// onto it.
struct graphframe {
  int32_t width = sidewindowwidth, height = sidewindowheight;
  float sx = 1.0f, sy = 1.0f;
};

// Shared by all the position helpers below. takegraphsize must refresh it before nodex, nodey,
// centrex or centrey is used, else nodes land where the window's former size put them.
graphframe graphspan;

void takegraphsize()
{
  sidewindowsize(2, graphspan.width, graphspan.height);
  // A width of 400 gives (400 - 2 - 32) / 366 = 1, so positions stay as they are; a width of 800
  // gives about 2.09. A height of 600 gives 550 / 563, slightly less than 1, to make room for the
  // bottom margin.
  graphspan.sx = (static_cast<float>(graphspan.width) - spanleft - rightmargin) / spanwidth;
  graphspan.sy = (static_cast<float>(graphspan.height) - spantop - bottommargin) / spanheight;
}

// A row's node's top left corner in the window.
float nodex(const orgoptype& row) { return spanleft + (row.drawx - spanleft) * graphspan.sx; }
float nodey(const orgoptype& row) { return spantop + (row.drawy - spantop) * graphspan.sy; }

// The number of rows that may be indexed in orgfile->ops: 0 without a line file or with a negative
// count, and at most the size of the vector. Row numbers are checked against it before a node is
// drawn.
size_t rowcount() { return orgfile != nullptr ? std::min<size_t>(static_cast<size_t>(std::max(orgfile->nops, 0)), orgfile->ops.size()) : 0; }

// A pixel of a row's drawing position plus an offset, the sum taken in
// floating point and truncated.
int32_t at(float base, float offset) { return pixel(base + offset); }

// The centre of a row's node, for arrows and rings.
float centrex(size_t row) { return nodex(orgfile->ops[row]) + 7.0f; }
// Together with centrex this is the middle of the node's box of 14 by 7 pixels, in whole pixels.
float centrey(size_t row) { return nodey(orgfile->ops[row]) + 3.0f; }

// Two bright circles, one pixel right and one pixel down, lie under a dark one and make the ring
// look raised. The brush is hollow so that the node inside stays visible.
void rings(size_t row, uint32_t bright, uint32_t dark)
{
  const float cx = centrex(row), cy = centrey(row);
  usebrush(0x00DFFF, brushhollow);
  usepen(bright);
  drawcircle(pixel(cx + 1.0f), pixel(cy), ringradius);
  drawcircle(pixel(cx), pixel(cy + 1.0f), ringradius);
  usepen(dark);
  drawcircle(pixel(cx), pixel(cy), ringradius);
}

void arrowbetween(size_t from, size_t to)
{
  precgrapharrow(pixel(centrex(from)), pixel(centrey(from)), pixel(centrex(to)), pixel(centrey(to)));
}

// The solver operation of every row: by its own row, else by its link.
std::vector<uint16_t> rowoperations(size_t rows)
{
  std::vector<uint16_t> rowop(rows, noop);
  std::vector<uint16_t> linkop(MAXNBLINKS, noop);
  for (const operation& op : mplbdata.operations) {
    if (op.row < rows && rowop[op.row] == noop)
      rowop[op.row] = op.index;
    if (op.link < linkop.size() && linkop[op.link] == noop)
      linkop[op.link] = op.index;
  }
  for (size_t r = 0; r < rows; ++r) {
    const int32_t link = orgfile->ops[r].link;
    if (rowop[r] == noop && link >= 0 && static_cast<size_t>(link) < linkop.size())
      rowop[r] = linkop[static_cast<size_t>(link)];
  }
  return rowop;
}

// The group at a display position of the station order; nogroup when the
// solution has no station there.
uint16_t highlightedgroup(const mplbindi& x, const mplbinstance* problem)
{
  if (problem == nullptr || x.groups == nullptr || problem->highlightedstation < 0 ||
      problem->highlightedstation >= x.k)
    return nogroup;
  return x.stationorder[problem->highlightedstation];
}

// The operation data of a node, from the solver record or the line file.
struct nodedata {
  size_t row = 0;
  int32_t kind = 0;
  bool fixed = false;
  int64_t link = -1;
  bool placed = false; ///< on a station of the line file that it may not leave
};

// Fills the node from operation n of the solver or from row n of the line file, depending on the
// view. False means that there is nothing to draw, and the caller must then leave the node unused.
bool nodeof(uint32_t n, bool solverview, nodedata& node)
{
  const size_t rows = rowcount();
  if (solverview) {
    if (n >= mplbdata.operations.size())
      return false;
    const operation& op = mplbdata.operations[n];
    // The solver's nolink becomes -1 here, so that a test for a negative link serves both views.
    node = {op.row, op.kind, op.timemode == timesfixed, op.link == nolink ? -1 : int64_t{op.link},
            op.filestation != nofilestation && op.movable == 0};
  } else {
    if (n >= rows)
      return false;
    const orgoptype& r = orgfile->ops[n];
    node = {n, r.kind, r.fixed != 0, r.link, r.station != -1 && r.movable == 0};
  }
  // A solver operation carries its own row number, which has to exist in the line file before the
  // caller reads the drawing position from it.
  return node.row < rows;
}

} // namespace

// Draws the line and puts the arrow head at its middle rather than its end, where the node's box
// would cover it.
void precgrapharrow(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  drawline(x1, y1, x2, y2);
  const float mx = (static_cast<float>(x1) + static_cast<float>(x2)) / 2.0f;
  const float my = (static_cast<float>(y1) + static_cast<float>(y2)) / 2.0f;
  const float length = std::hypot(mx - static_cast<float>(x1), my - static_cast<float>(y1));
  // Both ends on the same point give no direction, and the divisions below would be by zero.
  if (length == 0.0f)
    return;
  // A step of 5 pixels along the line; turned by a right angle it also gives the sideways spread
  // of the head. From (0, 0) to (100, 0) the tip is at (55, 0) and the two strokes start at (45,
  // 5) and (45, -4).
  const float dx = (mx - static_cast<float>(x1)) * 5.0f / length;
  const float dy = (my - static_cast<float>(y1)) * 5.0f / length;
  const float tx = mx + dx, ty = my + dy;
  const float bx = mx - dx + 0.5f, by = my - dy + 0.5f;
  drawline(pixel(bx - dy), pixel(by + dx), pixel(tx), pixel(ty));
  drawline(pixel(bx + dy), pixel(by - dx), pixel(tx), pixel(ty));
}

// Draws one node with its marks. It takes the window size itself, so it also works apart from a
// full drawing. rowop is read in the line-file view alone and may be null.
void precgraphnode(mplbindi& x, uint32_t n, bool solverview, const uint16_t* rowop)
{
  nodedata node;
  if (!nodeof(n, solverview, node))
    return;
  const orgoptype& row = orgfile->ops[node.row];
  takegraphsize();
  const float px = nodex(row), py = nodey(row);
  const int32_t left = at(px, 0), top = at(py, 0), right = at(px, 14), bottom = at(py, 7);

  const int32_t variant = chartvariant(x);
  if (variant >= 0) {
    // In the solver view n is already the operation; in the other view it is a row that needs
    // translating. Without a table the result is noop, and a value beyond the operations is
    // painted grey as not belonging to the variant.
    uint16_t op = solverview ? static_cast<uint16_t>(n) : rowop != nullptr ? rowop[n] : noop;
    const bool member = op < mplbdata.operations.size() && mplbdata.operations[op].invariant(variant);
    usepen(0x202020);
    usebrush(member ? 0x00DFFF : 0xB0B0B0, brushsolid);
    drawrect(left, top, right, bottom);
    // While a variant is selected, membership is all that is shown: kinds, marks and numbers are
    // left out.
    return;
  }

  // The marks surround the box without overlapping it: fixed times below its left end, the link
  // colour 6 pixels to the left, the station placement 8 pixels to the right.
  if (node.fixed) {
    usepen(0x00007F);
    usebrush(0x0000FF, brushsolid);
    drawrect(left, bottom, at(px, 5), at(py, 12));
  }
  if (node.link >= 0) {
    usepen(0x000000);
    usebrush(linkcolour(node.link), brushsolid);
    drawrect(at(px, -6), top, left, bottom);
  }
  if (node.placed) {
    usebrush(0xFFFF00, brushsolid);
    usepen(solverview ? 0x00007F : 0x000000);
    drawrect(right, top, at(px, 22), bottom);
  }
  // The kinds side by side across the node's 14 pixels.
  const std::span<const kindcolours> parts = kindparts(node.kind);
  const int32_t count = static_cast<int32_t>(parts.size());
  for (int32_t j = 0; j < count; ++j) {
    usepen(parts[static_cast<size_t>(j)].pen);
    usebrush(parts[static_cast<size_t>(j)].brush, brushsolid);
    // Multiplying before dividing spreads the rounding and leaves no gap: three kinds get the
    // edges 0, 4, 9 and 14. Each part ends where the next begins.
    drawrect(at(px, static_cast<float>(14 * j / count)), top, at(px, static_cast<float>(14 * (j + 1) / count)),
             bottom);
  }
  if (count == 0)
    drawrect(left, top, right, bottom);

  const auto* problem = dynamic_cast<const mplbinstance*>(x.inst);
  if (problem != nullptr && problem->shownumbers != 0) {
    usepen(0x000000);
    outlinedtext(at(px, 5), at(py, 12), charttext("%d", static_cast<int>(node.row)), false);
  }
}

// Redraws the whole graph in layers: background and grid, node shadows, arrows, nodes, then rings
// and the shown operation's name. Arrows run from centre to centre, so the nodes must come after
// them to cover the ends. Window 2 stays selected on return.
void precgraphdisp(mplbindi& x)
{
  selectgrwindow(2);
  takegraphsize();
  const int32_t width = graphspan.width, height = graphspan.height;
  usebrush(0xE0E0E0, brushsolid);
  usepen(0xB0B0B0);
  drawrect(0, 0, width, height);
  for (int32_t gx = 0; gx < width; gx += 50)
    drawline(gx, 20, gx, height);
  for (int32_t gy = 20; gy < height; gy += 50)
    drawline(0, gy, width, gy);
  usepen(0x505050);
  usebrush(0xFF2020, brushsolid);
  drawrect(0, 0, width, 20);

  const size_t rows = rowcount();
  usebrush(0xB0B0B0, brushsolid);
  usepen(0xB0B0B0);
  for (size_t r = 0; r < rows; ++r) {
    const float px = nodex(orgfile->ops[r]), py = nodey(orgfile->ops[r]);
    drawrect(at(px, 3), at(py, 3), at(px, 17), at(py, 10));
  }

  const auto* problem = dynamic_cast<const mplbinstance*>(x.inst);
  const uint16_t station = highlightedgroup(x, problem);
  const group* highlighted = station != nogroup ? &x.groups[station] : nullptr;
  // Without a problem record there is no view setting to read, and the line file's view is used.
  if (problem == nullptr || problem->viewastyped != 0) {
    // As typed in the line file.
    usepen(0x000000);
    std::vector<uint16_t> preds;
    int32_t direct = 0;
    for (size_t r = 0; r < rows; ++r) {
      predecessorsof(*orgfile, static_cast<int32_t>(r), preds, direct);
      for (uint16_t p : preds)
        if (p < rows)
          arrowbetween(p, r);
    }
    // Built once for all the rows, because each table needs a pass over all the operations.
    const std::vector<uint16_t> rowop = rowoperations(rows);
    for (size_t r = 0; r < rows; ++r)
      precgraphnode(x, static_cast<uint32_t>(r), false, rowop.data());
    for (uint16_t j = 0; highlighted != nullptr && j < highlighted->count; ++j) {
      const uint16_t op = x.objects[highlighted->first + j];
      // An operation that is out of range gets the value rows, which the next test rejects
      // together with rows missing from the file.
      const size_t v = op < mplbdata.operations.size() ? mplbdata.operations[op].row : rows;
      if (v >= rows)
        continue;
      const int32_t link = orgfile->ops[v].link;
      if (link < 0) {
        rings(v, 0x00FF00, 0x007F00);
        continue;
      }
      // Linked rows belong together, so every row that shares the link gets its ring, not just the
      // operation's own.
      for (size_t r = 0; r < rows; ++r)
        if (orgfile->ops[r].link == link)
          rings(r, 0x00FF00, 0x007F00);
    }
  } else {
    // As the solver sees it.
    for (size_t r = 0; r < rows; ++r) {
      const orgoptype& row = orgfile->ops[r];
      if (row.link < 0)
        continue;
      usepen(0x000000);
      usebrush(linkcolour(row.link), brushsolid);
      const float px = nodex(row), py = nodey(row);
      drawrect(at(px, 0), at(py, 0), at(px, 14), at(py, 7));
    }
    usepen(0x000000);
    // This bound limits both the lists read and the predecessor numbers accepted from them; a
    // predecessor outside it gets no arrow.
    const size_t n = std::min<size_t>(mplbdata.operations.size(), MAXNBROBJ);
    for (size_t i = 0; predlist != nullptr && i < n; ++i) {
      const size_t to = mplbdata.operations[i].row;
      for (uint16_t e = 0; e < predlist[i].count; ++e) {
        const uint16_t p = predlist[i].numbers[e];
        const size_t from = p < n ? mplbdata.operations[p].row : rows;
        if (from < rows && to < rows)
          arrowbetween(from, to);
      }
    }
    for (size_t i = 0; i < n; ++i)
      precgraphnode(x, static_cast<uint32_t>(i), true, nullptr);
    for (uint16_t j = 0; highlighted != nullptr && j < highlighted->count; ++j) {
      const uint16_t op = x.objects[highlighted->first + j];
      if (op < n && mplbdata.operations[op].row < rows)
        rings(mplbdata.operations[op].row, 0x00FF00, 0x007F00);
    }
  }

  // Comes after the station's green rings, so the red ring of the shown operation stays on top
  // when both fall on one node. The name goes into the title band.
  if (problem != nullptr && problem->shownoperation >= 0 &&
      static_cast<size_t>(problem->shownoperation) < mplbdata.operations.size()) {
    const size_t row = mplbdata.operations[static_cast<size_t>(problem->shownoperation)].row;
    if (row < rows) {
      outlinedtext(5, 7, orgfile->ops[row].name.c_str(), false);
      rings(row, 0x0000FF, 0x00007F);
    }
  }
  hostcall(repaintfunc)();
}
