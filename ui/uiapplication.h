#ifndef KV_UI_UIAPPLICATION_H
#define KV_UI_UIAPPLICATION_H

#include <QApplication>

#include <memory>
#include <string>

#include "platform/prompts/displayprobe.h"
#include "ui/buttonwatch.h"
#include "ui/synccall.h"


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

  /// A connection to an X display, closed when it goes.
  using XConnection = ::XConnection;
  /// Whether the toolkit can open a window platform now (see
  /// `::displayproblem`).
  static std::string displayproblem(XConnection* keep = nullptr) { return ::displayproblem(keep); }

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
