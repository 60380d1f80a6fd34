/*
 * Engine calls on a surface arrive through a table of functions that find their recordingdc by the
 * handle's owner pointer, build a drawcall and pass it to `record`, which adds the pen, brush and
 * thread. The windows object registers static callbacks that reach it through `host`. Selecting a
 * window sets `current_` and lends that window's surface, and later repaints and clears are
 * counted against the window selected last.
 */
#include "tests/support/recordingdc.h"

namespace {

// The callbacks receive no context pointer, so the live object is kept here. A second
// recordingwindows would take it over, so only one may exist at a time.
recordingwindows* host = nullptr;

drawcall shape(drawcall::kind what, int32_t a, int32_t b, int32_t c, int32_t d)
{
  drawcall call;
  call.what = what;
  call.a = a;
  call.b = b;
  call.c = c;
  call.d = d;
  return call;
}

} // namespace

recordingdc::recordingdc()
{
  // One table serves every surface, so the functions capture nothing and work only on the `dc`
  // they are given. They are matched to the members of tavu_dc_ops by position, so their order
  // matters.
  static const tavu_dc_ops ops = {
      [](tavu_dc* dc, uint32_t colour) {
        drawcall call;
        call.what = drawcall::pen;
        call.colour = colour;
        // Stored before `record` runs, so a pen call is itself stamped with the colour it asks
        // for.
        of(dc).pen_ = colour;
        of(dc).record(call);
      },
      [](tavu_dc* dc, uint32_t colour, int32_t code) {
        drawcall call;
        call.what = drawcall::brush;
        call.colour = colour;
        call.code = code;
        of(dc).brushcolour_ = colour;
        of(dc).brushcode_ = code;
        of(dc).record(call);
      },
      [](tavu_dc* dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        of(dc).record(shape(drawcall::line, x1, y1, x2, y2));
      },
      [](tavu_dc* dc, int32_t l, int32_t t, int32_t r, int32_t b) { of(dc).record(shape(drawcall::rect, l, t, r, b)); },
      [](tavu_dc* dc, int32_t l, int32_t t, int32_t r, int32_t b) {
        of(dc).record(shape(drawcall::ellipse, l, t, r, b));
      },
      [](tavu_dc* dc, int32_t x, int32_t y, const char* text, int32_t len) {
        drawcall call = shape(drawcall::write, x, y, 0, 0);
        // Exactly `len` bytes are taken, so the text needs no terminating zero.
        call.text.assign(text, static_cast<size_t>(len));
        of(dc).record(std::move(call));
      },
      [](tavu_dc* dc, const char*, int32_t len) { return len * of(dc).charwidth; },
  };
  handle_.ops = &ops;
  handle_.owner = this;
}

void recordingdc::record(drawcall call)
{
  call.pencolour = pen_;
  call.brushcolour = brushcolour_;
  call.brushcode = brushcode_;
  call.thread = std::this_thread::get_id();
  calls_.push_back(std::move(call));
}

std::vector<drawcall> recordingdc::of(drawcall::kind what) const
{
  std::vector<drawcall> found;
  for (const drawcall& call : calls_)
    if (call.what == what)
      found.push_back(call);
  return found;
}

std::vector<drawcall> recordingdc::drawings() const
{
  std::vector<drawcall> found;
  for (const drawcall& call : calls_)
    if (call.what != drawcall::pen && call.what != drawcall::brush)
      found.push_back(call);
  return found;
}

std::vector<std::string> recordingdc::texts() const
{
  std::vector<std::string> found;
  for (const drawcall& call : calls_)
    if (call.what == drawcall::write)
      found.push_back(call.text);
  return found;
}

recordingwindows::recordingwindows(bool answerrequests)
{
  host = this;
  setselectgrdevice(onselect);
  setrepaintfunc(onrepaint);
  setgraphclearfunc(onclear);
  if (answerrequests)
    setgraphrequestfunc(onrequest);
}

recordingwindows::~recordingwindows()
{
  setselectgrdevice(nullptr);
  setrepaintfunc(nullptr);
  setgraphclearfunc(nullptr);
  setgraphrequestfunc(nullptr);
  pushgrenv(nullptr);
  host = nullptr;
}

void recordingwindows::clear()
{
  // Only the recorded calls go. A surface keeps its pen and brush, and `current_` stays too, so
  // calls after a clear are still stamped and counted as before.
  for (recordingdc& w : windows_)
    w.clear();
  repaints_.fill(0);
  clears_.fill(0);
  selections_ = 0;
  requests_ = 0;
}

void recordingwindows::onselect(int32_t window)
{
  ++host->selections_;
  host->current_ = window;
  // A number outside 0 to 24 lends no surface but is still kept in `current_`; the range checks in
  // `onrepaint` and `onclear` then leave such a window uncounted.
  pushgrenv(window >= 0 && window < count ? host->windows_[static_cast<size_t>(window)].dc() : nullptr);
}

void recordingwindows::onrepaint()
{
  if (host->current_ >= 0 && host->current_ < count)
    ++host->repaints_[static_cast<size_t>(host->current_)];
}

void recordingwindows::onclear()
{
  if (host->current_ >= 0 && host->current_ < count)
    ++host->clears_[static_cast<size_t>(host->current_)];
}

int32_t recordingwindows::onrequest(void* individual, int32_t a, int32_t b)
{
  ++host->requests_;
  return graphdisplayglobal(individual, a, b);
}
