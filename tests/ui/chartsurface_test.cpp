// The engine's charts of the bundled example line drawn on images through
// the surface of the user interface, driven through the engine's C
// interface alone: a short search, then the best solution drawn. The
// pictures are checked by their structure and left in the build folder.
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/api/tavumgga.h"
#include "tests/ui/qtapp.h"
#include "ui/graphs/qtsurface.h"

namespace {

struct windows {
  std::array<QImage, 4> images;
  std::array<qtsurface, 4> surfaces;
  int repaints = 0;
  int current = -1;
};
windows* drawn = nullptr;

void selectwindow(int32_t window)
{
  drawn->current = window;
  pushgrenv(window >= 0 && window < 4 ? drawn->surfaces[static_cast<size_t>(window)].dc() : nullptr);
}
int32_t request(void* individual, int32_t a, int32_t b) { return graphdisplayglobal(individual, a, b); }
void repaint() { ++drawn->repaints; }

std::string readall(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

QRgb rgb(uint32_t colorref) { return qRgb(colorref & 0xFF, colorref >> 8 & 0xFF, colorref >> 16 & 0xFF); }

TEST(ChartSurface, TheExampleLineIsDrawnWithItsStationsAndOperations)
{
  testapp();
  windows w;
  const int sizes[4][2] = {{800, 400}, {400, 600}, {400, 600}, {400, 300}};
  for (size_t i = 0; i < 4; ++i) {
    w.images[i] = QImage(sizes[i][0], sizes[i][1], QImage::Format_RGB32);
    w.images[i].fill(Qt::white);
    w.surfaces[i].setimage(&w.images[i]);
  }
  drawn = &w;
  setselectgrdevice(selectwindow);
  setgraphrequestfunc(request);
  setrepaintfunc(repaint);

  ASSERT_EQ(createapplication("/usr/local/bin/kestrava"), 1);
  ga_startup();
  std::string text = readall(std::string(KV_SOURCE_DIR) + "/examples/mixedline.tsv");
  char* result = nullptr;
  const intptr_t handle = setinstancememio(text.data(), &result);
  ASSERT_NE(handle, 0);
  setstep(20);
  EXPECT_EQ(Optimize(handle, 0), TAVU_STOP_GENSTEP);
  EXPECT_GT(w.repaints, 0);
  EXPECT_EQ(graphdisplayindi(0), 0);

  const QImage& chart = w.images[0];
  EXPECT_EQ(chart.pixel(400, 390), rgb(0xE0E0E0)) << "background";
  EXPECT_EQ(chart.pixel(300, 1), rgb(0xB0B0B0)) << "title band";
  // The example line has 8 stations in one row: the bar height is 340 and
  // every station's frame has the same peak, so its top edge is red.
  for (int i = 0; i < 8; ++i) {
    const int x0 = 15 + 50 * i;
    EXPECT_EQ(chart.pixel(x0 + 12, 40), rgb(0x0000FF)) << "frame of station " << i;
    EXPECT_NE(chart.pixel(x0 + 12, 378), rgb(0xE0E0E0)) << "operations at the base of station " << i;
  }
  EXPECT_EQ(chart.pixel(15 + 50 * 8 + 12, 378), rgb(0xE0E0E0)) << "no ninth station";
  const QImage& graph = w.images[2];
  EXPECT_EQ(graph.pixel(200, 10), rgb(0xFF2020)) << "title bar of the precedence graph";
  chart.save(QString::fromUtf8(KV_BINARY_DIR "/chart-window0.png"));
  graph.save(QString::fromUtf8(KV_BINARY_DIR "/chart-window2.png"));

  EXPECT_EQ(ga_canclose(0, 0), 1);
  std::free(result);
  freedata4ext(handle);
  ga_cleanup();
  deleteapplication();
  pushgrenv(nullptr);
  setselectgrdevice(nullptr);
  setgraphrequestfunc(nullptr);
  setrepaintfunc(nullptr);
  drawn = nullptr;
}

} // namespace
