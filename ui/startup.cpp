#include "ui/startup.h"

#include <QAction>
#include <QGuiApplication>

#include <sys/stat.h>

#include <array>
#include <utility>

#include "engine/api/tavumgga.h"
#include "ui/argtable.h"
#include "ui/dialogs/copyrght.h"
#include "ui/filenames.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/hostcallbacks.h"
#include "ui/layoutini.h"
#include "ui/maincommands.h"
#include "ui/mainform.h"
#include "ui/options.h"
#include "ui/processexit.h"
#include "platform/prompts/prompts.h"
#include "ui/runglobals.h"
#include "ui/txtlog.h"
#include "ui/txtlogform.h"

std::atomic<int32_t> PopSaveStep{0};
std::atomic<bool> RestoreGrWins{true};
std::atomic<bool> EngineStarted{false};
std::atomic<bool> StartupComplete{false};

namespace {

// The engine copies each GA parameter string from a buffer of this size.
constexpr size_t parameterroom = 1024;

bool existingfile(const std::string& path)
{
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

TStartupFormMustBeLast::TStartupFormMustBeLast(QWidget* parent) : QWidget(parent)
{
  setObjectName("StartupFormMustBeLast");
  FormCreate();
}

bool TStartupFormMustBeLast::safemode()
{
  if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier))
    return false;
  const SplashAside seen;
  return ShowBox(BoxKind::warning, "Pressed shift key(s) detected.\rStart up in safe mode?", ButtonYes | ButtonNo) ==
         ButtonYes;
}

void TStartupFormMustBeLast::gaparameters(const std::vector<std::string>& arguments, size_t end)
{
  std::vector<const std::string*> strings;
  if (!arguments.empty())
    strings.push_back(&arguments[0]);
  for (size_t i = end + 1; i < arguments.size(); ++i)
    strings.push_back(&arguments[i]);
  setnuberofgaparameters(end < arguments.size() ? static_cast<int32_t>(strings.size()) : 1);
  for (const std::string* text : strings) {
    std::array<char, parameterroom> buffer{};
    text->copy(buffer.data(), buffer.size() - 1);
    setgaparameterstring(buffer.data());
  }
}

void TStartupFormMustBeLast::pass1(const std::vector<std::string>& arguments, size_t end)
{
  TForm1* form = Form1;
  for (size_t i = 1; i < end; ++i) {
    const auto option = readoption(arguments[i]);
    if (!option)
      continue;
    const int32_t n = optionnumber(option->value);
    switch (option->letter) {
    case 'b':
      // No splash: the main form's start timer ticks at once and the about
      // box goes.
      form->setsplashinterval(1);
      if (CopyRightForm != nullptr)
        CopyRightForm->hide();
      break;
    case 'p':
      PopulationSize = n;
      if (n > 0)
        setpopulationsize(n);
      break;
    case 't':
      setthreadconfig(n);
      break;
    case 'q':
      QuitAfterRun = true;
      if (!option->value.empty())
        QuitFileName = option->value;
      break;
    default:
      break;
    }
  }
}

void TStartupFormMustBeLast::pass2(const std::vector<std::string>& arguments, size_t end)
{
  TForm1* form = Form1;
  // The main form starts no run thread once the application has been told
  // to terminate, nor a second one while the first still runs; a refused
  // start leaves the file of the run under way.
  auto startload = [form](uint8_t command, const std::string& file) {
    const std::string kept = std::exchange(RunFileName, file);
    if (!form->startrun(command))
      RunFileName = kept;
  };
  for (size_t i = 1; i < end; ++i) {
    const std::string& argument = arguments[i];
    const auto option = readoption(argument);
    if (!option) {
      if (existingfile(argument)) {
        form->poststartupfile(PathText(argument.c_str()));
      } else {
        WriteTxtLogStr(0, "Bad param \"" + argument + "\".\r");
      }
      continue;
    }
    const int32_t n = optionnumber(option->value);
    switch (option->letter) {
    case 'b':
    case 'p':
    case 't':
    case 'w':
    case 'i':
    case 'q':
      break;
    case 'l':
      if (option->value.empty()) {
        form->startrun(rcExternalData);
      } else {
        if (QAction* parameters = form->findChild<QAction*>("NewParamsOpt"))
          parameters->setVisible(true);
        startload(rcLoadFile, option->value);
      }
      break;
    case 'P':
      startload(rcLoadPopulation, option->value);
      break;
    case 's':
      if (n > 0) {
        GenStepSetting = n;
        setstep(n);
      }
      break;
    case 'a':
      if (n > 0) {
        MaxAgeSetting = n;
        setmaxage(n);
      }
      break;
    case 'r':
      StartOnLoad = !StartOnLoad;
      break;
    case 'L':
      LoopCount = n;
      LoopOption = !LoopOption;
      break;
    case 'g':
      RestoreGrWins = false;
      break;
    case 'c':
      PopSaveStep = n;
      setpopsavestep(n);
      break;
    case 'y':
      if (n >= -2 && n <= 1)
        GAPriority = n;
      else
        WriteTxtLog(0, "GA priority (-y) must be between -2 and 1\r");
      break;
    default:
      WriteTxtLogStr(0, "Bad param \"" + argument + "\".\r");
      break;
    }
  }
}

void TStartupFormMustBeLast::savedgrdepth()
{
  // A saved 24-bit depth starts as 32-bit.
  const int32_t depth = PixelDepth.load() == 15 || PixelDepth.load() == 16 ? PixelDepth.load() : 32;
  Form1.load()->setgrimagedepth(depth);
}

void TStartupFormMustBeLast::layout()
{
  TForm1* form = Form1;
  form->wizard().startuplayout(ExternalMode);
  form->resize(381, form->height());
}

void TStartupFormMustBeLast::FormCreate()
{
  TForm1* form = Form1;
  // The project explorer's button sits at the panel's top.
  if (auto* explorer = form->findChild<QWidget*>("MainWizProjBut"))
    explorer->move(explorer->x(), 0);
  ResetGraphWindows();
  // Safe mode: the fixed geometry of the main form and the text log instead
  // of the saved layout.
  if (safemode()) {
    form->setGeometry(8, 8, 428, 216);
    TxtLogForm->setGeometry(10, 539, 689, 199);
    TxtLogForm->show();
    FirstStartGrWinState();
  } else {
    readinifile(*form);
  }
  // The main chart comes up whatever the saved state says: on the road
  // where the main window stays hidden nothing else could show it. The
  // option "-g" still keeps it off.
  if (!GrWinState.empty() && GrWinState[0] == '0')
    GrWinState[0] = '2';
  // The recent files read, with their separator only when there are some.
  form->commands().refreshrecentfiles();
  ApplySavedMonitorGeometry();
  if (MainGrWin != nullptr)
    ApplySavedGeometry(*MainGrWin);
  // The options and the engine's start, once per load of the library.
  if (!EngineStarted) {
    QuitFileName.clear();
    std::vector<std::string> arguments;
    for (int32_t i = 0; i < ArgCount(); ++i)
      arguments.push_back(ArgStr(i));
    const size_t end = optionsend(arguments);
    // What the option passes write to the log are their complaints.
    bool refused = false;
    int64_t mark = TxtLogMark();
    if (!form->workingfoldernote().empty())
      WriteTxtLogStr(0, form->workingfoldernote());
    gaparameters(arguments, end);
    pass1(arguments, end);
    refused = !TxtLogSince(mark, 1).isEmpty();
    savedgrdepth();
    mark = TxtLogMark();
    bool reset = false;
    {
      // Made whole before the window thread may park for a process that is
      // ending: the exit's release of the engine frees what it made.
      const ProcessExitDeferred whole;
      ga_startup();
      SuspendAllThreads();
      ThreadsHeld = true;
      EngineStarted = true;
      reset = MMIreset(1) != 0;
    }
    if (!reset) {
      const SplashAside seen;
      ShowBox(BoxKind::error, WithLogReason("Environment initialization failed.", mark), ButtonOk);
      // The loop ends at its first turn; the second pass still runs, but the
      // main form starts no run thread any more.
      form->terminateapplication();
    }
    mark = TxtLogMark();
    pass2(arguments, end);
    form->refreshRLpanel();
    refused = refused || !TxtLogSince(mark, 1).isEmpty();
    // The log window tells the planner which options were not taken.
    if (refused && TxtLogForm != nullptr)
      TxtLogForm->show();
  }
  layout();
  // The engine's control window steers the run: the main form stays hidden.
  if (ControlWinNo.load() == -1) {
    form->show();
    form->activateWindow();
  } else if (CopyRightForm != nullptr) {
    CopyRightForm->close();
  }
  form->ShowWizardState(0);
  StartupComplete = true;
  if (MainGrWin != nullptr && MainGrWin->isVisible())
    MainGrWin->raise();
  if (CopyRightForm != nullptr && CopyRightForm->isVisible())
    CopyRightForm->raise();
  InitialMaxAge = getmaxage();
  // The graph entries wait until the engine asks to show its windows.
  form->setmaingraphbox(false);
  form->enablegraphmenus(false);
  for (Tgraphwin* window : GrWins)
    if (window != nullptr && window->menuentry != nullptr)
      window->menuentry->setEnabled(false);
}
