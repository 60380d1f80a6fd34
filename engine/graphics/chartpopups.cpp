// The popup menus of the main chart, the station details and the
// precedence graph, and what their items do.
#include <chrono>
#include <optional>
#include <thread>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"
#include "engine/api/grcontext.h"
#include "engine/graphics/highlights.h"
#include "engine/graphics/operationprompt.h"
#include "engine/graphics/precgraph.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbinstance.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"

namespace {

// Each variant of a scan stays shown this long.
constexpr std::chrono::milliseconds scanpause{500};

// The menu texts are the engine's own, for the host to read only.
char* item(const char* text) { return const_cast<char*>(text); }

// Null both when no individual is shown and when the one shown is not an mplbindi, so each caller
// tests the result before drawing.
mplbindi* shownsolution() { return dynamic_cast<mplbindi*>(chartindi.load()); }

// The window is selected before the request, since the primitives clip to the selected window.
// With a null solution the selection is still made but nothing is drawn.
void redrawchart(mplbindi* x)
{
  selectgrwindow(0);
  if (x != nullptr)
    hostcall(graphrequestfunc)(x, 0, 0);
}

// Runs on the calling thread and blocks it for half a second per variant: six variants take about
// three seconds.
void scanvariants(mplbinstance& problem, mplbindi* x)
{
  selectgrwindow(0);
  if (x == nullptr || orgfile == nullptr)
    return;
  for (int32_t v = 0; v < orgfile->nvariants; ++v) {
    problem.shownvariant = v;
    hostcall(graphrequestfunc)(x, 0, 0);
    hostcall(repaintfunc)();
    std::this_thread::sleep_for(scanpause);
  }
  // The scan ends on -1, the view of all models, whichever variant was shown before it began.
  problem.shownvariant = -1;
  hostcall(graphrequestfunc)(x, 0, 0);
  hostcall(repaintfunc)();
}

// "Show one operation", "Show all predecessors", "Show all successors".
void showoperation(mplbindi& self, int32_t choice)
{
  // The shown solution is looked up only after the prompt has returned, so the highlight goes to
  // what is on display then, which need not be `self`.
  const std::optional<uint16_t> op = askoperation(self);
  if (!op)
    return;
  mplbindi* x = shownsolution();
  if (x != nullptr) {
    hostcall(graphrequestfunc)(x, 0, 0);
    highlightop(*x, *op, choice == 5 ? 0x00CFEF : 0x00FFFF, 0x0000FF, false, false);
    if (choice == 6)
      markpredecessors(*x, *op);
    else if (choice == 7)
      marksuccessors(*x, *op);
  }
  hostcall(repaintfunc)();
}

} // namespace

// An item's place in the array is the `choice` that grpopupoptcall receives, and separators count:
// in window 0 "Refresh" is 0, "-" is 1 and "Scan All Variants" is 3. Inserting or moving an item
// therefore means renumbering the cases there. Window 0 fills eight entries, so `items` needs room
// for nine pointers with the closing null.
bool mplbindi::grpopup(int32_t, int32_t, int32_t window, char** items)
{
  const auto* problem = dynamic_cast<const mplbinstance*>(inst);
  int n = 0;
  if (problem != nullptr) {
    if (window == 0) {
      for (const char* text : {"Refresh", "-",
                               problem->variantspread != 0 ? "Hide Variant Spread" : "Show Variant Spread",
                               "Scan All Variants", "-", "Show one operation", "Show all predecessors",
                               "Show all successors"})
        items[n++] = item(text);
    } else if (window == 1) {
      for (const char* text : {"Refresh", "-", "More information on this operation"})
        items[n++] = item(text);
    } else if (window == 2) {
      items[n++] = item(problem->shownumbers != 0 ? "Hide Operation Numbers" : "Show Operation Numbers");
      items[n++] = item(problem->viewastyped != 0 ? "Show as viewed by Kestrava" : "Show as typed in the file");
    }
  }
  // The null ends the list; without a problem instance, or for another window, it is the first
  // entry and the menu is empty.
  items[n] = nullptr;
  return true;
}

// The switches changed here belong to this individual's instance, while the redrawing is done for
// the solution on display; without one the switch still changes.
int32_t mplbindi::grpopupoptcall(int32_t x, int32_t y, int32_t window, int32_t choice)
{
  auto* problem = dynamic_cast<mplbinstance*>(inst);
  if (problem == nullptr)
    return 0;
  mplbindi* shown = shownsolution();
  if (window == 0) {
    switch (choice) {
    case 0: redrawchart(shown); break;
    case 2:
      problem->variantspread = problem->variantspread != 0 ? 0 : 1;
      redrawchart(shown);
      break;
    case 3: scanvariants(*problem, shown); break;
    case 5:
    case 6:
    case 7: showoperation(*this, choice); break;
    default: break;
    }
  } else if (window == 1) {
    if (choice == 0) {
      selectgrwindow(1);
      if (shown != nullptr)
        shown->stationdisp(chartclickx, chartclicky, -1);
    } else if (choice == 2) {
      // A negative value means no operation is selected; it is tested before the cast to size_t,
      // which would turn it into a huge index.
      const int32_t op = problem->shownoperation;
      if (op >= 0 && static_cast<size_t>(op) < mplbdata.operations.size() &&
          mplbdata.operations[static_cast<size_t>(op)].link != nolink)
        txtwrite(styleboldred, "Click on a linked operation.\n");
      if (shown != nullptr)
        pickoperation(*shown, chartclickx, chartclicky, x, y);
    }
  } else if (window == 2 && (choice == 0 || choice == 1)) {
    if (choice == 0)
      problem->shownumbers = problem->shownumbers != 0 ? 0 : 1;
    else
      problem->viewastyped = problem->viewastyped != 0 ? 0 : 1;
    if (shown != nullptr)
      precgraphdisp(*shown);
  }
  return 0;
}
