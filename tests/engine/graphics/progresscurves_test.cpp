// The progress window as the product's status display has it drawn: the
// five charts of the run set-up in window 3, fed once per status update.
#include "engine/graphics/progresscurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/api/grcontext.h"
#include "engine/api/tavumgga.h"
#include "engine/product/progresscharts.h"
#include "tests/engine/graphics/charttesting.h"
#include "tests/engine/graphics/taskcurvespeer.h"

namespace {

int requests = 0;

// A host that draws the window twice for every graph request, as when the
// window is exposed while the first drawing is shown.
int32_t drawtwice(void* individual, int32_t a, int32_t b)
{
  ++requests;
  graphdisplayglobal(individual, a, b);
  return graphdisplayglobal(individual, a, b);
}

TEST(ProgressCurves, AStatusUpdateDrawsTheFiveChartsAndAddsOneSampleSetToEach)
{
  chartfixture c;
  // Two variants: the narrow layout, every chart inside the window.
  ASSERT_TRUE(c.start(variantline()));
  tavuindi& best = c.f.best();
  ASSERT_NE(best.initialised.load(), 0);
  requests = 0;
  setgraphrequestfunc(drawtwice);
  for (int update = 1; update <= 2; ++update) {
    SCOPED_TRACE(update);
    c.windows.clear();
    best.showstatus(0);
    EXPECT_EQ(requests, update);
    EXPECT_EQ(drawingtaskcurves.load(), 0);
    const std::vector<std::string> texts = c.window(3).texts();
    // Each chart's title stands whole where it fits in its bar (the
    // recording's `charwidth` pixels a byte, 12 pixels of the bar's width
    // kept for its edges); where it does not, its first whole words and
    // "..." keep within its room. This layout has titles of both kinds.
    int fitting = 0;
    const int32_t charwidth = c.window(3).charwidth;
    const auto widthof = [charwidth](const std::string& t) { return static_cast<int32_t>(t.size()) * charwidth; };
    for (const progresschartspec& s : progresschartspecs) {
      SCOPED_TRACE(s.title);
      const int32_t room = s.width - 12;
      if (widthof(s.title) <= room) {
        ++fitting;
        EXPECT_NE(std::find(texts.begin(), texts.end(), s.title), texts.end()) << "the whole title";
        continue;
      }
      EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                             [&](const std::string& t) {
                               return t.size() > 3 && t.compare(t.size() - 3, 3, "...") == 0 &&
                                      s.title.compare(0, t.size() - 3, t, 0, t.size() - 3) == 0 &&
                                      s.title[t.size() - 3] == ' ' && widthof(t) <= room;
                             }),
                texts.end())
          << "the title's first words";
    }
    EXPECT_GT(fitting, 0);
    EXPECT_LT(fitting, progresschartcount);
    // The progress charts instead of the main chart and the precedence
    // graph.
    EXPECT_TRUE(c.window(0).calls().empty());
    EXPECT_TRUE(c.window(2).calls().empty());
    EXPECT_GE(c.windows.repaints(3), 2);

    ASSERT_EQ(taskcurves.size(), static_cast<size_t>(progresschartcount));
    for (int chart = 0; chart < progresschartcount; ++chart) {
      EXPECT_EQ(taskcurvespeer(taskcurves[static_cast<size_t>(chart)]).samplecount(), 2 * update) << "chart " << chart;
      EXPECT_EQ(best.statussampled[chart], 0) << "chart " << chart;
    }
    EXPECT_EQ(taskcurvespeer(taskcurves[chartcost]).latest(0), static_cast<float>(best.cost().value));
    EXPECT_EQ(taskcurvespeer(taskcurves[chartlead]).latest(0), best.statussamples[chartlead][0]);
  }

  // The lead chart (200 x 100 at (200, 0)) has the layout's colours and
  // labels its first curve, with one decimal and its unit, at
  // (3 x 14/3 / 2 + 233 - 15, 67 + 4).
  char label[64];
  std::snprintf(label, sizeof label, "%.1f %%", static_cast<double>(best.statussamples[chartlead][0]));
  bool labelled = false;
  for (const drawcall& w : c.window(3).of(drawcall::write))
    labelled |= w.a == 225 && w.b == 71 && w.text == label && w.pencolour == 0x8080FF;
  EXPECT_TRUE(labelled) << label;
  EXPECT_FALSE(rectswith(c.window(3), 0x30, 0x40).empty());
}

} // namespace
