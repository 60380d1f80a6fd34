/*
 * Carries out a run command on its own thread and reports on the main window. `Execute` feeds
 * `runcommand` until no command follows; each round may store the next one in `command_`. The
 * window is touched only in steps passed through `synchronize`, while the run thread waits.
 * Outcomes travel in the global RunResult, which `ShowRunEnd` and `ShowFinalState` read
 * afterwards. The window thread has to keep serving calls until `ended_` is set, and only then can
 * it join.
 */
#include "ui/garun.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/api/tavumgga.h"
#include "platform/callqueue.h"
#include "ui/dialogs/endmsg.h"
#include "ui/dialogs/thtaskfm.h"
#include "ui/enginetext.h"
#include "ui/filenames.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/hostcallbacks.h"
#include "ui/mainform.h"
#include "ui/processexit.h"
#include "platform/prompts/prompts.h"
#include "ui/runglobals.h"
#include "ui/synccall.h"
#include "ui/txtlog.h"
#include "ui/txtlogform.h"
#include "ui/uiglobals.h"

namespace {

// Commands that pass the reset in `runcommand` and show the initialising progress.
// rcUpdateInstance belongs here but to neither of the two groups below.
bool isload(uint8_t command)
{
  return command == rcLoadFile || command == rcExternalData || command == rcReload ||
         command == rcUpdateInstance || command == rcLoadPopulation;
}

// Commands that may chain a search. rcReload counts, although it keeps the line that is already
// loaded.
bool loadsline(uint8_t command)
{
  return command == rcLoadFile || command == rcExternalData || command == rcReload;
}

// Commands whose status and title texts come from `runfile_`.
bool loadsfile(uint8_t command)
{
  return command == rcLoadFile || command == rcLoadPopulation;
}

// Leaves a bracket open that `linetitle` closes: the title "X" gives " [X ", and with the file
// a.tsv the window reads "KesvaMEP [X a.tsv]".
QString prefixof(const char* title)
{
  return title ? QString(" [") + QString::fromLatin1(title) + " " : QString(" [");
}

} // namespace

GArun::GArun(TForm1& form, uint8_t command)
    : form_(form),
      command_(command),
      runfile_(RunFileName),
      quitfile_(QuitFileName),
      titleprefix_(prefixof(runtitle())),
      externaltext_(InstanceText.load() != nullptr),
      priority_(GAPriority.load()),
      thread_([this] { Execute(); }, priority_)
{
}

GArun::~GArun()
{
  waitend();
}

void GArun::waitend()
{
  // A thread that ends the process from an engine callback never ends: the
  // window thread parks instead.
  const pid_t self = thread_.tid();
  kvp::callqueue().waitdraining([this, self] { return ended() || ProcessEndsOnThread(self); });
  if (!ended())
    ParkIfProcessEnds();
  thread_.join();
}

bool GArun::synchronize(const std::function<void()>& step)
{
  return RunOnWindowThread(step);
}

void GArun::Execute()
{
  GARunning = true;
  // The exchange clears the mark as it reads it, so threads held at the end of one run are resumed
  // once by the next.
  if (ThreadsHeld.exchange(false))
    ResumeAllThreads();
  initmainthread();
  // The thread took the run's priority at its start: a thread made anew
  // is never held at the lower priority of an earlier run's thread.
  const kvp::PriorityChange start = thread_.startpriority();
  if (start.refused) {
    const std::string refusal = "The system refused priority " + std::to_string(priority_) + " (nice " +
                                std::to_string(start.asked) + ") for the run thread; it stays at nice " +
                                std::to_string(start.stays) + ".\r";
    synchronize([&refusal] { WriteTxtLogStr(0xFF, refusal); });
  }
  SetPriorityOfAllThreads(priority_);
  synchronize([this] { ShowRunStart(); });

  repetitions_ = 0;
  // Each pass reads `command_` anew: a file load with Start on Load runs as rcLoadFile, then
  // rcOptimize.
  while (runcommand(command_.load())) {
  }

  // The engine threads are held and marked as held before GARunning falls, so whoever sees it
  // cleared by this run finds them already held.
  SuspendAllThreads();
  ThreadsHeld = true;
  GARunning = false;
  synchronize([this] { ShowRunEnd(); });
  // The save's answer replaces the run's in RunResult: `ShowRunEnd` has judged the run by then,
  // and `ShowFinalState` judges the save.
  if (QuitAfterRun.load()) {
    if (!quitfile_.empty())
      RunResult = savesolution(quitfile_.c_str());
    QuitRequested = true;
  }
  synchronize([this] { ShowFinalState(); });
  RunCommand = rcNone;
  // Set after the last synchronised step, so a waiter that sees it can join without another call
  // to serve. The notify makes `waitend` test it again.
  ended_ = true;
  kvp::callqueue().notify();
}

// Answers true only after storing the follow-up command both in `command_`, which `Execute` reads,
// and in the global RunCommand.
bool GArun::runcommand(uint8_t command)
{
  // The reset before every load.
  if (isload(command)) {
    // Reloads pass here too, so every Loop round announces its end anew and starts from the
    // undoubled age limit.
    GrSized = false;
    EndMessageShown = false;
    setmaxage(InitialMaxAge.load());
    MaxAgeMultiplier = 1;
  }

  // The command's work.
  switch (command) {
  case rcLoadFile:
  case rcExternalData: {
    SolutionAvailable = false;
    // The global is emptied before the data is freed, so a later reader cannot pick up the old
    // handle. It stays 0 if the new load fails.
    if (const intptr_t old = InstanceHandle.exchange(0))
      freedata4ext(old);
    intptr_t handle = 0;
    if (command == rcLoadFile)
      handle = readinstance4ext(runfile_.c_str());
    else if (char* text = InstanceText.load())
      handle = setinstancememio(text, ResultOut.load());
    else
      handle = randinstance4ext();
    InstanceHandle = handle;
    // The handle can be wider than the 32 bits in which the result is read. Cut down, a good
    // handle could look like 0 or a negative number, so only 1 or 0 is kept.
    RunResult = handle != 0 ? 1 : 0;
    break;
  }
  case rcReload:
    // The handle stays as it is. Clearing OptimisedOnce further down makes the next search take it
    // as a new start.
    SolutionAvailable = false;
    break;
  case rcOptimize:
    optimize();
    break;
  case rcUserFunction:
    RunResult = calluserfunc();
    break;
  case rcSaveSolutionAs:
    saveas();
    break;
  case rcSaveDisplayedSolution:
    RunResult = savesolindi(DisplayedSolution.load(), runfile_.c_str());
    break;
  case rcThreadTask:
    RunResult = threadcall(TaskArgA.load(), TaskArgB.load());
    break;
  case rcSaveSolution:
    RunResult = savesolutiondirect();
    break;
  default: // rcUpdateInstance, rcLoadPopulation: the reset alone
    break;
  }

  // A line just loaded: shown, and searched with Start on Load or Loop.
  const bool hasline = InstanceHandle.load() != 0;
  // Has to come before `command_` becomes rcOptimize: `linestatus` and `linetitle` read it to tell
  // a file from external data.
  if ((command == rcLoadFile || command == rcExternalData) && hasline)
    synchronize([this] { ShowLoaded(); });
  if (loadsline(command)) {
    OptimisedOnce = false;
    // Returning here skips the Loop test, so a round is counted after its search and not after its
    // load.
    if (hasline && (StartOnLoad.load() || LoopOption.load())) {
      synchronize([this] { DoWizardState(7); });
      command_ = rcOptimize;
      RunCommand = rcOptimize;
      return true;
    }
  }

  // The Loop option: another round on the same line. Without a line
  // there is nothing to repeat, and a round count of 0 would never end.
  if (LoopOption.load() && hasline) {
    const int32_t count = LoopCount.load();
    // A LoopCount of 2 gives three searches, the first one and two after reloads, since the test
    // sees 0, 1 and then 2 rounds done. With a count of 0, only a quit, one of the three commands
    // named here or a refusal by callpreloopfunc ends the loop.
    const bool done = (count != 0 && repetitions_ >= count) || QuitRequested.load() ||
                      command == rcUserFunction || command == rcSaveSolutionAs ||
                      command == rcSaveDisplayedSolution;
    if (!done && callpreloopfunc()) {
      ++repetitions_;
      synchronize([this] {
        // A chained reload does not pass `ShowRunStart`, so its status text is kept here. If both
        // options are switched off before the reload is done, the run ends as rcReload and
        // `ShowFinalState` puts this text back.
        savedstatus2_ = form_.status(2);
        LoopsDone = repetitions_;
        form_.refreshRLpanel();
      });
      command_ = rcReload;
      RunCommand = rcReload;
      return true;
    }
  }
  return false;
}

void GArun::optimize()
{
  int32_t result;
  // Zero arguments carry on the search under way, while the handle begins one. OptimisedOnce is
  // set only after a start that succeeded, so a failed start is not continued.
  if (OptimisedOnce.load()) {
    result = Optimize(0, 0);
  } else {
    result = Optimize(InstanceHandle.load(), 0);
    if (result > 0) {
      OptimisedOnce = true;
    } else {
      // The line could not be searched: the failure is shown first, since
      // the flags that follow silence every box.
      if (!QuitRequested.load())
        synchronize([this] { InitFailure(); });
      CloseWithoutAsking = true;
      ShuttingDown = true;
      QuitRequested = true;
    }
  }
  RunResult = result;
  // Age and condition stops are only pauses, and any other result ends the search. QuitAfterRun is
  // tested before each continuation, so that `Execute` gets to its save.
  while (!QuitAfterRun.load() && (result == TAVU_STOP_MAXAGE || result == TAVU_STOP_CONDITION)) {
    if (!EndMessageShown.load())
      synchronize([this] { ShowEndMessage(); });
    if (result == TAVU_STOP_MAXAGE) {
      // Doubled without passing the range of the engine's numbers.
      constexpr int64_t most = std::numeric_limits<int32_t>::max();
      // With an initial limit of 5000 the first age stop gives multiplier 2 and limit 10000, the
      // second 4 and 20000. Both products are formed in 64 bits and capped afterwards, so neither
      // can wrap to a negative limit.
      const int64_t multiplier = std::min<int64_t>(int64_t{2} * MaxAgeMultiplier.load(), most);
      MaxAgeMultiplier = static_cast<int32_t>(multiplier);
      updatemaxage(static_cast<int32_t>(std::min<int64_t>(multiplier * InitialMaxAge.load(), most)));
      setstep(1000000);
    }
    result = Optimize(0, 0);
    RunResult = result;
  }
}

void GArun::saveas()
{
  const uint8_t agreed = beforesavesolution();
  RunResult = agreed;
  if (!agreed) {
    // A refusal is not a failure: `ShowFinalState` warns on 0, so the result becomes 1.
    RunResult = 1;
    return;
  }
  const char* filter = getsavefilefilter();
  std::optional<QStringList> chosen;
  synchronize([&] {
    FlagRaised dialogopen(HostDialogOpen);
    FileRequest request;
    request.mode = FileRequest::Mode::save;
    request.filter = qtfilefilter(filter);
    chosen = prompts().file(request);
  });
  // The save runs back on this thread, leaving the window thread free. When no file was chosen,
  // RunResult keeps the nonzero consent from above and no warning appears.
  if (chosen && !chosen->isEmpty())
    RunResult = savesolution(EnginePath(chosen->front()).constData());
}

QString GArun::linestatus() const
{
  if (loadsfile(command_.load()))
    return PathText(runfile_.c_str());
  return externaltext_ ? QString("External data") : QString("Random instance");
}

// An empty answer tells the callers to leave the window title alone.
QString GArun::linetitle() const
{
  QString tail;
  if (loadsfile(command_.load())) {
    // The file's own name; a name without a folder sets no title.
    const QString path = PathText(runfile_.c_str());
    // Either separator counts, whichever comes last: "/data/a.tsv" leaves "a.tsv", while a bare
    // "a.tsv" gives -1.
    const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    if (cut < 0)
      return {};
    tail = path.mid(cut + 1) + "]";
  } else {
    tail = externaltext_ ? QString("External Data]") : QString("RANDOM]");
  }
  return "KesvaMEP" + titleprefix_ + tail;
}

void GArun::ShowLoaded()
{
  form_.setstatus(2, linestatus());
  if (const QString title = linetitle(); !title.isEmpty())
    form_.SetAppTitle(title);
}

void GArun::ShowRunStart()
{
  // Taken before any work, so the failure boxes can hand WithLogReason the place where this run's
  // log begins.
  logmark_ = TxtLogMark();
  const uint8_t command = command_.load();
  LoopsDone = 0;
  form_.refreshRLpanel();
  switch (command) {
  case rcLoadFile:
  case rcExternalData:
  case rcReload:
  case rcLoadPopulation:
    form_.ShowWizardState(3);
    break;
  case rcOptimize:
    form_.ShowWizardState(7);
    break;
  case rcSaveSolutionAs:
  case rcSaveSolution:
    form_.ShowWizardState(8);
    break;
  default:
    form_.ShowWizardState(9);
    break;
  }
  if (command == rcThreadTask && ThTaskForm != nullptr)
    ThTaskForm->show();
  // Saved before the texts below overwrite them; `ShowFinalState` brings them back.
  if (command == rcReload || command == rcUserFunction || command == rcThreadTask) {
    savedstatus0_ = form_.status(0);
    savedstatus2_ = form_.status(2);
  }
  if (isload(command)) {
    form_.setstatus(0, "Initializing");
    // Widened before the addition, so a population size at the 32-bit limit does not overflow.
    form_.showinitprogress(int64_t{PopulationSize.load()} + 1, 1);
  } else {
    form_.setstatus(0, command == rcOptimize ? "Running" : "Busy");
  }
  QString title;
  switch (command) {
  case rcLoadFile:
  case rcLoadPopulation:
    form_.setstatus(2, "Loading " + PathText(runfile_.c_str()));
    title = linetitle();
    break;
  case rcExternalData:
    form_.setstatus(2, externaltext_ ? "Loading external data" : "Loading random instance");
    title = linetitle();
    break;
  case rcReload:
    form_.setstatus(2, "Reloading the instance");
    break;
  case rcUserFunction:
    form_.setstatus(2, "Executing user function");
    break;
  default:
    break;
  }
  if (!title.isEmpty())
    form_.SetAppTitle(title);
  form_.runcommandsstarted();
  if (Tgraphwin* control = ControlWindow())
    control->runstart(OptimisedOnce.load());
}

// Uses the control window's panel if there is one, otherwise the message form.
void GArun::ShowEndMessage()
{
  if (Tgraphwin* control = ControlWindow()) {
    EndMessageShown = true;
    control->showendpanel();
  } else if (EndMsgForm != nullptr) {
    // Its showing marks the end as announced.
    EndMsgForm->setWindowTitle(EngineText(softwarename()));
    EndMsgForm->show();
    EndMsgForm->raise();
  } else {
    // With nowhere to show it, the end still counts as announced, or `optimize` would hand over
    // this step at every stop.
    EndMessageShown = true;
  }
}

void GArun::ShowRunEnd()
{
  // This is the last command of the chain: a load followed by a search arrives here as rcOptimize.
  const uint8_t command = command_.load();
  const int32_t result = RunResult.load();
  if (command == rcOptimize || command == rcLoadPopulation)
    SolutionAvailable = true;
  // A load's result is 1 with a line, 0 without.
  const bool load = loadsline(command) || command == rcLoadPopulation;
  if (command == rcThreadTask && ThTaskForm != nullptr)
    ThTaskForm->hide();
  if (load)
    form_.ShowWizardState(result > 0 ? 5 : result < 0 ? 6 : 0);
  else
    form_.ShowWizardState(5);
  form_.hideinitprogress();
  // False only for a load that ended with result 0.
  form_.runcommandsended(!(load && result == 0));
  if (Tgraphwin* control = ControlWindow())
    control->runend();
}

void GArun::ShowFinalState()
{
  const uint8_t command = command_.load();
  // Read again, because a quit save may have replaced it since `ShowRunEnd`.
  const int32_t result = RunResult.load();
  const bool hasline = InstanceHandle.load() != 0;
  auto nodata = [this] {
    form_.setstatus(0, "Ready for data");
    form_.setstatus(2, "No data");
  };
  switch (command) {
  case rcLoadFile:
  case rcLoadPopulation:
  case rcExternalData:
    if (hasline) {
      form_.setstatus(0, "Ready");
      ShowLoaded();
      // No search follows the load: the charts stay empty until one runs.
      if (Tgraphwin* control = ControlWindow())
        control->showloadedpanel();
      break;
    }
    ShowBox(BoxKind::warning, WithLogReason("The procedure failed.", logmark_), ButtonOk);
    nodata();
    // Without its line the caller's run has nothing to give back. A close
    // already waiting for this thread ends the window itself.
    if (command == rcExternalData && ExternalMode.load()) {
      CloseWithoutAsking = true;
      if (!form_.closewaiting())
        form_.close();
    }
    break;
  case rcReload:
    form_.setstatus(0, "Ready");
    form_.setstatus(2, savedstatus2_);
    break;
  case rcOptimize:
    if (result <= 0) {
      form_.ShowWizardState(ExternalMode.load() ? 1 : 0);
      nodata();
    } else {
      form_.setstatus(0, "Ready");
    }
    break;
  case rcUserFunction:
  case rcThreadTask:
    if (command == rcThreadTask) {
      if (ThTaskForm != nullptr)
        ThTaskForm->hide();
      // The task's closing part runs on the window thread, with the same two arguments that
      // threadcall had on the run thread.
      threadcallend(TaskArgA.load(), TaskArgB.load());
    }
    form_.setstatus(0, savedstatus0_);
    form_.setstatus(2, savedstatus2_);
    break;
  case rcSaveSolutionAs:
  case rcSaveSolution:
    // Only 0 is a failure here; a save declined beforehand arrives as 1.
    if (result == 0)
      ShowBox(BoxKind::warning, "The procedure failed.", ButtonOk);
    form_.setstatus(0, "Ready");
    form_.ShowWizardState(form_.hastoolbarstate() ? 15 : 5);
    break;
  default:
    break;
  }
}

// A chained search does not pass `ShowRunStart`, so its wizard state and status text are set here.
void GArun::DoWizardState(int state)
{
  form_.ShowWizardState(state);
  // A search chained to a load runs from here on.
  if (state == 7)
    form_.setstatus(0, "Running");
}

// The control window's panel replaces both the box and the "No data" texts. `optimize` calls this
// before it raises the quit flags.
void GArun::InitFailure()
{
  if (Tgraphwin* control = ControlWindow()) {
    control->showfailurepanel();
    // The panel says what failed; the log beside it says why.
    if (TxtLogForm != nullptr)
      TxtLogForm->show();
    return;
  }
  ShowBox(BoxKind::error, WithLogReason("Initialization failure", logmark_), ButtonOk);
  form_.ShowWizardState(ExternalMode.load() ? 1 : 0);
  form_.setstatus(0, "Ready for data");
  form_.setstatus(2, "No data");
}
