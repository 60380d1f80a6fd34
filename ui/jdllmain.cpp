#include "ui/jdllmain.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "engine/api/tavumgga.h"
#include "ui/argtable.h"
#include "ui/dialogs/copyrght.h"
#include "ui/dialogs/endmsg.h"
#include "ui/dialogs/formprompts.h"
#include "ui/dialogs/gettxt.h"
#include "ui/dialogs/magnify.h"
#include "ui/dialogs/paramedt.h"
#include "ui/dialogs/prgressw.h"
#include "ui/dialogs/rparams.h"
#include "ui/dialogs/runprefs.h"
#include "ui/dialogs/thtaskfm.h"
#include "ui/dialogs/usrmenu.h"
#include "ui/dialogs/valedit.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/mainform.h"
#include "ui/processexit.h"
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

// When the library is unloaded after a name query without a run, the engine's
// application object that the query made goes with it (a run's main form
// frees the one it used). Not when the process ends during a run: the
// engine's end is then the exit handler's, and what the engine would write
// meanwhile goes to hand-overs the exit may already have freed.
struct EngineApplicationEnd {
  ~EngineApplicationEnd()
  {
    if (ApplicationCreated.load() && !ProcessEnding())
      deleteapplication();
  }
} engineapplicationend;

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

// Ends the run thread and frees the forms, on every way out of the message
// loop: the other forms once the thread has ended, the main form last, which
// takes the engine with it.
class FormsEnd {
public:
  explicit FormsEnd(TForm1* main) : main_(main) {}
  ~FormsEnd() { ShutDownMainWindow(main_, others_); }
  FormsEnd(const FormsEnd&) = delete;
  FormsEnd& operator=(const FormsEnd&) = delete;

  // A process that ends meanwhile parks the window thread after the form.
  void add(QWidget* form)
  {
    others_.push_back(form);
    ParkIfProcessEnds();
  }

private:
  TForm1* main_;
  std::vector<QWidget*> others_;
};

void runwindows()
{
  UIApplication application;
  ParkIfProcessEnds();
  // Text inputs and user menus in the forms below, unless a script answers.
  const FormPromptsInstalled formprompts;
  // The main form first, the start-up last: it uses every other form.
  TForm1* main = new TForm1;
  FormsEnd forms(main);
  ParkIfProcessEnds();
  auto* about = new TCopyRightForm;
  forms.add(about);
  main->setaboutbox(about);
  MainGrWin = new Tgraphwin(0);
  forms.add(MainGrWin);
  forms.add(new TProgressWindow);
  forms.add(new TUserMenuForm);
  forms.add(new TRunParamsForm);
  forms.add(new TGetTxtForm);
  forms.add(new TMagnifyForm);
  forms.add(new TParamEditForm);
  forms.add(new TValueEditForm);
  forms.add(new TRunPrefsForm);
  forms.add(new TEndMsgForm);
  forms.add(new TThTaskForm);
  forms.add(new TTxtLogForm);
  // The splash, until the main form's timer hides it.
  about->show();
  forms.add(new TStartupFormMustBeLast);
  // A process that ends from here on ends the run first.
  const ProcessExitWatch watch;
  application.exec();
}

} // namespace

void jlibmain(char* instanceText, char** resultOut)
{
  if (mainentered.exchange(true)) {
    std::fputs("jlibmain: the user interface runs once for each load of the library\n", stderr);
    return;
  }
  if (!StartWatchingProcessExit())
    return;
  InstanceText = instanceText;
  ResultOut = resultOut;
  try {
    runwindows();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "jlibmain: %s\n", e.what());
  } catch (...) {
    std::fputs("jlibmain: the user interface failed\n", stderr);
  }
  EndWatchingProcessExit();
  InstanceText = nullptr;
  ResultOut = nullptr;
}
