// The station details (window 1): the station picked in the main chart
// with its column enlarged, a ruler, its load and kind, the variant
// selector, and beside the column one text block per operation; then the
// precedence graph with that station ringed.
#include <algorithm>
#include <cmath>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"
#include "engine/api/grcontext.h"
#include "engine/graphics/chartlayout.h"
#include "engine/graphics/columnparts.h"
#include "engine/graphics/grprimitives.h"
#include "engine/graphics/precgraph.h"
#include "engine/graphics/variantselector.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbinfo.h"
#include "engine/layers/multiproduct/mplbinstance.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/linetables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "engine/product/operatorslots.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavustationdata.h"

namespace {

constexpr int32_t w = detailswidth;
constexpr int32_t x0 = detailsx0;
constexpr int32_t textx = x0 + w + 70;
constexpr int32_t numbersx = x0 + w + 120;
constexpr int32_t perline = 7;
// The load label above the column: its top, and the height of its text.
constexpr int32_t loadlabeltop = 23;
constexpr int32_t labeltextheight = 14;

// The window's size, as the planner made it, and the column's baseline
// 20 pixels above its bottom; taken at every drawing.
int32_t W = sidewindowwidth, H = sidewindowheight, b = sidewindowheight - 20;

void takedetailssize()
{
  W = detailswindowwidth();
  H = detailswindowheight();
  b = detailsbaseline();
}

// Where the leader lines end and the texts must stop.
int32_t textright() { return W - 10; }

// The name line of an operation's text block.
std::string nameline(const operation& record, uint16_t op, const orgoptype* row)
{
  return charttext("Op %d (%d)[%d] %s", static_cast<int>(record.row), static_cast<int>(record.number),
                   static_cast<int>(op), row != nullptr ? row->name.c_str() : "")
      .operator const char*();
}

const orgoptype* rowof(const operation& record)
{
  return orgfile != nullptr && record.row < orgfile->ops.size() ? &orgfile->ops[record.row] : nullptr;
}

void titlebar(const stationcolumn& c, const mplbinfo& info, uint16_t count)
{
  struct {
    uint32_t pen, brush;
  } colours;
  switch (info.kind) {
  case kindmanual: colours = {0x7F0000, 0xFF2020}; break;
  case kindrobotized: colours = {0x505050, 0x909090}; break;
  case kindautomated: colours = {0x303030, 0x707070}; break;
  default: colours = {0x00007F, 0x0000FF}; break;
  }
  usepen(colours.pen);
  usebrush(colours.brush, brushsolid);
  drawrect(0, 0, W, 20);
  const int position = c.position, ops = count;
  if (info.kind <= kindautomated)
    outlinedtext(5, 7, charttext("Ws %d: Cycle %.0f, Peak %.0f, %d Ops", position, c.maxcycle, c.maxpeak, ops), false);
  else
    outlinedtext(5, 7, charttext("Workstation %d    Operations %d    Type %d", position, ops, info.kind), false);
}

// 21 ticks down the cycle part, longer at every second and every fourth
// counted from the bottom, each with its shadow and a line below it.
void ruler(const stationcolumn& c)
{
  const double C = c.cycleheight;
  for (int32_t k = 0; k <= 20; ++k) {
    const int32_t y = pixel(b - C + k * 0.05 * (C - 2.0));
    const int32_t frombottom = 20 - k;
    const int32_t start = x0 - 4 - (frombottom % 2 == 0 ? 2 : 0) - (frombottom % 4 == 0 ? 4 : 0);
    usepen(0xB0B0B0);
    drawline(start + 4, y + 4, x0 + 4, y + 4);
    drawline(start + 4, y + 5, x0 + 4, y + 5);
    usepen(0x000000);
    drawline(start, y, x0, y);
    usepen(frombottom % 4 == 0 ? 0x000000 : 0xFFFFFF);
    drawline(start, y + 1, x0, y + 1);
  }
}

void columnframe(const stationcolumn& c)
{
  const int32_t cycletop = pixel(b - c.cycleheight);
  usepen(0xB0B0B0);
  usebrush(0xB0B0B0, brushbdiagonal);
  drawrect(x0 + 4, detailstop + 4, x0 + w + 4, b + 4);
  usebrush(0xB0B0B0, brushsolid);
  drawrect(x0 + 4, cycletop + 4, x0 + w + 4, b + 4);
  usepen(0x0000FF);
  usebrush(0xB0B0FF, brushbdiagonal);
  drawrect(x0, detailstop, x0 + w, b);
}

// The number of the station's operations that the text area cannot list,
// at its top, where the next of them would be.
void unlistedmark(int32_t unlisted)
{
  usepen(0x0000FF);
  drawboldtext(textx, loadlabeltop, charttext("+%d", unlisted));
}

void loadlabel(mplbindi& x, const stationcolumn& c, mplbinfo& info)
{
  const group& station = x.groups[c.group];
  const bool fixedfirst =
      station.count > 0 && mplbdata.operations[x.objects[station.first]].timemode == timesfixed;
  const double load = info.relativeload(info.stationtime());
  struct {
    const char* format;
    int32_t first, second;
  } label;
  if (fixedfirst)
    label = {"%.2f (FIXED)", 13, 14};
  else if (info.kind == kindmanual)
    label = {"%.2f (MANUAL)", 13, 14};
  else if (info.kind == kindrobotized)
    label = {"%.2f (ROBOT)", 16, 15};
  else if (info.kind == kindautomated)
    label = {"%.2f (AUTOMATIC)", 4, 3};
  else
    return;
  usepen(0x000000);
  const charttext text(label.format, load);
  drawtext(x0 + label.first, loadlabeltop, text);
  drawtext(x0 + label.second, loadlabeltop, text);
}

void idlepart(const stationcolumn& c, mplbinfo& info)
{
  const double f = info.stationtime() / c.maxcycle;
  if (!(f < 1.0))
    return;
  const double C = c.cycleheight;
  const int32_t top = pixel(b - C), bottom = pixel((1.0 - f) * C + b - C);
  usepen(0x007F00);
  usebrush(0x00B000, brushsolid);
  drawrect(x0, top, x0 + w, bottom);
  usebrush(0xFFFFFF, brushfdiagonal);
  drawrect(x0, top, x0 + w, bottom + 1);
}

// The running offset of the later lines of a text block: each takes the
// next 16 pixels while the slice has room for it.
class textcursor {
public:
  textcursor(int32_t top, double height, int32_t offset) : top_(top), height_(height), offset_(offset) {}
  bool next()
  {
    if (!(offset_ + 32 < height_))
      return false;
    offset_ += 16;
    return true;
  }
  int32_t y() const { return top_ + offset_ - 3; }

private:
  int32_t top_;
  double height_;
  int32_t offset_;
};

// The horizontal offset of a number by its count of digits after the
// first: three pixels each; none for a value below 1.
int32_t digitshift(double value) { return value >= 1.0 ? 3 * pixel(std::log10(value + 1.0)) : 0; }

// The row numbers of a list of solver operations after its title, seven
// to a line; the later lines only while the slice has room.
void numberlist(const char* title, const char* none, const precedence* lists, uint16_t op, textcursor& line)
{
  const precedence* list = lists != nullptr ? &lists[op] : nullptr;
  const uint16_t count = list != nullptr ? list->count : 0;
  if (!line.next())
    return;
  usepen(0x000000);
  if (count == 0) {
    drawtext(textx, line.y(), charttext("%s ", title));
    drawboldtext(numbersx, line.y(), none);
    return;
  }
  drawtext(textx, line.y(), charttext("%s (%d)", title, static_cast<int>(count)));
  for (uint16_t i = 0; i < count; ++i) {
    if (i > 0 && i % perline == 0 && !line.next())
      return;
    const uint16_t p = list->numbers[i];
    const int row = p < mplbdata.operations.size() ? static_cast<int>(mplbdata.operations[p].row) : -1;
    drawboldtext(numbersx + 24 * (i % perline), line.y(), charttext("%d", row));
  }
}

void timeboxes(const operation& op, const mplbinfo& info, int32_t y)
{
  usepen(0x000000);
  drawtext(textx, y, charttext("Time (%d)", static_cast<int>(op.timecount)));
  const int32_t count = std::min<int32_t>(op.timecount, static_cast<int32_t>(op.times.size()));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t value = op.times[static_cast<size_t>(i)];
    const int32_t left = x0 + w + 122 + 50 * i;
    if (left >= W)
      break;
    if (value == 0)
      continue;
    usepen(i == 0 ? 0x7F0000 : 0x000000);
    usebrush(i == 0 ? 0xFF2020 : i == 1 ? 0x707070 : 0x909090, brushsolid);
    drawrect(left, y, x0 + w + 167 + 50 * i, y + 16);
    if (i != info.kind) {
      usebrush(0xFFFFFF, brushbdiagonal);
      drawrect(left, y, x0 + w + 167 + 50 * i, y + 16);
    }
    outlinedtext(x0 + w + 140 + 50 * i - digitshift(value), y + 3, charttext("%d", static_cast<int>(value)), false);
  }
}

void variantsquares(const operation& op, int32_t variants, int32_t shown, int32_t top, double height)
{
  for (int32_t v = 0; v < variants; ++v) {
    const int32_t row = v / 12, k = v % 12;
    const int32_t y = top + 37 + 16 * row;
    if (47 + 16 * row > height)
      return;
    if (v == shown) {
      usepen(0x00007F);
      usebrush(0x00007F, brushsolid);
      drawrect(188 + 16 * k, y - 2, 202 + 16 * k, y + 12);
    }
    const uint32_t colour = op.invariant(v) ? 0x00FF00 : 0xD0D0D0;
    usepen(colour);
    usebrush(colour, brushsolid);
    drawrect(190 + 16 * k, y, 200 + 16 * k, y + 10);
  }
}

void textblock(const stationslice& slice, uint16_t op, double work, const mplbinfo& info, int32_t shown, bool enlarged)
{
  const operation& record = mplbdata.operations[op];
  int32_t top = slice.top;
  double height = slice.height;
  const orgoptype* row = rowof(record);
  usepen(0x000000);
  // A name too long for the line: cut after a word, or, in the enlarged
  // block of the operation picked, written whole over more lines.
  const int32_t room = textright() - textx;
  const std::string name = nameline(record, op, row);
  const std::vector<std::string> lines =
      enlarged ? wrappedtext(name, room) : std::vector<std::string>{fittedtext(name, room)};
  for (size_t i = 0; i < lines.size(); ++i)
    drawboldtext(textx, top + 2 + 16 * static_cast<int32_t>(i), lines[i].c_str());
  const int32_t more = 16 * static_cast<int32_t>(lines.size() - 1);
  top += more;
  height -= more;
  if (!(height > 37))
    return;
  timeboxes(record, info, top + 18);
  const int32_t variants = mplbdata.variants->nvariants;
  if (variants >= 2 && height > 61)
    variantsquares(record, variants, shown, top, height);

  textcursor line(top, height, variants >= 2 ? 37 + 16 * ((variants - 1) / 12) : 21);
  numberlist("Precs", "(No precedences)", predlist, op, line);
  numberlist("Succs", "(No successors)", succlist, op, line);
  if (!line.next())
    return;
  usepen(0x000000);
  drawtext(textx, line.y(), charttext("Real Duration (%.0f)", work));
  if (!line.next())
    return;
  drawtext(textx, line.y(),
           charttext("Position %s  Code %s", row != nullptr ? row->positiontext.c_str() : "",
                     row != nullptr ? row->code.c_str() : ""));
  if (record.filestation == nofilestation || !line.next())
    return;
  drawtext(textx, line.y(),
           charttext(record.movable != 0 ? "Comes from WS %d" : "Fixed on WS %d", static_cast<int>(record.filestation)));
}

// The segments of the shown variant in the left quarter of the column,
// numbered, then the variant's station time above them.
void variantoverlay(const stationcolumn& c, mplbinfo& info, int32_t variant)
{
  const int32_t right = x0 + w / 4;
  for (const chartsegment& s : c.variantsegments) {
    usepen(0x00CFFF);
    usebrush(0x00CFFF, brushsolid);
    drawrect(x0, s.top, right, s.bottom);
    bevelframe(x0, s.top, right, s.bottom);
    if (s.bottom - s.top > 14) {
      const int32_t shift = (s.op < 10 ? 3 : 0) + (s.op < 100 ? 3 : 0);
      outlinedtext(x0 + w / 8 - 9 + shift, (s.top + s.bottom) / 2,
                   charttext("%d", static_cast<int>(mplbdata.operations[s.op].row)), true);
    }
  }
  const int32_t stacktop = c.variantsegments.empty() ? b : c.variantsegments.back().top;
  const int32_t timetop = pixel(b - c.fileheightof(info.varianttime(variant)));
  usepen(static_cast<uint32_t>(orgfile->varcolors[static_cast<size_t>(variant)]));
  usebrush(0x0000FF, brushsolid);
  drawrect(x0, std::min(stacktop, timetop), right, std::max(stacktop, timetop));
  bevelframe(x0, std::min(stacktop, timetop), right, std::max(stacktop, timetop));
}

} // namespace

void mplbindi::stationdisp(int32_t x, int32_t y, int32_t selected)
{
  individual* const shown = chartindi.load();
  if (shown == nullptr)
    return;
  if (shown != this) {
    if (auto* other = dynamic_cast<mplbindi*>(shown))
      other->stationdisp(x, y, selected);
    return;
  }
  orderstations();
  const chartscale scale = chartscaleof(*this);
  const int32_t position = pickstation(scale, x, y);

  selectgrwindow(1);
  takedetailssize();
  usebrush(0xE0E0E0, brushsolid);
  usepen(0xB0B0B0);
  drawrect(0, 0, W, H);
  auto* problem = dynamic_cast<mplbinstance*>(inst);
  if (position < 0) {
    selectedstation = -1;
    hostcall(repaintfunc)();
    selectgrwindow(0);
    return;
  }
  if (problem != nullptr) {
    problem->highlightedstation = static_cast<int16_t>(position);
    problem->shownoperation = -1;
  }
  selectedstation = static_cast<int16_t>(position);

  const int32_t variant = chartvariant(*this);
  const stationcolumn c = detailslayout(*this, scale, static_cast<uint16_t>(position), variant);
  mplbinfo& info = *infoof(c.group);
  const group& station = groups[c.group];

  titlebar(c, info, station.count);
  if (c.scaled)
    ruler(c);
  drawvariantselector(W, 0xB0B0B0, nullptr, variant);
  if (c.scaled) {
    columnframe(c);
    loadlabel(*this, c, info);
    idlepart(c, info);
  }

  // The picked operation's block holds its whole name.
  int32_t namelines = 1;
  if (selected >= 0 && selected < station.count) {
    const uint16_t op = objects[station.first + selected];
    const operation& record = mplbdata.operations[op];
    namelines = static_cast<int32_t>(wrappedtext(nameline(record, op, rowof(record)), textright() - textx).size());
  }
  // Every operation listed gets its text block, those past the maximum
  // cycle time too: their leader lines start at the overflow block.
  const std::vector<stationslice> slices = stationslices(*this, c.group, selected, namelines - 1);
  const size_t drawn = c.overflow ? c.segments.size() - 1 : c.segments.size();
  int32_t unlisted = 0;
  for (uint16_t j = 0; j < station.count && j < slices.size(); ++j) {
    const uint16_t op = objects[station.first + j];
    int32_t from = 0;
    if (c.scaled) {
      // The operations past the drawn ones lead from the overflow block.
      const chartsegment& s = j < drawn ? c.segments[j] : c.segments.back();
      from = s.top;
      if (j < drawn) {
        drawsegment(c, s, w);
        if (s.bottom - s.top > 14)
          outlinedtext(x0 + w / 2 - 5 - (op >= 3 ? 1 : 0), (s.top + s.bottom) / 2,
                       charttext("%d", static_cast<int>(mplbdata.operations[op].row)), false);
      } else if (j == drawn) {
        drawoverflow(c, s, w, 30, loadlabeltop + labeltextheight);
      }
    }
    if (!slices[j].listed) {
      ++unlisted;
      continue;
    }
    if (c.scaled) {
      const int32_t slicetop = slices[j].top;
      usepen(0xFFFFFF);
      drawline(x0 + w, from + 1, x0 + w + 60, slicetop + 1);
      drawline(x0 + w + 60, slicetop + 1, textright(), slicetop + 1);
      usepen(0x000000);
      drawline(x0 + w, from, x0 + w + 60, slicetop);
      drawline(x0 + w + 60, slicetop, textright(), slicetop);
    }
    textblock(slices[j], op, opoperators[op] * durations[op], info, variant, static_cast<int32_t>(j) == selected);
  }
  if (unlisted > 0)
    unlistedmark(unlisted);

  if (c.scaled && variant >= 0)
    variantoverlay(c, info, variant);

  hostcall(repaintfunc)();
  precgraphdisp(*this);
  selectgrwindow(0);
}

void tavuindi::stationdisp(int32_t x, int32_t y, int32_t selected)
{
  // Another solution shown draws its own details.
  if (chartindi.load() != this) {
    mplbindi::stationdisp(x, y, selected);
    return;
  }
  tavuinfo* station = nullptr;
  if (pertengaged != 0) {
    orderstations();
    const int32_t position = pickstation(chartscaleof(*this), x, y);
    if (position >= 0)
      station = stationinfo(stationorder[position]);
    // The details time the station again when its PERT data does not hold.
    if (station != nullptr && station->secondvalid == 0)
      txtwrite(0, "PERT dirty.\n");
  }
  mplbindi::stationdisp(x, y, selected);
  if (station == nullptr || station->data == nullptr)
    return;

  // Who works what, and when, in the variant shown.
  const std::vector<std::vector<schedulerecord>> schedules =
      station->data->displayschedules(*station, chartvariant(*this));
  for (size_t i = 0; i < schedules.size(); ++i) {
    if (schedules[i].empty())
      continue;
    txtwrite(0, "Oper%u:", static_cast<unsigned>(i));
    for (const schedulerecord& r : schedules[i]) {
      const double start = r.start, end = r.end;
      if (r.op == pertidle)
        txtwrite(255, "  idl:[%.0f %.0f %.0f]", start, end - start, end);
      else
        txtwrite(0, "  %3u:[%.0f %.0f %.0f]", static_cast<unsigned>(r.op), start, end - start, end);
    }
    txtwrite(0, "\n");
  }
}
