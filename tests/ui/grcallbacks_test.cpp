// The graph callbacks on the windows of a fresh load of the library: sizes,
// the control window, showing at start, pixel rows, titles, clipping, live
// resizing, and a drawing of the engine replayed on a fresh image.
#include "ui/graphs/grcallbacks.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/tavumgga.h"
#include "tests/ui/qtapp.h"
#include "tests/ui/scriptedtest.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/runglobals.h"
#include "ui/startup.h"
#include "ui/uiglobals.h"

/// Reads the resize bookkeeping of a graph window.
class Tgraphwinpeer {
public:
  static bool resizepending(const Tgraphwin& w) { return w.resizepending_; }
};

namespace {

// Window 0 of a fresh load, and every secondary window freed afterwards.
class GraphCallbacks : public ScriptedTest {
protected:
  void SetUp() override
  {
    testapp();
    ResetGraphWindows();
    GrWinState.clear();
    PixelDepth = 32;
    MainGrWin = new Tgraphwin(0);
  }
  void TearDown() override
  {
    FreeGraphWindows();
    delete MainGrWin;
    GARunning = false;
    StartupComplete = false;
    ScriptedTest::TearDown();
  }
};

TEST_F(GraphCallbacks, TheFirstSizeOfTheMainWindowIsIgnored)
{
  MMIWinSize(0, 640, 300);
  EXPECT_EQ(MainGrWin->backbitmap().size(), QSize(800, 400));
  MMIWinSize(0, 640, 300);
  EXPECT_EQ(MainGrWin->backbitmap().size(), QSize(640, 300));
  EXPECT_EQ(MainGrWin->clientsize(), QSize(640, 300));
  // Sizes of windows that cannot be made make none.
  MMIWinSize(25, 400, 300);
  MMIWinSize(4, 0, 300);
  EXPECT_EQ(GraphWindow(4), nullptr);
}

TEST_F(GraphCallbacks, AControlWindowNamedBeforeItIsMadeTakesOverWhenMade)
{
  MMIGrControlWin(3);
  EXPECT_TRUE(ControlDesignated.load());
  EXPECT_EQ(PendingControlWinNo.load(), 3);
  EXPECT_EQ(ControlWinNo.load(), -1);
  for (int32_t n = 1; n <= 3; ++n)
    MMIWinSize(n, 400, n == 3 ? 300 : 600);
  ASSERT_NE(GraphWindow(1), nullptr);
  EXPECT_FALSE(GraphWindow(1)->isVisible());
  EXPECT_FALSE(GraphWindow(2)->isVisible());
  Tgraphwin* control = GraphWindow(3);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(ControlWinNo.load(), 3);
  EXPECT_EQ(PendingControlWinNo.load(), -1);
  EXPECT_EQ(ControlWindow(), control);
  EXPECT_TRUE(control->iscontrolwindow());
  EXPECT_TRUE(control->isVisible());
  EXPECT_TRUE(control->findChild<QWidget*>("GrButtHolder")->isVisible());
  EXPECT_EQ(control->clientsize(), QSize(400, 300));
  EXPECT_FALSE(MainGrWin->isVisible());
  // The engine's properties do not reach the control window.
  MMIWinProp(3, 100, 100, 900, 900, 1, 1, nullptr);
  EXPECT_FALSE(control->notapplicable());
  // Its close box does nothing; the program's close does.
  EXPECT_FALSE(control->close());
  control->closing = true;
  EXPECT_TRUE(control->close());
}

// With no engine started every window shows at start: minimised where the
// saved state says "1", normally for any other state, "0" included.
TEST_F(GraphCallbacks, WindowsShownAtStartFollowTheirSavedState)
{
  GrWinState = "2012";
  for (int32_t n = 1; n <= 3; ++n)
    MMIWinSize(n, 300, 200);
  EXPECT_TRUE(GraphWindow(1)->isVisible());
  EXPECT_FALSE(GraphWindow(1)->isMinimized());
  EXPECT_TRUE(GraphWindow(2)->isMinimized());
  EXPECT_TRUE(GraphWindow(3)->isVisible());
  EXPECT_FALSE(GraphWindow(3)->isMinimized());
  EXPECT_TRUE(GrShownOnce.load());
  // A second size request reuses the window (the engine may hold its surface).
  Tgraphwin* first = GraphWindow(2);
  MMIWinSize(2, 320, 210);
  EXPECT_EQ(GraphWindow(2), first);
  EXPECT_EQ(first->backbitmap().size(), QSize(320, 210));
}

TEST_F(GraphCallbacks, PixelRowsCopyTheirPartOfEachRowWithinTheBitmap)
{
  PixelDepth = 16;
  MMIWinSize(1, 40, 4);
  MMISelectGrDevice(1);
  // The window shown may have grown its bitmap beyond the size asked for.
  QImage& bitmap = GraphWindow(1)->backbitmap();
  ASSERT_EQ(bitmap.depth(), 16);
  const int last = bitmap.height() - 1;
  for (int r = 0; r <= last; ++r)
    for (int b = 0; b < 80; ++b)
      bitmap.scanLine(r)[b] = static_cast<uint8_t>(r * 100 + b);
  struct {
    const char* name;
    int32_t x0, row0, x1, rowend;
    std::vector<int> rows; ///< rows expected in the buffer, -1 for an untouched slot
    int from;              ///< first byte of each row copied
    int bytes;             ///< bytes of each slot
  } cases[] = {
      {"x0 10, x1 20 at 16 bits", 10, 1, 20, 3, {1, 2}, 20, 20},
      {"no rows", 10, 2, 20, 2, {}, 20, 20},
      {"rows past the bitmap", 0, last, 2, last + 3, {last, -1, -1}, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> buffer(256, 0xEE);
    void* at = buffer.data();
    MMIGetGrRect(c.x0, c.row0, c.x1, c.rowend, &at);
    for (size_t k = 0; k < c.rows.size(); ++k)
      for (int b = 0; b < c.bytes; ++b) {
        const uint8_t expected = c.rows[k] < 0 ? 0xEE : static_cast<uint8_t>(c.rows[k] * 100 + c.from + b);
        ASSERT_EQ(buffer[k * static_cast<size_t>(c.bytes) + static_cast<size_t>(b)], expected) << "slot " << k;
      }
    EXPECT_EQ(buffer[c.rows.size() * static_cast<size_t>(c.bytes)], 0xEE) << "nothing past the rows";
  }
  // And back in: the same bytes land where they came from.
  std::vector<uint8_t> row(20, 0x5A);
  void* at = row.data();
  MMIPutGrRect(10, 0, 20, 1, &at);
  EXPECT_EQ(bitmap.scanLine(0)[20], 0x5A);
  EXPECT_EQ(bitmap.scanLine(0)[39], 0x5A);
  EXPECT_EQ(bitmap.scanLine(0)[40], 40);
  EXPECT_EQ(MMIGetBitmap(last), bitmap.scanLine(last));
  EXPECT_EQ(MMIGetBitmap(last + 1), nullptr);
  EXPECT_EQ(MMIGetBitmap(-1), nullptr);
}

TEST_F(GraphCallbacks, TitlesWaitForTheirWindowAndAreRefusedDuringARun)
{
  ScriptedPrompts& prompts = script("error | ok | Cannot set window title while runnig.\n"
                                    "error | ok | Cannot set window title while runnig.\n");
  MMIWinTitle(2, "KESTRAVA Precedence Graph");
  MMIWinSize(2, 400, 600);
  EXPECT_EQ(GraphWindow(2)->windowTitle(), "KesvaMEP KESTRAVA Precedence Graph");
  MMIWinTitle(0, "Line");
  EXPECT_EQ(MainGrWin->windowTitle(), "KesvaMEP Line");
  GARunning = true;
  MMIWinTitle(2, "Other");
  MMIWinTitle(0, "Other");
  GARunning = false;
  EXPECT_EQ(GraphWindow(2)->windowTitle(), "KesvaMEP KESTRAVA Precedence Graph");
  EXPECT_EQ(MainGrWin->windowTitle(), "KesvaMEP Line");
  EXPECT_FALSE(prompts.failed()) << prompts.transcript().join("\n").toStdString();
}

// A caption stands whole in the window's title bar or is shortened by
// whole words: the window's own title kept before the application's, cut
// after a word with "..." only when it alone is too long; a window without
// a title of its own has the application's title, with no blanks after it.
TEST_F(GraphCallbacks, CaptionsFitTheirTitleBarOrLoseWholeWords)
{
  QFont font = QApplication::font();
  font.setBold(true);
  const QFontMetrics metrics(font);
  const QString lead = "KesvaMEP [External Data]", own = "KESTRAVA Optimization Progress";
  MMIWinSize(3, 400, 300);
  Tgraphwin& control = *GraphWindow(3);
  struct {
    const char* name;
    int width;
    QString own;
  } cases[] = {
      {"a wide window", 1200, own},
      {"the control window", 400, own},
      {"a narrow window", 230, own},
      {"no title of its own", 400, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    control.resize(c.width, 300);
    const QString caption = control.fittedcaption(lead, "   ", c.own);
    if (c.own.isEmpty()) {
      EXPECT_EQ(caption, lead);
      continue;
    }
    EXPECT_LE(metrics.horizontalAdvance(caption), c.width - 120) << caption.toStdString();
    const bool whole = caption == lead + "   " + c.own, alone = caption == c.own;
    const bool words = caption.endsWith("...") && c.own.startsWith(caption.chopped(3)) &&
                       c.own.at(caption.size() - 3) == ' ';
    EXPECT_TRUE(whole || alone || words) << caption.toStdString();
    if (metrics.horizontalAdvance(lead + "   " + c.own) <= c.width - 120) {
      EXPECT_TRUE(whole);
    }
  }
}

TEST_F(GraphCallbacks, TheClipRectangleIsKeptAndAppliedToTheDrawing)
{
  MMISelectGrDevice(0);
  int32_t l = 9, t = 9, r = 9, b = 9;
  EXPECT_EQ(MMIGetGrClipping(&l, &t, &r, &b), 0);
  EXPECT_EQ(l + t + r + b, 0);
  MMISetGrClipping(10, 20, 5, 30);
  EXPECT_EQ(MMIGetGrClipping(&l, &t, &r, &b), 1);
  EXPECT_EQ(std::vector<int32_t>({l, t, r, b}), std::vector<int32_t>({10, 20, 10, 30}));
  // A line across the window paints only inside the clip.
  tavu_dc* dc = MainGrWin->surface().dc();
  MainGrWin->backbitmap().fill(Qt::white);
  dc->ops->pen(dc, 0x000000);
  dc->ops->line(dc, 0, 25, 100, 25);
  EXPECT_EQ(MainGrWin->backbitmap().pixel(10, 25), qRgb(0, 0, 0));
  EXPECT_EQ(MainGrWin->backbitmap().pixel(11, 25), qRgb(255, 255, 255));
  MMISetGrClipping(0, 0, 0, 0);
  EXPECT_EQ(MMIGetGrClipping(&l, &t, &r, &b), 0);
}

// A repaint asked for reaches the screen only when the bitmap changed since
// the last one: by a drawing, a clearing, or rows put or handed out.
TEST_F(GraphCallbacks, RepaintsFollowOnlyAChangedBitmap)
{
  StartupComplete = true;
  MMISelectGrDevice(0);
  MainGrWin->show();
  QCoreApplication::processEvents();
  MMIRepaint();
  struct paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
      count += event->type() == QEvent::Paint;
      return false;
    }
  } counter;
  QWidget* canvas = MainGrWin->findChild<QWidget*>("GrImage");
  ASSERT_NE(canvas, nullptr);
  canvas->installEventFilter(&counter);
  tavu_dc* dc = MainGrWin->surface().dc();
  std::vector<uint8_t> row(40, 0x33);
  void* at = row.data();
  const struct {
    const char* name;
    std::function<void()> change;
    int paints;
  } cases[] = {
      {"nothing", [] {}, 0},
      {"a line", [dc] { dc->ops->line(dc, 0, 5, 50, 5); }, 1},
      {"a clearing", [] { MMIGraphClear(); }, 1},
      {"rows read", [&at] { MMIGetGrRect(0, 0, 10, 1, &at); }, 0},
      {"rows put", [&at] { MMIPutGrRect(0, 0, 10, 1, &at); }, 1},
      {"a row handed out", [] { MMIGetBitmap(3); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    counter.count = 0;
    c.change();
    MMIRepaint();
    MMIRepaint();
    EXPECT_EQ(counter.count, c.paints);
  }
  canvas->removeEventFilter(&counter);
}

// A window that resizes live reports every size of the drag with flag 1,
// then, from the resize timer, the final size once; the first tick after a
// change is skipped.
// A window the engine gives one size draws no maximise box; one the
// planner may enlarge keeps it and has no upper limit.
TEST_F(GraphCallbacks, OnlyAWindowThatMayGrowHasAMaximiseBox)
{
  MMIWinSize(1, 400, 600);
  Tgraphwin& w = *GraphWindow(1);
  w.show();
  struct {
    const char* name;
    int32_t maxwidth, maxheight;
    bool growing;
  } cases[] = {
      {"one size", 400, 600, false},
      {"up to 8192 each way", 8192, 8192, true},
      {"one size again", 400, 600, false},
      {"wider only", 800, 600, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    MMIWinProp(1, 400, 600, k.maxwidth, k.maxheight, 0, 0, nullptr);
    EXPECT_EQ(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint), k.growing);
    EXPECT_EQ(w.maximumSize() == w.minimumSize(), !k.growing);
    EXPECT_TRUE(w.isVisible()) << "the window stays shown";
  }
}

// The "Optimization finished" panel is as high as its wrapped text with
// the panel's frame: the text's last line keeps its descenders.
TEST_F(GraphCallbacks, TheEndPanelHoldsItsWholeText)
{
  MMIWinSize(3, 400, 300);
  Tgraphwin& w = *GraphWindow(3);
  w.makecontrolwindow();
  w.showendpanel();
  auto* panel = w.findChild<QFrame*>("GAEndPanel");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->isVisible());
  panel->layout()->activate();
  QLabel* body = nullptr;
  for (QLabel* label : panel->findChildren<QLabel*>())
    if (label->text().startsWith("Although"))
      body = label;
  ASSERT_NE(body, nullptr);
  EXPECT_GE(body->height(), body->heightForWidth(body->width()));
  EXPECT_LE(body->geometry().bottom(), panel->contentsRect().bottom());
  auto* ok = panel->findChild<QPushButton*>("GAEndOkButt");
  ASSERT_NE(ok, nullptr);
  EXPECT_LE(ok->geometry().bottom(), panel->contentsRect().bottom());
  EXPECT_GT(ok->geometry().top(), body->geometry().bottom());
}

TEST_F(GraphCallbacks, LiveResizeReportsTheDragThenOneFinalSize)
{
  StartupComplete = true;
  MMIWinSize(1, 300, 200);
  Tgraphwin& w = *GraphWindow(1);
  MMIWinProp(1, 100, 100, 2000, 2000, 0, 8, nullptr);
  w.show();
  w.resize(350, 220);
  EXPECT_EQ(w.recordedsize(), QSize(350, 220));
  EXPECT_TRUE(Tgraphwinpeer::resizepending(w));
  w.resize(360, 230);
  EXPECT_EQ(w.recordedsize(), QSize(360, 230));
  w.GrResizeTimerTimer();
  EXPECT_TRUE(Tgraphwinpeer::resizepending(w)) << "the first tick is skipped";
  w.GrResizeTimerTimer();
  EXPECT_FALSE(Tgraphwinpeer::resizepending(w)) << "the final size went out";
  // The bitmap grows ahead of the window and keeps what it showed.
  EXPECT_GE(w.backbitmap().width(), 360);
  EXPECT_GE(w.backbitmap().height(), 230);
  // Without live resizing a size goes out at once and nothing waits.
  MMIWinProp(1, 100, 100, 2000, 2000, 0, 0, nullptr);
  w.resize(370, 240);
  EXPECT_EQ(w.recordedsize(), QSize(370, 240));
  EXPECT_FALSE(Tgraphwinpeer::resizepending(w));
}

} // namespace

namespace {

// A surface that records every call and passes it on to a window's surface.
struct teedc : tavu_dc {
  struct call {
    int kind;
    uint32_t colour;
    int32_t a, b, c, d;
    std::string text;
  };
  tavu_dc* target = nullptr;
  std::vector<call> calls;
};

teedc& tee(tavu_dc* dc) { return *static_cast<teedc*>(dc); }

const tavu_dc_ops teeops = {
    [](tavu_dc* dc, uint32_t colour) {
      tee(dc).calls.push_back({0, colour, 0, 0, 0, 0, {}});
      tee(dc).target->ops->pen(tee(dc).target, colour);
    },
    [](tavu_dc* dc, uint32_t colour, int32_t code) {
      tee(dc).calls.push_back({1, colour, code, 0, 0, 0, {}});
      tee(dc).target->ops->brush(tee(dc).target, colour, code);
    },
    [](tavu_dc* dc, int32_t a, int32_t b, int32_t c, int32_t d) {
      tee(dc).calls.push_back({2, 0, a, b, c, d, {}});
      tee(dc).target->ops->line(tee(dc).target, a, b, c, d);
    },
    [](tavu_dc* dc, int32_t a, int32_t b, int32_t c, int32_t d) {
      tee(dc).calls.push_back({3, 0, a, b, c, d, {}});
      tee(dc).target->ops->rect(tee(dc).target, a, b, c, d);
    },
    [](tavu_dc* dc, int32_t a, int32_t b, int32_t c, int32_t d) {
      tee(dc).calls.push_back({4, 0, a, b, c, d, {}});
      tee(dc).target->ops->ellipse(tee(dc).target, a, b, c, d);
    },
    [](tavu_dc* dc, int32_t x, int32_t y, const char* text, int32_t len) {
      tee(dc).calls.push_back({5, 0, x, y, 0, 0, std::string(text, static_cast<size_t>(len))});
      tee(dc).target->ops->text(tee(dc).target, x, y, text, len);
    },
    [](tavu_dc* dc, const char* text, int32_t len) { return tee(dc).target->ops->textwidth(tee(dc).target, text, len); },
};

std::array<teedc, 4> tees;

void teeselect(int32_t window)
{
  CurGrWin = window;
  Tgraphwin* w = GraphWindow(window);
  if (w == nullptr || window >= static_cast<int32_t>(tees.size())) {
    pushgrenv(nullptr);
    return;
  }
  tees[static_cast<size_t>(window)].ops = &teeops;
  tees[static_cast<size_t>(window)].target = w->surface().dc();
  pushgrenv(&tees[static_cast<size_t>(window)]);
}

void replay(const std::vector<teedc::call>& calls, qtsurface& surface)
{
  tavu_dc* dc = surface.dc();
  for (const teedc::call& c : calls)
    switch (c.kind) {
    case 0: dc->ops->pen(dc, c.colour); break;
    case 1: dc->ops->brush(dc, c.colour, c.a); break;
    case 2: dc->ops->line(dc, c.a, c.b, c.c, c.d); break;
    case 3: dc->ops->rect(dc, c.a, c.b, c.c, c.d); break;
    case 4: dc->ops->ellipse(dc, c.a, c.b, c.c, c.d); break;
    default: dc->ops->text(dc, c.a, c.b, c.text.data(), static_cast<int32_t>(c.text.size())); break;
    }
}

std::string readfile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The engine's drawing of the example line through the graph callbacks,
// recorded on its way to the windows' surfaces and replayed on copies of
// the bitmaps as they were before it: the copies equal the windows' bitmaps
// byte for byte, so no call was lost and none reached another window.
TEST_F(GraphCallbacks, AReplayedDrawingEqualsTheWindowsBitmaps)
{
  RegisterGraphCallbacks();
  setselectgrdevice(teeselect);
  ASSERT_EQ(createapplication("/usr/local/bin/kestrava"), 1);
  ga_startup();
  std::string text = readfile(std::string(KV_SOURCE_DIR) + "/examples/mixedline.tsv");
  char* result = nullptr;
  const intptr_t handle = setinstancememio(text.data(), &result);
  ASSERT_NE(handle, 0);
  setstep(5);
  EXPECT_GT(Optimize(handle, 0), 0);

  const std::array<int, 3> windows = {0, 2, 3};
  std::array<QImage, 4> before;
  for (int n : windows) {
    ASSERT_NE(GraphWindow(n), nullptr) << n;
    before[static_cast<size_t>(n)] = GraphWindow(n)->backbitmap().copy();
    tees[static_cast<size_t>(n)].calls.clear();
  }
  EXPECT_EQ(graphdisplayindi(0), 0);
  for (int n : windows) {
    SCOPED_TRACE("window " + std::to_string(n));
    const std::vector<teedc::call>& calls = tees[static_cast<size_t>(n)].calls;
    EXPECT_EQ(calls.empty(), n == 3) << "windows 0 and 2 drawn, the progress window left";
    QImage copy = before[static_cast<size_t>(n)];
    qtsurface surface(&copy);
    replay(calls, surface);
    const QImage& drawn = GraphWindow(n)->backbitmap();
    ASSERT_EQ(copy.size(), drawn.size());
    EXPECT_EQ(std::memcmp(copy.constBits(), drawn.constBits(), static_cast<size_t>(drawn.sizeInBytes())), 0);
  }

  freedata4ext(handle);
  std::free(result);
  ga_cleanup();
  deleteapplication();
  pushgrenv(nullptr);
#define KV_DEFAULT_SLOT(number, slot, setter, ret, params, dflt) setter(nullptr);
  TAVU_CALLBACK_SLOTS(KV_DEFAULT_SLOT)
#undef KV_DEFAULT_SLOT
}

} // namespace
