// The exports through which a host forwards the events of a dialog window
// to the engine's window object that owns it, and the registry of the live
// window objects that lets them refuse any other address.
#include <mutex>
#include <unordered_set>

#include "engine/api/dynwindow.h"
#include "engine/api/tavumgga.h"
#include "platform/buttonstate.h"

namespace {

std::mutex& registrylock()
{
  static std::mutex lock;
  return lock;
}

std::unordered_set<const void*>& liveobjects()
{
  static std::unordered_set<const void*> objects;
  return objects;
}

// The window object at `address`, or null when no live object has it. The
// address is only compared, never followed, until it is known to be one.
dynwindow* liveobject(const void* address)
{
  if (address == nullptr)
    return nullptr;
  std::lock_guard<std::mutex> hold(registrylock());
  if (liveobjects().count(address) == 0)
    return nullptr;
  return static_cast<dynwindow*>(const_cast<void*>(address));
}

// Calls `operation` on the live object at `address` and answers its answer;
// `refused` for any other address, or when the operation throws.
template <typename Result, typename Operation>
Result forward(void* address, Result refused, Operation&& operation)
{
  try {
    if (dynwindow* object = liveobject(address))
      return operation(*object);
  } catch (...) {
  }
  return refused;
}

// The same for an operation without an answer.
template <typename Operation>
void forward(void* address, Operation&& operation)
{
  forward(address, 0, [&](dynwindow& object) {
    operation(object);
    return 0;
  });
}

} // namespace

extern "C" void registerdynwin(void* window)
{
  if (window == nullptr)
    return;
  try {
    std::lock_guard<std::mutex> hold(registrylock());
    liveobjects().insert(window);
  } catch (...) {
    // Without room in the registry the object stays unknown: its events
    // answer 0.
  }
}

extern "C" void unregisterdynwin(void* window)
{
  std::lock_guard<std::mutex> hold(registrylock());
  liveobjects().erase(window);
}

extern "C" void dynwinResize(void* window, int32_t width, int32_t height, uint8_t flag)
{
  forward(window, [&](dynwindow& object) {
    object.clientwidth = width;
    object.clientheight = height;
    object.Resize(width, height, flag);
  });
}

extern "C" uint8_t dynwinCanAutoClose(void* window)
{
  return forward<uint8_t>(window, 0, [](dynwindow& object) { return object.CanAutoClose() ? 1 : 0; });
}

extern "C" void dynwinFormCreate(void* window)
{
  forward(window, [](dynwindow& object) { object.FormCreate(); });
}

extern "C" uint8_t dynwinSpendTime(void* window)
{
  return forward<uint8_t>(window, 0, [](dynwindow& object) {
    // While the user holds the button down the object gets no idle time:
    // a press or a drag is under way.
    if (kvp::leftbuttondown())
      return 1;
    return object.SpendTime() ? 1 : 0;
  });
}

extern "C" void dynwinCloseBoxHit(void* window)
{
  forward(window, [](dynwindow& object) { object.CloseBoxHit(); });
}

extern "C" void dynwinKeyDown(void* window, int32_t key, uint8_t modifiers, int32_t x, int32_t y)
{
  forward(window, [&](dynwindow& object) { object.KeyDown(static_cast<uint8_t>(key & 0xFF), modifiers, x, y); });
}

extern "C" const char* dynwinMouseHint(void* window, int32_t x, int32_t y)
{
  return forward<const char*>(window, nullptr, [&](dynwindow& object) { return object.MouseHint(x, y); });
}

extern "C" void dynwinMouseDown(void* window, int32_t x, int32_t y, int32_t button, uint8_t modifiers)
{
  forward(window, [&](dynwindow& object) { object.MouseDown(x, y, button, modifiers); });
}

extern "C" void dynwinMouseUp(void* window, int32_t x, int32_t y, int32_t button, uint8_t modifiers)
{
  forward(window, [&](dynwindow& object) { object.MouseUp(x, y, button, modifiers); });
}

extern "C" uint8_t dynwinMouseOk4Drag(void* window, int32_t x, int32_t y, uint8_t modifiers)
{
  return forward<uint8_t>(window, 0, [&](dynwindow& object) { return object.MouseOk4Drag(x, y, modifiers) ? 1 : 0; });
}

extern "C" void dynwinMouseDrag(void* window, int32_t startx, int32_t starty, int32_t x, int32_t y)
{
  forward(window, [&](dynwindow& object) { object.MouseDrag(startx, starty, x, y); });
}

extern "C" void dynwinMouseDrop(void* window, int32_t startx, int32_t starty, int32_t endx, int32_t endy)
{
  forward(window, [&](dynwindow& object) { object.MouseDrop(startx, starty, endx, endy); });
}

extern "C" void dynwinMouseWheel(void* window, int32_t x, int32_t y, int32_t delta)
{
  forward(window, [&](dynwindow& object) { object.MouseWheel(x, y, delta); });
}
