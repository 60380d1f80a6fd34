// The exports that lend the drawing surface, forward the graph windows'
// events to the solution that answers for the charts, and draw solutions.
#include "engine/api/callbacks.h"
#include "engine/api/grcontext.h"
#include "engine/api/runflags.h"
#include "engine/api/tavumgga.h"
#include "engine/app/runscope.h"
#include "engine/framework/globals.h"
#include "engine/framework/individual.h"
#include "engine/framework/population.h"
#include "engine/framework/qmapplic.h"

namespace {

// The largest popup menu: 21 texts and the null that ends them.
constexpr int popupitems = 21;

// A loaded line is in place: the events reach the template solution.
bool served() { return instanceready.load() != 0 && templateindi != nullptr; }

// The events that read or draw the solutions (clicks and popups) wait for
// no search or load: while one runs on the run thread, the solutions and
// the chart's display state change there.
bool idle() { return served() && !runactive(); }

// An event that makes its window the drawing target before the template
// solution answers it; 0 when it is not served.
template <typename Event>
int32_t selecting(int32_t window, Event&& event)
{
  if (!served())
    return 0;
  selectgrwindow(window);
  return event(*templateindi);
}

} // namespace

extern "C" void pushgrenv(tavu_dc* dc) { grdc = dc; }

extern "C" void refreshgrenv(void) {}

extern "C" void setgrdepth16(int32_t) {}

extern "C" uint8_t grpopup(int32_t x, int32_t y, int32_t window, char** items)
{
  if (!idle() || items == nullptr)
    return 0;
  selectgrwindow(window);
  // The solution fills a table of the engine's own, so that the host's
  // table never receives more than the menu holds.
  char* own[popupitems + 1] = {};
  const bool shown = templateindi->grpopup(x, y, window, own);
  int n = 0;
  for (; n < popupitems && own[n] != nullptr; ++n)
    items[n] = own[n];
  items[n] = nullptr;
  return shown ? 1 : 0;
}

extern "C" int32_t grpopupoptcall(int32_t x, int32_t y, int32_t window, int32_t item)
{
  return idle() ? templateindi->grpopupoptcall(x, y, window, item) : 0;
}

extern "C" int32_t grsetwinsize(int32_t width, int32_t height, int32_t window, uint8_t flag)
{
  // The station details and the precedence graph are drawn at the
  // planner's size from their next drawing on; a final size redraws them
  // at once, unless a search or a load runs (it draws them itself).
  setsidewindowsize(window, width, height);
  if (templateindi == nullptr)
    return 0;
  selectgrwindow(window);
  if ((window == 1 || window == 2) && !idle())
    return 0;
  return templateindi->grsetwinsize(width, height, window, flag);
}

extern "C" int32_t grmousedn(int32_t x, int32_t y, int32_t window)
{
  if (!idle())
    return 0;
  return selecting(window, [&](individual& solution) { return solution.grmousedn(x, y, window); });
}

extern "C" const char* grmousehint(int32_t x, int32_t y, int32_t window)
{
  return served() ? templateindi->grmousehint(x, y, window) : nullptr;
}

extern "C" int32_t grkeydn(uint8_t key, uint8_t modifiers, int32_t x, int32_t y, int32_t window)
{
  return selecting(window, [&](individual& solution) { return solution.grkeydn(key, modifiers, x, y, window); });
}

extern "C" uint8_t cmdgrkeydn(uint8_t key, uint8_t modifiers, int32_t x, int32_t y)
{
  return served() && templateindi->cmdgrkeydn(key, modifiers, x, y) ? 1 : 0;
}

extern "C" int32_t grmousewheel(int32_t x, int32_t y, int32_t window, int32_t delta)
{
  return selecting(window, [&](individual& solution) { return solution.grmousewheel(x, y, window, delta); });
}

extern "C" int32_t grmouseup(int32_t x, int32_t y, int32_t window)
{
  return selecting(window, [&](individual& solution) { return solution.grmouseup(x, y, window); });
}

extern "C" uint8_t grmouseok4drag(int32_t x, int32_t y, int32_t window)
{
  return served() && templateindi->grmouseok4drag(x, y, window) ? 1 : 0;
}

extern "C" int32_t grmousedrag(int32_t startx, int32_t starty, int32_t x, int32_t y, int32_t window)
{
  return selecting(window, [&](individual& solution) { return solution.grmousedrag(startx, starty, x, y, window); });
}

extern "C" int32_t grmousedrop(int32_t startx, int32_t starty, int32_t endx, int32_t endy, int32_t window)
{
  return selecting(window, [&](individual& solution) { return solution.grmousedrop(startx, starty, endx, endy, window); });
}

extern "C" void spendtime(void)
{
  if (!served())
    return;
  const uint8_t window = grwindow;
  templateindi->spendtime();
  selectgrwindow(window);
}

extern "C" uint8_t grshowwinsatstart(void)
{
  return templateindi == nullptr || templateindi->grshowwinsatstart() ? 1 : 0;
}

extern "C" int32_t grwinhelp(int32_t a, int32_t b, int32_t c)
{
  return gaapplication != nullptr ? gaapplication->grwinhelp(a, b, c, templateindi) : 0;
}

extern "C" int32_t graphdisplayglobal(void* indi, int32_t index, int32_t flag)
{
  if (fastabortflag.load() != 0 || abortflag.load() != 0 || indi == nullptr)
    return 0;
  const int32_t answer = static_cast<individual*>(indi)->graphdisp(index, flag);
  hostcall(repaintfunc)();
  return answer;
}

extern "C" int32_t graphdisplayindi(int32_t i)
{
  // The population view draws the members from inside `showpop`; any
  // other call from inside a run (a host callback) is refused.
  runscope active("graphdisplayindi", runscope::mode::joining);
  if (!active)
    return 0;
  abortflag = 0;
  population* pop = gapopulation;
  if (instanceready.load() == 0 || pop == nullptr || i < 0 || static_cast<uint32_t>(i) > pop->P)
    return 0;
  if (i == 0)
    return pop->bestcopy->graphdisp(0, 1);
  return pop->atrank(static_cast<uint32_t>(i) - 1)->graphdisp(i - 1, 1);
}

extern "C" int32_t grsynchronizecall(void* indi, int32_t a, int32_t b)
{
  return indi != nullptr ? static_cast<individual*>(indi)->grsynchronizecall(a, b) : 0;
}

extern "C" void showpop(void)
{
  runscope active("showpop", runscope::mode::admitting);
  if (!active)
    return;
  if (instanceready.load() != 0 && gapopulation != nullptr)
    gapopulation->showpop();
}

extern "C" int32_t callgraphuserfunc(void)
{
  runscope active("callgraphuserfunc");
  if (!active)
    return 0;
  abortflag = 0;
  return served() ? templateindi->callgraphuserfunc() : 0;
}
