#include "ui/uiapplication.h"

#include <clocale>

UIApplication::UIApplication() : app_(std::make_unique<QApplication>(argc_, argv_))
{
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName("Quellmark's Genetic Algorithm");
  // Opening the queue refuses whatever an earlier run left in it.
  pump_ = std::make_unique<SyncCallPump>();
}

UIApplication::~UIApplication()
{
  // Calls made after the loop has ended fail at once from here on.
  pump_.reset();
  app_.reset();
}

void UIApplication::exec()
{
  QApplication::exec();
}
