#include "ui/jdllmain.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "engine/api/tavumgga.h"
#include "ui/argtable.h"
#include "ui/mainform.h"
#include "ui/runglobals.h"
#include "ui/startup.h"
#include "ui/txtlogform.h"
#include "ui/uiapplication.h"
#include "ui/uiglobals.h"

namespace {

// jlibmain has been entered on this load of the library.
std::atomic<bool> mainentered{false};

// The engine's path buffer.
constexpr size_t pathroom = 1024;

// The full path of the host program (the process's executable); empty when
// it cannot be read.
std::string hostprogrampath()
{
  std::array<char, 4096> path{};
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  return n > 0 ? std::string(path.data(), static_cast<size_t>(n)) : std::string();
}

// The engine's application object with the host program's path, unless
// this library has made it; when it cannot be made, the next query tries
// again.
void createengineapplication()
{
  if (ApplicationCreated.load())
    return;
  std::array<char, pathroom> path{};
  hostprogrampath().copy(path.data(), path.size() - 1);
  if (createapplication(path.data()))
    ApplicationCreated = true;
}

// Every name query begins alike. While the main window closes for good no
// application object is made: the engine is released then, and an object
// made afterwards would never be freed.
const char* namequery(const char* (*name)())
{
  if (ShuttingDown.load())
    return "";
  createengineapplication();
  return name();
}

} // namespace

uint8_t jlibsetup(int32_t count, const char* const* argv)
{
  StoreArgs(count, argv);
  return 1;
}

const char* GAsoftwarename(void)
{
  return namequery(softwarename);
}

const char* GAreleasename(void)
{
  return namequery(releasename);
}

const char* MMIreleasename(void)
{
  return namequery([] { return "13.5"; });
}

namespace {

// Ends the run thread and frees the main form, on every way out of the
// message loop.
class MainFormEnd {
public:
  explicit MainFormEnd(TForm1* form) : form_(form) {}
  ~MainFormEnd() { ShutDownMainWindow(form_); }
  MainFormEnd(const MainFormEnd&) = delete;
  MainFormEnd& operator=(const MainFormEnd&) = delete;

private:
  TForm1* form_;
};

void runwindows()
{
  UIApplication application;
  // The forms, the main form first and the start-up last: the start-up
  // uses every other form. The main form goes first at the end, once no
  // thread of the run is left, and takes the engine with it.
  std::unique_ptr<TTxtLogForm> txtlog;
  std::unique_ptr<TStartupFormMustBeLast> startup;
  MainFormEnd end(new TForm1);
  txtlog = std::make_unique<TTxtLogForm>();
  startup = std::make_unique<TStartupFormMustBeLast>();
  application.exec();
}

} // namespace

void jlibmain(char* instanceText, char** resultOut)
{
  if (mainentered.exchange(true)) {
    std::fputs("jlibmain: the user interface runs once for each load of the library\n", stderr);
    return;
  }
  InstanceText = instanceText;
  ResultOut = resultOut;
  try {
    runwindows();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "jlibmain: %s\n", e.what());
  } catch (...) {
    std::fputs("jlibmain: the user interface failed\n", stderr);
  }
  InstanceText = nullptr;
  ResultOut = nullptr;
}
