#ifndef KV_BRIDGE_LAUNCHER_DISPLAYCHECK_H
#define KV_BRIDGE_LAUNCHER_DISPLAYCHECK_H

namespace kvlauncher {

/// Whether the toolkit could open a window platform for a message box now.
/// It is asked of the platforms the toolkit would try, in its order: those
/// that QT_QPA_PLATFORM lists, or else Wayland (when WAYLAND_DISPLAY is set
/// or XDG_SESSION_TYPE is "wayland") and then X. "offscreen", "minimal" and
/// any platform of another name need no display that could be tried here; X
/// is tried by connecting to the display DISPLAY names, Wayland by
/// connecting to the compositor's socket. The toolkit would end the process
/// when it can open none of them.
bool displayavailable();

} // namespace kvlauncher

#endif
