// The left-button state the engine reads, fed by the window system's mouse
// events on an offscreen window.
#include "ui/buttonwatch.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/buttonstate.h"
#include "tests/ui/qtapp.h"

namespace {

TEST(LeftButtonWatch, FollowsTheLeftButtonOfRealMouseEvents)
{
  testapp();
  QWidget window;
  window.resize(120, 80);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  {
    LeftButtonWatch watch;
    const QPoint at(30, 20);
    struct step {
      bool press;
      Qt::MouseButton button;
      bool down;
    };
    // The right button alone leaves the state up; the left one sets it
    // until it is released.
    for (const step& s : {step{true, Qt::RightButton, false}, step{false, Qt::RightButton, false},
                          step{true, Qt::LeftButton, true}, step{false, Qt::LeftButton, false},
                          step{true, Qt::LeftButton, true}}) {
      if (s.press)
        QTest::mousePress(&window, s.button, Qt::NoModifier, at);
      else
        QTest::mouseRelease(&window, s.button, Qt::NoModifier, at);
      EXPECT_EQ(kvp::leftbuttondown(), s.down) << (s.press ? "press " : "release ") << s.button;
    }
  }
  // A watch that goes leaves the state up, though the button was still held.
  EXPECT_FALSE(kvp::leftbuttondown());
  QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
}

} // namespace
