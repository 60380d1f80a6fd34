// A graph window's input against recording graph events: what reaches the
// engine for clicks, drags, the wheel, keys, hints and the popup, and what
// a run shuts out.
#include "ui/graphs/grinput.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/ui/qtapp.h"
#include "tests/support/numbertext.h"
#include "tests/ui/scriptedtest.h"
#include "ui/dialogs/magnify.h"
#include "ui/graphs/graphevents.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grcallbacks.h"
#include "ui/graphs/grwins.h"
#include "ui/graphs/mouserepeat.h"
#include "ui/uiglobals.h"

namespace {

// Each recorded event is stored as its name followed by its numbers, so a click in window 2 reads
// "mousedn 40 50 2". The handlers capture nothing, so the log and the values that steer them live
// at namespace scope and SetUp must empty them.
std::vector<std::string> calls;
bool dragallowed = false;
std::string hinttext;
std::vector<std::string> popupitems;
// The popup handler gives out raw pointers into these strings, so they must outlive its call.
// Being a copy, they also stay valid when a test changes popupitems afterwards.
std::vector<std::string> popupstore;
// What each press of the engine asks for mouse repetition (k of
// maymouserepeatfunc), in order; none once they are used up.
std::vector<int32_t> repeatasks;

// Builds a set of events that log their arguments and answer from the variables above, so a test
// steers the "engine" by setting those before it sends input.
GraphEvents recordingevents()
{
  GraphEvents events{};
  events.popup = [](int32_t x, int32_t y, int32_t window, char** items) -> uint8_t {
    calls.push_back("popup" + join({x, y, window}));
    popupstore = popupitems;
    // The item table has room for 21 pointers. A longer list is cut here, so of 23 items the last
    // two are not handed over.
    for (size_t k = 0; k < popupstore.size() && k < 21; ++k)
      items[k] = popupstore[k].data();
    return popupitems.empty() ? 0 : 1;
  };
  events.popupoptcall = [](int32_t x, int32_t y, int32_t window, int32_t item) -> int32_t {
    calls.push_back("popupoptcall" + join({x, y, window, item}));
    return 0;
  };
  events.mousedn = [](int32_t x, int32_t y, int32_t window) -> int32_t {
    calls.push_back("mousedn" + join({x, y, window}));
    // Each press takes the next ask from the front, whether it comes from the test or from the
    // repeat timer. With the list empty, the press asks for no repetition.
    if (!repeatasks.empty()) {
      MMIMayMouseRepeat(repeatasks.front());
      repeatasks.erase(repeatasks.begin());
    }
    return 0;
  };
  events.mouseup = [](int32_t x, int32_t y, int32_t window) -> int32_t {
    calls.push_back("mouseup" + join({x, y, window}));
    return 0;
  };
  // Null stands for "no hint at this point". Otherwise the pointer leads into hinttext itself and
  // holds only until a test changes that string.
  events.mousehint = [](int32_t, int32_t, int32_t) -> const char* {
    return hinttext.empty() ? nullptr : hinttext.c_str();
  };
  // The two unnamed numbers before the window are left out of the log, so key tests compare only
  // key, modifiers and window.
  events.keydn = [](uint8_t key, uint8_t modifiers, int32_t, int32_t, int32_t window) -> int32_t {
    calls.push_back("keydn" + join({key, modifiers, window}));
    return 0;
  };
  // Answers 0 and logs nothing. The key tests below, Ctrl and Alt combinations included, see their
  // keys arrive through keydn.
  events.cmdkeydn = [](uint8_t, uint8_t, int32_t, int32_t) -> uint8_t { return 0; };
  events.mousewheel = [](int32_t x, int32_t y, int32_t window, int32_t delta) -> int32_t {
    calls.push_back("mousewheel" + join({x, y, window, delta}));
    return 0;
  };
  events.mouseok4drag = [](int32_t, int32_t, int32_t) -> uint8_t { return dragallowed ? 1 : 0; };
  events.mousedrag = [](int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t window) -> int32_t {
    calls.push_back("mousedrag" + join({sx, sy, x, y, window}));
    return 0;
  };
  events.mousedrop = [](int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t window) -> int32_t {
    calls.push_back("mousedrop" + join({sx, sy, x, y, window}));
    return 0;
  };
  events.dialogrunning = []() -> uint8_t { return 0; };
  return events;
}

class GraphInput : public ScriptedTest {
protected:
  // The application must exist before any widget is made, and the recording events are in place
  // before the window, so nothing the window does can reach the real engine.
  void SetUp() override
  {
    testapp();
    ResetGraphWindows();
    calls.clear();
    dragallowed = false;
    hinttext.clear();
    popupitems.clear();
    repeatasks.clear();
    graphevents() = recordingevents();
    // The window has number 2, which is why the window field of the expected calls is 2
    // throughout.
    window = new Tgraphwin(2);
    window->show();
  }
  void TearDown() override
  {
    // The engine's own events go back before the window is deleted. GARunning is cleared here as
    // well, because a failed ASSERT leaves a test before its own reset.
    graphevents() = EngineGraphEvents();
    delete window;
    GARunning = false;
    ScriptedTest::TearDown();
  }

  // Sends the event straight to the canvas and returns once it has been handled, so a test can
  // look at the result on its next line.
  void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button)
  {
    QWidget* canvas = window->canvas();
    // On a release the button is already up and counts as not held. A move passes NoButton, so
    // even in mid-drag it reports nothing held, and the drag has to follow from the press before
    // it.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, canvas->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
  }
  void press(QPoint at, Qt::MouseButton button = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, at, button); }
  void release(QPoint at, Qt::MouseButton button = Qt::LeftButton) { mouse(QEvent::MouseButtonRelease, at, button); }
  void move(QPoint at) { mouse(QEvent::MouseMove, at, Qt::NoButton); }
  // Keys go to the window itself, not to the canvas that receives the mouse events.
  void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
  {
    QKeyEvent event(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(window, &event);
  }
  QWidget* part(const char* name) const { return window->findChild<QWidget*>(name); }
  QAction* item(const QString& name) const { return window->popup()->findChild<QAction*>(name); }

  Tgraphwin* window = nullptr;
};

TEST_F(GraphInput, AClickDuringARunShowsMouseDisabledOnAWindowAndReachesNoEngine)
{
  GARunning = true;
  press({40, 50});
  EXPECT_TRUE(calls.empty());
  ASSERT_NE(part("NoMousePanel"), nullptr);
  EXPECT_TRUE(part("NoMousePanel")->isVisible());
  release({40, 50});
  EXPECT_FALSE(part("NoMousePanel")->isVisible());
  press({40, 50}, Qt::RightButton);
  EXPECT_TRUE(calls.empty());
  // The control window says nothing and passes nothing on either.
  window->makecontrolwindow();
  release({40, 50}, Qt::RightButton);
  press({40, 50});
  release({40, 50});
  EXPECT_FALSE(part("NoMousePanel")->isVisible());
  EXPECT_TRUE(calls.empty());
  // Once the run is over the click reaches the engine.
  GARunning = false;
  press({40, 50});
  release({40, 50});
  EXPECT_EQ(calls, (std::vector<std::string>{"mousedn 40 50 2", "mouseup 40 50 2"}));
}

TEST_F(GraphInput, ADragStartsPastTwoPixelsAndItsDropArrivesOnce)
{
  dragallowed = true;
  press({10, 10});
  // Both axes are exactly 2 pixels from the press at (10, 10). The next move is 3 away in x alone,
  // and that is enough to start the drag.
  move({12, 12}); // within the slack: no drag yet
  EXPECT_FALSE(window->input().dragging());
  move({13, 10});
  EXPECT_TRUE(window->input().dragging());
  // This is the only move that yields a mousedrag: the one to (13, 10) just starts the drag and is
  // not reported.
  move({20, 25});
  release({20, 25});
  // The timer is called by hand, so no real time passes. The release reports only mouseup and the
  // next tick delivers the drop; the second tick and the later move show that the drag is over and
  // nothing comes twice.
  window->input().DragTimerTimer();
  window->input().DragTimerTimer();
  move({30, 30});
  EXPECT_EQ(calls, (std::vector<std::string>{"mousedn 10 10 2", "mousedrag 10 10 20 25 2", "mouseup 20 25 2",
                                             "mousedrop 10 10 20 25 2"}));
  // Where the engine allows no drag, none starts.
  calls.clear();
  dragallowed = false;
  press({10, 10});
  move({40, 40});
  release({40, 40});
  window->input().DragTimerTimer();
  EXPECT_EQ(calls, (std::vector<std::string>{"mousedn 10 10 2", "mouseup 40 40 2"}));
}

TEST_F(GraphInput, ADragReportsWhereTheMouseIsWhileTheButtonIsHeld)
{
  dragallowed = true;
  press({10, 10});
  move({14, 10});
  move({18, 12});
  EXPECT_EQ(calls.back(), "mousedrag 10 10 18 12 2");
  // A press during a drag ends it there first.
  press({50, 50});
  // The drop carries (18, 12), the last place the drag reported, and not the (50, 50) of the new
  // press. It has to come before that press's own mousedn.
  EXPECT_EQ(calls.at(calls.size() - 2), "mousedrop 10 10 18 12 2");
  EXPECT_EQ(calls.back(), "mousedn 50 50 2");
}

TEST_F(GraphInput, TheMagnifierShowsTheBitmapAroundTheMouseWhileItIsShown)
{
  window->backbitmap().fill(Qt::white);
  window->backbitmap().setPixelColor(39, 49, Qt::red);
  TMagnifyForm magnifier;
  move({39, 49});
  EXPECT_EQ(magnifier.image().pixel(62, 62), qRgb(255, 255, 255)) << "a hidden magnifier copies nothing";
  magnifier.show();
  move({40, 50});
  // The square around (40, 50) begins at (8, 18): (39, 49) lands on (62, 62).
  EXPECT_EQ(magnifier.image().pixel(62, 62), qRgb(255, 0, 0));
  // Each bitmap pixel covers two by two pixels of the magnified image: 39 - 8 = 31, doubled 62, so
  // 62 and 63 are red, while 60 belongs to the white neighbour (38, 48).
  EXPECT_EQ(magnifier.image().pixel(63, 63), qRgb(255, 0, 0));
  EXPECT_EQ(magnifier.image().pixel(60, 60), qRgb(255, 255, 255));
}

TEST_F(GraphInput, TheWheelGoesInStepsOf120)
{
  // The delta is divided by 120 and the fraction dropped: 240 gives 2 and -120 gives -1. Half a
  // step, 60, still reaches the engine, as 0.
  for (int delta : {120, 240, -120, 60}) {
    QWheelEvent event(QPointF(7, 9), window->canvas()->mapToGlobal(QPointF(7, 9)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->canvas(), &event);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"mousewheel 7 9 2 1", "mousewheel 7 9 2 2", "mousewheel 7 9 2 -1",
                                             "mousewheel 7 9 2 0"}));
}

TEST_F(GraphInput, KeysReachTheEngineThroughTheKeyTable)
{
  key(Qt::Key_PageUp);
  key(Qt::Key_Insert, Qt::ShiftModifier);
  // With Ctrl the toolkit delivers the control character 1, yet the engine gets the letter, 65,
  // with the Ctrl bit 8. In the last case Alt and Shift add up to 4 + 2 = 6, and Shift+Insert
  // above arrives as Ctrl+V, 86 with 8.
  key(Qt::Key_A, Qt::ControlModifier, "\x01");
  key(Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier, "X");
  EXPECT_EQ(calls, (std::vector<std::string>{"keydn 11 0 2", "keydn 86 8 2", "keydn 65 8 2", "keydn 88 6 2"}));
}

TEST_F(GraphInput, AHintShowsAfterTwoTicksOfRestAndLivesItsLinesAndFourTicks)
{
  window->activateWindow();
  QApplication::setActiveWindow(window);
  const QPoint at(30, 40);
  QCursor::setPos(window->canvas()->mapToGlobal(at));
  // A platform may ignore the request to place the cursor or to activate a window, so both are
  // checked before the test relies on them.
  if (window->canvas()->mapFromGlobal(QCursor::pos()) != at || !window->isActiveWindow())
    GTEST_SKIP() << "the platform places no cursor or activates no window";
  hinttext = "one\ntwo\nthree";
  move(at);
  QWidget* hint = part("GrHintPanel");
  // Ticks are given by hand: the first after the move leaves the hint hidden, the second shows it.
  window->input().GrHintTimerTimer();
  EXPECT_FALSE(hint->isVisible());
  window->input().GrHintTimerTimer();
  ASSERT_TRUE(hint->isVisible());
  EXPECT_EQ(window->input().shownhint().toStdString(), hinttext);
  // Three lines: seven ticks on screen.
  int ticks = 0;
  // The bound of 20 ends the loop if the hint never hides. Three lines and four further ticks make
  // the 7 expected below.
  while (hint->isVisible() && ticks < 20) {
    window->input().GrHintTimerTimer();
    ++ticks;
  }
  EXPECT_EQ(ticks, 7);
  // Past a point without a hint it shows again after a rest; a move to a
  // point with another hint hides it.
  const std::string first = hinttext;
  // The move to a point without a hint ends the earlier rest, so after the return to the first
  // point two fresh ticks are needed again.
  hinttext.clear();
  move({31, 40});
  hinttext = first;
  move(at);
  window->input().GrHintTimerTimer();
  window->input().GrHintTimerTimer();
  ASSERT_TRUE(hint->isVisible());
  hinttext = "elsewhere";
  move({31, 40});
  EXPECT_FALSE(hint->isVisible());
  EXPECT_TRUE(window->input().shownhint().isEmpty());
}

TEST_F(GraphInput, APopupShowsTheEnginesItemsAndCarriesOutTheChosenOne)
{
  // 23 items are two more than the table holds, and item 1 is "-", the text that asks for a
  // separator.
  for (int k = 0; k < 23; ++k)
    popupitems.push_back(k == 1 ? "-" : "Item " + std::to_string(k));
  press({60, 70}, Qt::RightButton);
  // The separator is a line: no text of its own, no glyph drawn in its
  // place (nothing in the menu's dark text colour there).
  QMenu* menu = window->popup();
  const QImage shown = menu->grab().toImage();
  const QRect line = menu->actionGeometry(item("GrOpt1"));
  ASSERT_FALSE(line.isEmpty());
  const QColor text = menu->palette().color(QPalette::WindowText);
  int inked = 0;
  // Counts the pixels that match the menu's text colour exactly within the separator's rectangle.
  // A "-" drawn as text would leave some.
  for (int y = line.top(); y <= line.bottom(); ++y)
    for (int x = line.left(); x <= line.right(); ++x)
      inked += shown.pixelColor(x, y) == text ? 1 : 0;
  EXPECT_EQ(inked, 0);
  window->popup()->hide();
  EXPECT_EQ(calls, (std::vector<std::string>{"popup 60 70 2"}));
  // The table holds 21 items: exactly 21 are shown.
  for (int k = 0; k <= 20; ++k) {
    SCOPED_TRACE(k);
    QAction* option = item(QString("GrOpt%1").arg(k));
    ASSERT_NE(option, nullptr);
    EXPECT_TRUE(option->isVisible());
    EXPECT_EQ(option->isSeparator(), k == 1);
    if (k == 1) {
      EXPECT_TRUE(option->text().isEmpty());
    }
    if (k != 1) {
      EXPECT_EQ(option->text().toStdString(), "Item " + std::to_string(k));
    }
  }
  EXPECT_TRUE(item("GrSaveImageArea")->isVisible());
  // The menu is already hidden, but the choice still carries the place of the press that opened
  // it, (60, 70), and the item's index in the list.
  item("GrOpt5")->trigger();
  EXPECT_EQ(calls.back(), "popupoptcall 60 70 2 5");

  // A shorter list hides the rest, and its own "Save Image Area" the window's.
  calls.clear();
  // Two items fill GrOpt0 and GrOpt1. GrOpt2 was visible for the longer list before, so this also
  // shows that leftovers are hidden again.
  popupitems = {"Refresh", "Save Image Area"};
  press({1, 2}, Qt::RightButton);
  window->popup()->hide();
  EXPECT_TRUE(item("GrOpt1")->isVisible());
  EXPECT_FALSE(item("GrOpt2")->isVisible());
  EXPECT_FALSE(item("GrSaveImageArea")->isVisible());
  // No items and no help: no popup.
  popupitems.clear();
  press({1, 2}, Qt::RightButton);
  EXPECT_FALSE(window->popup()->isVisible());
}

TEST_F(GraphInput, TheImageGoesToTheClipboardAndToAPngFile)
{
  window->backbitmap().fill(Qt::red);
  // A single blue pixel off the diagonal shows a flipped, shifted or transposed copy, which a
  // plain red image would not. PNG is lossless, so the colour can be compared exactly after the
  // round trip.
  window->backbitmap().setPixelColor(3, 4, Qt::blue);
  window->copyimagetoclipboard();
  const QImage copied = QApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), window->backbitmap().size());
  EXPECT_EQ(copied.pixelColor(3, 4), QColor(Qt::blue));

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath("chart.png");
  // The scripted answer after "=" is the file name the save dialog returns.
  ScriptedPrompts& answers = script("save | =" + path + "\n");
  window->saveimagearea();
  EXPECT_TRUE(AnsweredAsScripted(answers));
  QImage saved(path);
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), window->backbitmap().size());
  EXPECT_EQ(saved.pixelColor(3, 4), QColor(Qt::blue));
}

// Sets an environment variable for the life of the object, or unsets it
// for a null value, and puts the old value back afterwards.
class ScopedVariable {
public:
  ScopedVariable(const char* name, const QString& value) : name_(name)
  {
    // The old value is copied at once, because the pointer from getenv may not survive the setenv
    // or unsetenv below.
    if (const char* old = std::getenv(name))
      old_ = QString::fromLocal8Bit(old);
    if (value.isNull())
      unsetenv(name);
    else
      setenv(name, value.toLocal8Bit().constData(), 1);
  }
  ~ScopedVariable()
  {
    if (old_)
      setenv(name_, old_->toLocal8Bit().constData(), 1);
    else
      unsetenv(name_);
  }

private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  // Empty means the variable was not set, which differs from set to an empty text: the destructor
  // then unsets it.
  std::optional<QString> old_;
};

// "Save Image Area" opens its dialog in the user's pictures folder, as
// user-dirs.dirs names it, or in the home folder where that names none
// that can take the picture; never in the process's current folder.
TEST_F(GraphInput, SaveImageAreaStartsInThePicturesFolder)
{
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString home = root.filePath("home"), config = root.filePath("config");
  QDir().mkpath(home + "/Bilder");
  QDir().mkpath(config);
  QDir().mkpath(root.filePath("elsewhere"));
  struct Case {
    const char* what;
    QString dirs; // user-dirs.dirs; null: none
    QString start;
  };
  const Case cases[] = {
      {"a folder below the home folder", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home + "/Bilder"},
      {"an absolute folder, after comments and other folders",
       "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_PICTURES_DIR=\"" +
           root.filePath("elsewhere") + "\"\n",
       root.filePath("elsewhere")},
      {"a folder that is not there", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", home},
      {"the home folder itself", "XDG_PICTURES_DIR=\"$HOME/\"\n", home},
      {"no quotes", "XDG_PICTURES_DIR=$HOME/Bilder\n", home},
      {"no pictures entry", "XDG_DESKTOP_DIR=\"$HOME/Bilder\"\n", home},
      {"no user-dirs.dirs", QString(), home},
  };
  // Both variables point into the temporary folder, so the test neither reads nor depends on the
  // settings of the user who runs it.
  const ScopedVariable sethome("HOME", home), setconfig("XDG_CONFIG_HOME", config);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case wrote; the last case, with null text, needs the file to be
    // absent.
    QFile::remove(config + "/user-dirs.dirs");
    if (!c.dirs.isNull()) {
      // The file object lives only in this block, so its text is flushed and closed before
      // saveimagearea looks for it.
      QFile dirs(config + "/user-dirs.dirs");
      ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
      dirs.write(c.dirs.toUtf8());
    }
    ScriptedPrompts& answers = script("save | cancel\n");
    window->saveimagearea();
    EXPECT_TRUE(AnsweredAsScripted(answers));
    ASSERT_EQ(answers.transcript().size(), 1);
    // The last field of the transcript line is the folder in which the dialog opened.
    EXPECT_EQ(answers.transcript().front().toStdString(), ("save | cancel |  | " + c.start).toStdString());
  }
  // Without $XDG_CONFIG_HOME the configuration folder is the home folder's.
  QDir().mkpath(home + "/.config");
  QFile dirs(home + "/.config/user-dirs.dirs");
  ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
  dirs.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  // Here the file object lives to the end of the test, so it must be closed by hand for its text
  // to reach the disk before the dialog opens.
  dirs.close();
  // Objects are destroyed in reverse order: this one puts back the test's folder first, then
  // setconfig restores the value from before the test.
  const ScopedVariable noconfig("XDG_CONFIG_HOME", QString());
  ScriptedPrompts& answers = script("save | cancel\n");
  window->saveimagearea();
  ASSERT_EQ(answers.transcript().size(), 1);
  EXPECT_EQ(answers.transcript().front().toStdString(), ("save | cancel |  | " + home + "/Bilder").toStdString());
}

TEST_F(GraphInput, AHeldButtonRepeatsItsPressUntilTheEngineAsksForNoMoreOrTheButtonGoesUp)
{
  // The fixture builds the window directly, so the test enters it in the window table itself, at
  // index 1 for window 2.
  GrWins[1] = window;
  struct Case {
    const char* what;
    std::vector<int32_t> asks; // k of each press: the first, then the repeated ones
    int ticks;
    bool release;              // the button goes up after the ticks
    std::vector<std::string> repeated;
    bool held; // still repeating afterwards
  };
  const std::string up = "mouseup 7 8 2", down = "mousedn 7 8 2";
  // The first ask belongs to the test's own press and the others to repeats, each of which logs a
  // mouseup and then a mousedn. In "every tick" 12 ticks give repeats at 10, 11 and 12, so the
  // four asks are just used up and the button still repeats.
  const std::vector<Case> cases = {
      // k = 0: divisor 1, a repeat on every tick from the tenth.
      {"every tick", {0, 0, 0, 0}, 12, false, {up, down, up, down, up, down}, true},
      // k = 2: divisor 3, the ticks 12 and 15.
      {"every third tick", {2, 2, 2}, 15, false, {up, down, up, down}, true},
      // k = -1 gives the divisor 0: the repetition ends without a division.
      {"k = -1 first", {-1}, 20, false, {}, false},
      {"k = -1 later", {0, -1, 0}, 20, false, {up, down}, false},
      // A press that asks for nothing ends it.
      {"no ask", {0}, 20, false, {up, down}, false},
      {"button up", {0, 0, 0}, 9, true, {}, false},
  };
  for (const Case& c : cases) {
    calls.clear();
    repeatasks = c.asks;
    press({7, 8});
    for (int tick = 0; tick < c.ticks; ++tick)
      MouseReTimerTimer();
    if (c.release) {
      release({7, 8});
      // After the 9 ticks before the release, ten more would pass the tenth, where a repeat would
      // come if the release had not ended the repetition.
      for (int tick = 0; tick < 10; ++tick)
        MouseReTimerTimer();
    }
    // Leaves out the first entry, the mousedn of the test's own press, so that only what the timer
    // added is compared.
    std::vector<std::string> repeated(calls.begin() + 1, calls.end());
    if (c.release)
      repeated.pop_back(); // the release itself
    EXPECT_EQ(repeated, c.repeated) << c.what;
    EXPECT_EQ(MouseRepeatWindow(), c.held ? 2 : -1) << c.what;
    // Lets the button go after the checks, so that no repetition is carried into the next case.
    release({7, 8});
  }
  EXPECT_EQ(MouseRepeatWindow(), -1);
}

} // namespace
