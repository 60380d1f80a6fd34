#include "tests/ui/qtapp.h"

#include <gtest/gtest.h>

#include "ui/uiglobals.h"

namespace {

QApplication* application = nullptr;

class QtAppEnvironment : public testing::Environment {
public:
  void SetUp() override
  {
    testapp();
    UIThreadId = std::this_thread::get_id();
  }
  // The application goes before the exit handlers: Qt's own global caches
  // (the brush patterns among them) are freed by those, and the
  // application's clean-up still reaches into them.
  void TearDown() override
  {
    delete application;
    application = nullptr;
  }
};

const auto* registered = testing::AddGlobalTestEnvironment(new QtAppEnvironment);

} // namespace

QApplication& testapp()
{
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (application == nullptr)
    application = new QApplication(argc, argv);
  return *application;
}
