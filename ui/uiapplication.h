#ifndef KV_UI_UIAPPLICATION_H
#define KV_UI_UIAPPLICATION_H

#include <QApplication>

#include <memory>
#include <string>

#include "ui/buttonwatch.h"
#include "ui/synccall.h"

struct xcb_connection_t;

/// The window application of one run of the user interface: the toolkit's
/// application object, made on the calling thread (which becomes the window
/// thread), and the pump that serves a fresh call queue from its loop.
///
/// The application does not quit when its last window closes: the main
/// form's close decides. Numbers are read and written in the C locale, which
/// the toolkit changes when it makes its application object.
///
/// Thread: the window thread; one object per run.
class UIApplication {
public:
  /// Makes the application, once a window platform can be opened.
  /// Throws: std::runtime_error with `displayproblem()` when none can: the
  ///   toolkit would end the whole process (the host's virtual machine with
  ///   it) when it finds no platform to open.
  UIApplication();
  ~UIApplication();
  UIApplication(const UIApplication&) = delete;
  UIApplication& operator=(const UIApplication&) = delete;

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
  static std::string displayproblem(XConnection* keep = nullptr);

  /// Runs the message loop until the application is told to terminate.
  void exec();

private:
  // The toolkit keeps the address of the argument count.
  int argc_ = 1;
  char name_[9] = "Tavudlli";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<SyncCallPump> pump_;
  std::unique_ptr<LeftButtonWatch> buttons_;
};

#endif
