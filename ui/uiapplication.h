#ifndef KV_UI_UIAPPLICATION_H
#define KV_UI_UIAPPLICATION_H

#include <QApplication>

#include <memory>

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
  UIApplication();
  ~UIApplication();
  UIApplication(const UIApplication&) = delete;
  UIApplication& operator=(const UIApplication&) = delete;

  /// Runs the message loop until the application is told to terminate.
  void exec();

private:
  // The toolkit keeps the address of the argument count.
  int argc_ = 1;
  char name_[9] = "Tavudlli";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<SyncCallPump> pump_;
};

#endif
