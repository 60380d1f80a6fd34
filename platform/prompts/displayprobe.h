#ifndef KV_PLATFORM_PROMPTS_DISPLAYPROBE_H
#define KV_PLATFORM_PROMPTS_DISPLAYPROBE_H

#include <memory>
#include <string>

struct xcb_connection_t;

struct XDisconnect {
  void operator()(xcb_connection_t* connection) const;
};
/// A connection to an X display, closed when it goes.
using XConnection = std::unique_ptr<xcb_connection_t, XDisconnect>;

/// Whether the toolkit can open a window platform now, asked of the
/// platforms it would try, in its order: those that QT_QPA_PLATFORM lists
/// (';' between them, ':' before a platform's arguments), or else Wayland
/// when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland", then X.
/// "offscreen" and "minimal" need no display; X ("xcb") is tried by
/// connecting to the display that DISPLAY names, as the toolkit does;
/// Wayland by connecting to the compositor's socket (WAYLAND_SOCKET, or
/// WAYLAND_DISPLAY, "wayland-0" when unset, in XDG_RUNTIME_DIR unless it is
/// a full path). A platform of any other name is left to the toolkit.
/// `keep`: when given and the platform found is an X display, receives the
///   connection that was opened to it (else it is closed at once).
/// Returns: empty when one of them can be opened, else one line that names
///   each display tried and why it cannot be opened.
std::string displayproblem(XConnection* keep = nullptr);

#endif
