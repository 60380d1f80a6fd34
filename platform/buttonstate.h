#ifndef KV_PLATFORM_BUTTONSTATE_H
#define KV_PLATFORM_BUTTONSTATE_H

namespace kvp {

/// The state of the left mouse button as the window system last reported
/// it, for code that asks for it without a window of its own (the engine).
/// The window toolkit's event filter keeps it up to date; without one it
/// stays up.
///
/// Thread: any; the state is one atomic flag.
bool leftbuttondown();
/// Called by the window thread when the button goes down or up.
void setleftbuttondown(bool down);

} // namespace kvp

#endif
