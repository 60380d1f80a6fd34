// Host dialog windows of engine window objects: made, shown modally and
// closed through the dialog-window callbacks, their events reaching a
// recording window object through the engine's dynwin exports.
#include "ui/graphs/dialogwins.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/api/dynwindow.h"
#include "tests/ui/qtapp.h"
#include "tests/support/numbertext.h"
#include "ui/graphs/grcallbacks.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"

namespace {

class recordingwindow : public dynwindow {
public:
  std::vector<std::string> calls;
  bool mayclose = true;
  // Run when the user asks to close the window.
  std::function<void()> oncloseboxhit;

  void Resize(int32_t width, int32_t height, uint8_t flag) override
  {
    calls.push_back("Resize" + join({width, height, flag}));
  }
  bool CanAutoClose() override { return calls.push_back("CanAutoClose"), mayclose; }
  void FormCreate() override { calls.push_back("FormCreate"); }
  bool SpendTime() override { return false; }
  void CloseBoxHit() override
  {
    calls.push_back("CloseBoxHit");
    if (oncloseboxhit)
      oncloseboxhit();
  }
  void KeyDown(uint8_t key, uint8_t modifiers, int32_t, int32_t) override
  {
    calls.push_back("KeyDown" + join({key, modifiers}));
  }
  const char* MouseHint(int32_t, int32_t) override { return nullptr; }
  void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override
  {
    calls.push_back("MouseDown" + join({x, y, button, modifiers}));
  }
  void MouseUp(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override
  {
    calls.push_back("MouseUp" + join({x, y, button, modifiers}));
  }
  bool MouseOk4Drag(int32_t, int32_t, uint8_t) override { return false; }
  void MouseDrag(int32_t, int32_t, int32_t, int32_t) override {}
  void MouseDrop(int32_t, int32_t, int32_t, int32_t) override {}
  void MouseWheel(int32_t x, int32_t y, int32_t delta) override { calls.push_back("MouseWheel" + join({x, y, delta})); }
};

class DialogWindows : public testing::Test {
protected:
  void SetUp() override
  {
    testapp();
    ResetGraphWindows();
  }
  void TearDown() override { FreeGraphWindows(); }

  // Shows dialog n modally, does `during` inside its modal loop, and
  // answers what the show answered. A show that did not end meanwhile is
  // ended with the code 99.
  int32_t show(int32_t n, const std::function<void(Tgraphwin&)>& during)
  {
    QTimer::singleShot(0, [n, during] {
      if (Tgraphwin* window = GraphWindow(n)) {
        EXPECT_TRUE(window->isVisible());
        during(*window);
      }
      if (GraphWindow(n) != nullptr && GraphWindow(n)->dialog.loop != nullptr)
        MMICloseDialogWindow(n, 99);
    });
    return MMIShowDialogWindow(n);
  }
};

void mouse(Tgraphwin& window, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers)
{
  QWidget* canvas = window.canvas();
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, held, modifiers);
  QApplication::sendEvent(canvas, &event);
}

void key(Tgraphwin& window, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
  QKeyEvent event(QEvent::KeyPress, code, modifiers, text);
  QApplication::sendEvent(&window, &event);
}

TEST_F(DialogWindows, TheObjectIsFormedSizedAndGetsTheWindowsEventsUntilTheEngineClosesIt)
{
  recordingwindow object;
  const int32_t n = MMICreateDialogWindow(&object, "Choose a variant", 220, 130, 0, 77);
  ASSERT_EQ(n, 1);
  Tgraphwin* window = GraphWindow(n);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Choose a variant");
  EXPECT_EQ(window->clientsize(), QSize(220, 130));
  EXPECT_EQ(window->dialog.user, 77);
  EXPECT_TRUE(object.calls.empty());

  const int32_t answer = show(n, [&](Tgraphwin& shown) {
    mouse(shown, QEvent::MouseButtonPress, {40, 50}, Qt::ShiftModifier | Qt::ControlModifier);
    mouse(shown, QEvent::MouseButtonRelease, {41, 52}, Qt::NoModifier);
    QWheelEvent wheel(QPointF(10, 20), shown.canvas()->mapToGlobal(QPointF(10, 20)), {}, {0, -240}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(shown.canvas(), &wheel);
    key(shown, Qt::Key_PageUp);
    key(shown, Qt::Key_A, Qt::NoModifier, "a");
    // Not resizable yet: the user's resizing changes nothing.
    shown.resize(400, 300);
    EXPECT_EQ(shown.clientsize(), QSize(220, 130));
    MMISetCanResizeDialogWindow(n, 1);
    shown.resize(300, 200);
    shown.GrResizeTimerTimer();
    shown.GrResizeTimerTimer();
    MMICloseDialogWindow(n, 3);
  });
  EXPECT_EQ(answer, 3);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(object.calls, (std::vector<std::string>{"FormCreate", "Resize 220 130 0", "MouseDown 40 50 0 10",
                                                    "MouseUp 41 52 0 0", "MouseWheel 10 20 -2", "KeyDown 11 0",
                                                    "KeyDown 97 0", "Resize 300 200 1", "Resize 300 200 0"}));
  MMIFreeDialogWindow(n);
  EXPECT_EQ(GraphWindow(n), nullptr);
}

TEST_F(DialogWindows, TheUsersCloseAsksTheObjectAndAnswersZero)
{
  recordingwindow object;
  const int32_t n = MMICreateDialogWindow(&object, "Dialog", 100, 80, 0, 0);
  // Escape, the close box and Ctrl+Q each tell the object; it refuses the
  // first two and lets the third close the window.
  const int32_t answer = show(n, [&](Tgraphwin& shown) {
    object.mayclose = false;
    key(shown, Qt::Key_Escape);
    shown.close();
    EXPECT_TRUE(shown.isVisible());
    object.calls.push_back("now it may");
    object.mayclose = true;
    key(shown, Qt::Key_Q, Qt::ControlModifier);
  });
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(object.calls,
            (std::vector<std::string>{"FormCreate", "Resize 100 80 0", "CloseBoxHit", "CanAutoClose", "CloseBoxHit",
                                      "CanAutoClose", "now it may", "CloseBoxHit", "CanAutoClose"}));
  // Shown again: formed again.
  object.calls.clear();
  EXPECT_EQ(show(n, [&](Tgraphwin&) { MMICloseDialogWindow(n, 0); }), 0);
  EXPECT_EQ(object.calls, (std::vector<std::string>{"FormCreate", "Resize 100 80 0"}));
}

TEST_F(DialogWindows, AWindowFreedFromItsOwnEventEndsItsShow)
{
  recordingwindow object;
  const int32_t n = MMICreateDialogWindow(&object, "Dialog", 100, 80, 0, 0);
  QPointer<Tgraphwin> window(GraphWindow(n));
  // The object closes its window and frees it when the user asks to close.
  object.oncloseboxhit = [n] {
    MMICloseDialogWindow(n, 4);
    MMIFreeDialogWindow(n);
  };
  EXPECT_EQ(show(n, [&](Tgraphwin& shown) { key(shown, Qt::Key_Escape); }), 4);
  EXPECT_EQ(GraphWindow(n), nullptr);
  // Nothing asked the object after its window was freed.
  EXPECT_EQ(object.calls.back(), "CloseBoxHit");
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  // Freed by the engine while it is shown, without a close: the show
  // answers 0.
  const int32_t m = MMICreateDialogWindow(&object, "Dialog", 100, 80, 0, 0);
  EXPECT_EQ(m, n);
  EXPECT_EQ(show(m, [&](Tgraphwin&) { MMIFreeDialogWindow(m); }), 0);
  EXPECT_EQ(GraphWindow(m), nullptr);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DialogWindows, NumbersRunOutAtTwentyFourAndOtherNumbersAreIgnored)
{
  recordingwindow object;
  // A graph window of the engine's charts holds number 2.
  MMIWinSize(2, 50, 40);
  ASSERT_NE(GraphWindow(2), nullptr);
  std::vector<int32_t> numbers;
  for (int k = 0; k < 23; ++k)
    numbers.push_back(MMICreateDialogWindow(&object, "Dialog", 60, 40, 0, 0));
  EXPECT_EQ(numbers.front(), 1);
  EXPECT_EQ(numbers[1], 3);
  EXPECT_EQ(numbers.back(), 24);
  EXPECT_EQ(MMICreateDialogWindow(&object, "Dialog", 60, 40, 0, 0), -1);
  // The chart's window, no window and numbers outside 1 to 24 show nothing.
  for (int32_t n : {2, 0, 25, -1})
    EXPECT_EQ(MMIShowDialogWindow(n), 0) << n;
  MMIFreeDialogWindow(2);
  EXPECT_NE(GraphWindow(2), nullptr);
  // A freed number is taken again.
  MMIFreeDialogWindow(7);
  EXPECT_EQ(MMICreateDialogWindow(&object, "Dialog", 60, 40, 0, 0), 7);
  EXPECT_TRUE(object.calls.empty());
}

TEST_F(DialogWindows, ShowingAndHidingTheGraphWindowsLeavesDialogWindowsAlone)
{
  recordingwindow object;
  const int32_t n = MMICreateDialogWindow(&object, "Dialog", 100, 80, 0, 0);
  const std::string savedstate = GrWinState;
  const bool savedreopen = ReopenSecWins;
  // The saved states mark window n shown, as a chart's window of that
  // number was in an earlier run.
  GrWinState = "2222";
  ReopenSecWins = true;
  MMIShowGrWinsNow();
  EXPECT_FALSE(GraphWindow(n)->isVisible());
  bool shownthrough = false;
  EXPECT_EQ(show(n,
                 [&](Tgraphwin& shown) {
                   MMICloseAllGrWins();
                   shownthrough = shown.isVisible();
                   MMICloseDialogWindow(n, 1);
                 }),
            1);
  EXPECT_TRUE(shownthrough);
  GrWinState = savedstate;
  ReopenSecWins = savedreopen;
}

} // namespace
