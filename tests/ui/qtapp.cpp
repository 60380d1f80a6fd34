#include "tests/ui/qtapp.h"

#include <gtest/gtest.h>

#include "ui/uiglobals.h"

namespace {

class QtAppEnvironment : public testing::Environment {
public:
  void SetUp() override
  {
    testapp();
    UIThreadId = std::this_thread::get_id();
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
  static QApplication app(argc, argv);
  return app;
}
