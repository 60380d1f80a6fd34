// The dialog-window exports of the shipped engine library, driven with a
// window object that records every operation it is asked for.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/api/dynwindow.h"
#include "engine/api/tavumgga.h"
#include "platform/buttonstate.h"
#include "tests/support/numbertext.h"

namespace {

// Writes down each operation with its arguments, and the client size the
// object held when it was called.
class recordingwindow : public dynwindow {
public:
  // Kept in call order and compared whole, so a missing, repeated or extra operation fails a test
  // as surely as a wrong argument.
  std::vector<std::string> calls;
  // MouseHint hands this pointer back, and its row in the table expects the same words; change
  // both together.
  const char* hint = "hint text";

  void Resize(int32_t width, int32_t height, uint8_t flag) override
  {
    // The client size is read here, during the call, so the text after "holding" shows whether the
    // export stored the new size first.
    calls.push_back("Resize" + join({width, height, flag}) + " holding" + join({clientwidth, clientheight}));
  }
  // The comma runs note, which has no value, and then yields the answer. True is chosen because it
  // differs from the 0 given for an address that is refused.
  bool CanAutoClose() override { return note("CanAutoClose"), true; }
  void FormCreate() override { note("FormCreate"); }
  bool SpendTime() override { return note("SpendTime"), false; }
  void CloseBoxHit() override { note("CloseBoxHit"); }
  void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override
  {
    calls.push_back("KeyDown" + join({key, modifiers, x, y}));
  }
  const char* MouseHint(int32_t x, int32_t y) override { return note("MouseHint" + join({x, y})), hint; }
  void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override
  {
    calls.push_back("MouseDown" + join({x, y, button, modifiers}));
  }
  void MouseUp(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override
  {
    calls.push_back("MouseUp" + join({x, y, button, modifiers}));
  }
  bool MouseOk4Drag(int32_t x, int32_t y, uint8_t modifiers) override
  {
    return note("MouseOk4Drag" + join({x, y, modifiers})), true;
  }
  void MouseDrag(int32_t startx, int32_t starty, int32_t x, int32_t y) override
  {
    calls.push_back("MouseDrag" + join({startx, starty, x, y}));
  }
  void MouseDrop(int32_t startx, int32_t starty, int32_t endx, int32_t endy) override
  {
    calls.push_back("MouseDrop" + join({startx, starty, endx, endy}));
  }
  void MouseWheel(int32_t x, int32_t y, int32_t delta) override { calls.push_back("MouseWheel" + join({x, y, delta})); }

private:
  void note(const std::string& call) { calls.push_back(call); }
};

// One export called on an address, its answer as text ("-" for none).
struct forwarding {
  // The exact text the window records for this call; it also labels failures, and refused picks
  // out the MouseHint row by it.
  std::string call;
  // Takes a bare address, so the same row can run on a live window and on addresses that hold
  // none.
  std::function<std::string(void*)> invoke;
  std::string answer;
};

// to_string works on the number, so 1 becomes "1" and not the character with code 1.
std::string answer(uint8_t value) { return std::to_string(value); }
// A null pointer gets its own word, because building a std::string from null is undefined.
std::string answer(const char* text) { return text != nullptr ? text : "null"; }

const std::vector<forwarding>& table()
{
  // Built once, on the first call, so the returned reference stays valid for both tests that loop
  // over it.
  static const std::vector<forwarding> rows = {
      {"Resize 640 480 1 holding 640 480", [](void* w) { return dynwinResize(w, 640, 480, 1), std::string("-"); }, "-"},
      {"CanAutoClose", [](void* w) { return answer(dynwinCanAutoClose(w)); }, "1"},
      {"FormCreate", [](void* w) { return dynwinFormCreate(w), std::string("-"); }, "-"},
      {"SpendTime", [](void* w) { return answer(dynwinSpendTime(w)); }, "0"},
      {"CloseBoxHit", [](void* w) { return dynwinCloseBoxHit(w), std::string("-"); }, "-"},
      // The key code arrives as its low byte.
      {"KeyDown 255 6 7 8", [](void* w) { return dynwinKeyDown(w, 0x1FF, 6, 7, 8), std::string("-"); }, "-"},
      {"MouseHint 3 4", [](void* w) { return answer(dynwinMouseHint(w, 3, 4)); }, "hint text"},
      {"MouseDown 10 20 1 8", [](void* w) { return dynwinMouseDown(w, 10, 20, 1, 8), std::string("-"); }, "-"},
      {"MouseUp 11 21 0 2", [](void* w) { return dynwinMouseUp(w, 11, 21, 0, 2), std::string("-"); }, "-"},
      {"MouseOk4Drag 5 6 4", [](void* w) { return answer(dynwinMouseOk4Drag(w, 5, 6, 4)); }, "1"},
      {"MouseDrag 1 2 30 40", [](void* w) { return dynwinMouseDrag(w, 1, 2, 30, 40), std::string("-"); }, "-"},
      {"MouseDrop 1 2 31 41", [](void* w) { return dynwinMouseDrop(w, 1, 2, 31, 41), std::string("-"); }, "-"},
      {"MouseWheel 9 8 -3", [](void* w) { return dynwinMouseWheel(w, 9, 8, -3), std::string("-"); }, "-"},
  };
  return rows;
}

// What an export answers for an address that is not a live window object.
std::string refused(const forwarding& row)
{
  // Nothing comes back from these exports, so for them only the recorded calls can show a refusal.
  if (row.answer == "-")
    return "-";
  // MouseHint is the one row that answers with a pointer. The match is on its full text, so new
  // arguments in that row must be repeated here. CanAutoClose, for example, goes from "1" to "0".
  return row.call == "MouseHint 3 4" ? "null" : "0";
}

TEST(DialogWindowExports, EachForwardsToTheOperationOfItsName)
{
  recordingwindow window;
  for (const forwarding& row : table()) {
    // Each row is compared with a list of exactly one call, so the previous row's entry has to go
    // first.
    window.calls.clear();
    EXPECT_EQ(row.invoke(&window), row.answer) << row.call;
    EXPECT_EQ(window.calls, std::vector<std::string>{row.call});
  }
}

TEST(DialogWindowExports, ResizeStoresTheSizeBeforeTheObjectSeesIt)
{
  recordingwindow window;
  dynwinResize(&window, 300, 200, 0);
  // A negative width is stored and passed on as it is, without clamping, and replaces the 300 of
  // the first call.
  dynwinResize(&window, -5, 0, 1);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"Resize 300 200 0 holding 300 200", "Resize -5 0 1 holding -5 0"}));
  EXPECT_EQ(window.clientwidth, -5);
  EXPECT_EQ(window.clientheight, 0);
}

TEST(DialogWindowExports, SpendTimeAnswersOneWhileTheLeftButtonIsDown)
{
  recordingwindow window;
  kvp::setleftbuttondown(true);
  const uint8_t held = dynwinSpendTime(&window);
  // The button state outlives this test, so it is put back before anything is checked.
  kvp::setleftbuttondown(false);
  EXPECT_EQ(held, 1);
  // With the button down the export answers by itself and never asks the object, whose own answer
  // would be false.
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(dynwinSpendTime(&window), 0);
  EXPECT_EQ(window.calls, std::vector<std::string>{"SpendTime"});
}

TEST(DialogWindowExports, AnAddressThatIsNoLiveWindowObjectAnswersZero)
{
  // A live object whose registration was taken away, an address that never
  // held one, none, and the storage of an object that has been destroyed
  // (its operations would now end the process).
  recordingwindow unregistered;
  unregisterdynwin(&unregistered);
  // Must still be 0 at the end, which shows that Resize stored no size through this address.
  int plain = 0;
  alignas(recordingwindow) unsigned char storage[sizeof(recordingwindow)];
  auto* destroyed = new (storage) recordingwindow;
  // Called by hand because the object sits in local storage, which delete must not free. The bytes
  // stay readable afterwards.
  destroyed->~recordingwindow();
  // On a live window a held button makes SpendTime answer 1. Expecting 0 here shows that the
  // address is judged before the button.
  kvp::setleftbuttondown(true);
  for (void* address : {static_cast<void*>(&unregistered), static_cast<void*>(&plain), static_cast<void*>(nullptr),
                        static_cast<void*>(storage)})
    for (const forwarding& row : table())
      EXPECT_EQ(row.invoke(address), refused(row)) << row.call;
  kvp::setleftbuttondown(false);
  EXPECT_TRUE(unregistered.calls.empty());
  EXPECT_EQ(plain, 0);
}

// An object whose operations fail.
class failingwindow : public recordingwindow {
public:
  bool CanAutoClose() override { throw std::runtime_error("no"); }
  const char* MouseHint(int32_t, int32_t) override { throw std::bad_alloc(); }
  // An int is not a std::exception, so a handler for that type alone would let this one through.
  void MouseDown(int32_t, int32_t, int32_t, uint8_t) override { throw 7; }
};

TEST(DialogWindowExports, AFailingOperationAnswersZeroAndRaisesNothing)
{
  failingwindow window;
  EXPECT_EQ(dynwinCanAutoClose(&window), 0);
  EXPECT_EQ(dynwinMouseHint(&window, 1, 1), nullptr);
  EXPECT_NO_THROW(dynwinMouseDown(&window, 1, 1, 1, 0));
  // The object stays served.
  EXPECT_EQ(dynwinMouseOk4Drag(&window, 1, 2, 0), 1);
}

} // namespace
