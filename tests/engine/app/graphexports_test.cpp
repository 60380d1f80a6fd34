// The graph event and display exports on the product with a line loaded:
// their gate, the window selection before the event, the popup table, the
// solutions drawn, and what a new line or a stop leaves of the chart.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "engine/api/grcontext.h"
#include "engine/api/runflags.h"
#include "engine/api/tavumgga.h"
#include "engine/app/runscope.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "engine/graphics/grprimitives.h"
#include "tests/engine/graphics/charttesting.h"

namespace {

testline smallline()
{
  testline line;
  line.info = "Seed\t11\nPreferredCT\t10\nPreferredMP\t14\nAverageOptimization\t0\n";
  for (int o = 0; o < 5; ++o)
    line.addop("Op" + std::to_string(o), 3 + o);
  line.before(0, 2).before(1, 3);
  for (int s = 0; s < 3; ++s)
    line.addstation(10, 14);
  return line;
}

// The events that select their window, each sent to window 1.
struct selectingevent {
  const char* name;
  std::function<intptr_t()> send;
};
std::vector<selectingevent> selectingevents()
{
  return {
      {"grmousedn", [] { return intptr_t{grmousedn(5, 6, 1)}; }},
      {"grkeydn", [] { return intptr_t{grkeydn(11, 2, 5, 6, 1)}; }},
      {"grmousewheel", [] { return intptr_t{grmousewheel(5, 6, 1, 120)}; }},
      {"grmouseup", [] { return intptr_t{grmouseup(5, 6, 1)}; }},
      {"grmousedrag", [] { return intptr_t{grmousedrag(1, 2, 5, 6, 1)}; }},
      {"grmousedrop", [] { return intptr_t{grmousedrop(1, 2, 5, 6, 1)}; }},
      {"grpopup", [] {
         char* items[22] = {};
         return intptr_t{grpopup(5, 6, 1, items)};
       }},
  };
}

TEST(GraphExports, EventsAreServedOnlyWithALoadedLineAndSelectTheirWindowFirst)
{
  chartfixture c;
  ASSERT_TRUE(c.start(smallline()));
  for (uint8_t ready : {0, 1})
    for (const selectingevent& e : selectingevents()) {
      SCOPED_TRACE(std::string(e.name) + (ready ? " loaded" : " not loaded"));
      instanceready = ready;
      selectgrwindow(0);
      usepen(0x123456);
      c.windows.clear();
      e.send();
      EXPECT_EQ(c.windows.selections(), ready);
      EXPECT_EQ(grwindow.load(), ready ? 1 : 0);
      // The window's surface may be another: the same colour sets a pen
      // again.
      usepen(0x123456);
      EXPECT_EQ(c.window(ready ? 1 : 0).of(drawcall::pen).size(), ready ? 1u : 0u);
    }
  // The size of a window reaches the solution whenever one answers for
  // the charts.
  instanceready = 0;
  c.windows.clear();
  grsetwinsize(400, 600, 2, 0);
  EXPECT_EQ(c.windows.selections(), 1);
  EXPECT_EQ(grwindow.load(), 2);
  // After a fast stop nothing is served.
  instanceready = 1;
  fastabortrequest();
  c.windows.clear();
  for (const selectingevent& e : selectingevents())
    EXPECT_EQ(e.send(), 0) << e.name;
  EXPECT_EQ(graphdisplayindi(0), 0);
  EXPECT_EQ(graphdisplayglobal(&c.x(), 0, 0), 0);
  EXPECT_EQ(c.windows.selections(), 0);
  clearrunflags();
}

// A solution whose popup fills every entry it is given.
class fullpopup : public individual {
public:
  bool grpopup(int32_t, int32_t, int32_t, char** items) override
  {
    for (int i = 0; i < 22; ++i)
      items[i] = const_cast<char*>("item");
    return true;
  }
  int32_t grpopupoptcall(int32_t, int32_t, int32_t, int32_t item) override { return chosen = item + 1; }
  int32_t chosen = 0;
};

TEST(GraphExports, ThePopupTableHoldsTwentyOneTextsAndItsChoiceIsGated)
{
  chartfixture c;
  ASSERT_TRUE(c.start(smallline()));
  individual* product = templateindi;
  {
    fullpopup popup;
    templateindi = &popup;
    instanceready = 1;
    char* items[23];
    for (char*& item : items)
      item = const_cast<char*>("host");
    EXPECT_EQ(grpopup(1, 2, 0, items), 1);
    for (int i = 0; i < 21; ++i)
      EXPECT_STREQ(items[i], "item") << i;
    EXPECT_EQ(items[21], nullptr);
    EXPECT_STREQ(items[22], "host");
    EXPECT_EQ(grpopupoptcall(1, 2, 0, 4), 5);
    instanceready = 0;
    EXPECT_EQ(grpopupoptcall(1, 2, 0, 6), 0);
    EXPECT_EQ(popup.chosen, 5);
    templateindi = product;
  }
}

// While a load or a search runs on the run thread, the clicks and the
// popups, which read and draw the solutions it changes, are not served;
// the other events still are.
TEST(GraphExports, ClicksAndPopupsWaitForNoRun)
{
  chartfixture c(2, true);
  ASSERT_TRUE(c.start(smallline()));
  instanceready = 1;
  c.x().graphdisp(0, 0);
  for (bool running : {true, false}) {
    SCOPED_TRACE(running ? "running" : "idle");
    std::optional<runscope> run;
    if (running)
      run.emplace("a search");
    c.windows.clear();
    char* items[22] = {};
    EXPECT_EQ(grpopup(3, 4, 0, items), running ? 0 : 1);
    EXPECT_EQ(items[0] == nullptr, running);
    grpopupoptcall(3, 4, 0, 0);
    EXPECT_EQ(c.windows.requests(), running ? 0 : 1);
    grmousedn(27, 100, 0);
    EXPECT_EQ(c.window(1).calls().empty(), running);
    c.windows.clear();
    grmousewheel(5, 6, 1, 1);
    EXPECT_EQ(c.windows.selections(), 1);
  }
  instanceready = 0;
}

// The population view draws the members from inside showpop, on the
// thread that opened it; meanwhile another thread's drawing is refused, as
// is a second view.
std::function<void(int32_t)> popview;
void popdisplay(int32_t size) { popview(size); }

TEST(GraphExports, ThePopulationViewDrawsMembersFromInsideShowpop)
{
  chartfixture c;
  ASSERT_TRUE(c.start(smallline()));
  instanceready = 1;
  population& pop = *c.f.pop;
  pop.bestcopy->graphic = 1;
  int32_t viewsize = 0;
  individual* drawninside = nullptr;
  individual* drawnbyother = nullptr;
  popview = [&](int32_t size) {
    viewsize = size;
    graphdisplayindi(1);
    drawninside = chartindi.load();
    chartindi = nullptr;
    std::thread other([] {
      graphdisplayindi(1);
      showpop();
    });
    other.join();
    drawnbyother = chartindi.load();
  };
  setpopdisplayfunc(popdisplay);
  c.f.host.answer({true});
  showpop();
  setpopdisplayfunc(nullptr);
  popview = nullptr;
  EXPECT_EQ(viewsize, static_cast<int32_t>(pop.P));
  EXPECT_EQ(drawninside, pop.atrank(0));
  EXPECT_EQ(drawnbyother, nullptr);
  const std::string log = c.f.host.logtext();
  EXPECT_NE(log.find("graphdisplayindi refused: a run is active.\n"), std::string::npos) << log;
  EXPECT_NE(log.find("showpop refused: a run is active.\n"), std::string::npos) << log;
  EXPECT_EQ(c.f.host.questions().size(), 1u);
  // Once the view is closed every thread may draw again.
  std::thread after([] { graphdisplayindi(1); });
  after.join();
  EXPECT_EQ(chartindi.load(), pop.atrank(0));
  instanceready = 0;
}

TEST(GraphExports, SolutionsAreDrawnByIndexWhileNoStopIsAsked)
{
  chartfixture c;
  ASSERT_TRUE(c.start(smallline()));
  instanceready = 1;
  population& pop = *c.f.pop;
  pop.bestcopy->copyindi(&c.x());
  for (int32_t i : {-1, static_cast<int32_t>(pop.P) + 1}) {
    c.windows.clear();
    EXPECT_EQ(graphdisplayindi(i), 0) << i;
    EXPECT_EQ(c.windows.selections(), 0) << i;
  }
  EXPECT_EQ(graphdisplayindi(0), 0);
  EXPECT_EQ(chartindi.load(), pop.bestcopy);
  for (uint32_t i = 1; i <= pop.P; ++i) {
    graphdisplayindi(static_cast<int32_t>(i));
    EXPECT_EQ(chartindi.load(), pop.atrank(i - 1)) << i;
  }

  // A stop asked for skips the drawing and its repaint.
  forgetchart();
  c.windows.clear();
  abortflag = 1;
  EXPECT_EQ(graphdisplayglobal(&c.x(), 0, 0), 0);
  EXPECT_EQ(c.windows.selections(), 0);
  EXPECT_EQ(chartindi.load(), nullptr);
  abortflag = 0;
  EXPECT_EQ(graphdisplayglobal(&c.x(), 0, 0), 0);
  EXPECT_EQ(chartindi.load(), &c.x());
  EXPECT_EQ(c.windows.repaints(0), 1) << "the caller repaints window 0";
  clearrunflags();
}

TEST(GraphExports, IdleTimeKeepsTheWindowSelected)
{
  chartfixture c;
  ASSERT_TRUE(c.start(smallline()));
  instanceready = 1;
  selectgrwindow(2);
  spendtime();
  EXPECT_EQ(grwindow.load(), 2);
  EXPECT_EQ(c.windows.current(), 2);
  instanceready = 0;
}

// A new line, or the line's release, leaves no solution of the old one
// for the chart's events.
TEST(GraphExports, ANewLineForgetsTheChart)
{
  chartfixture c;
  ASSERT_TRUE(c.start(smallline()));
  std::string text = smallline().text();
  char* result = nullptr;
  for (int road = 0; road < 2; ++road) {
    SCOPED_TRACE(road == 0 ? "new line" : "release");
    graphdisplayglobal(&c.x(), 0, 0);
    chartclickx = 30;
    ASSERT_EQ(chartindi.load(), &c.x());
    if (road == 0) {
      const intptr_t handle = setinstancememio(text.data(), &result);
      EXPECT_NE(handle, 0);
    } else {
      freedata4ext(0);
    }
    EXPECT_EQ(chartindi.load(), nullptr);
    EXPECT_EQ(chartclickx.load(), 0);
  }
}

} // namespace
