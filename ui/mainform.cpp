#include "ui/mainform.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QStatusBar>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/api/tavumgga.h"
#include "platform/callqueue.h"
#include "ui/argtable.h"
#include "ui/closeheld.h"
#include "ui/filenames.h"
#include "ui/formcallbacks.h"
#include "ui/garun.h"
#include "ui/graphs/grcallbacks.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/hostcallbacks.h"
#include "ui/layoutini.h"
#include "ui/maincommands.h"
#include "ui/processexit.h"
#include "platform/prompts/prompts.h"
#include "ui/runglobals.h"
#include "ui/txtlog.h"
#include "ui/txtlogform.h"
#include "ui/dialogs/magnify.h"
#include "ui/uiglobals.h"

std::atomic<TForm1*> Form1{nullptr};

namespace {

// Magenta, plain: the log's colour for the start-up file.
constexpr uint32_t magenta = 0xFF00FF;

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
  // The window thread.
  UIThreadId = std::this_thread::get_id();
  Form1 = this;
  setMinimumWidth(334);
  createmenus();
  createrunmenus();
  createfilemenu();
  createstatusbar();

  // The wizard panel fills the client area above the status bar; it starts
  // at its first state.
  client_ = new QWidget(this);
  client_->setObjectName("MainClient");
  setCentralWidget(client_);
  resize(421, 172);
  wizard_ = new TWizardPanel(*this, client_);
  wizard_->resize(421, TWizardPanel::unfoldedheight);
  helpmenu_->insertAction(helpseparator_, wizard_->contexthelpoption());
  setclientheight(TWizardPanel::unfoldedheight + statusBar()->sizeHint().height());
  const bool workingoption = scanarguments();
  // The rest of the commands, once the options say whether the file
  // commands are there.
  commands_ = new TMainCommands(*this);

  // The host callbacks.
  setrunthreadcallfunc(MMIRunThreadCall);
  setmainwinhandle(reinterpret_cast<intptr_t>(this));
  RegisterHostCallbacks();
  RegisterFormCallbacks();
  RegisterGraphCallbacks();

  // The engine's application object, with the host program's path.
  bool made = false;
  if (!ApplicationCreated.load()) {
    const QByteArray path = QCoreApplication::applicationFilePath().toLocal8Bit().left(1023);
    made = createapplication(path.constData()) != 0;
    if (!made)
      ShowBox(BoxKind::error, "Failed to create the application.", ButtonOk);
    ApplicationCreated = true;
  }

  // The run state.
  GenStepSetting = 1000000;
  MaxAgeSetting = 1000000;
  RunCommand = rcNone;

  // The product's title.
  SetAppTitle(producttitle);

  // The folder of the layout file: the planner's own configuration unless
  // "-w" names one (the host program's folder may be shared and unwritable).
  workingfolder_ = LayoutFolder(workingoption);

  // Dropped files.
  setAcceptDrops(true);

  splashtimer_.setInterval(3000);
  connect(&splashtimer_, &QTimer::timeout, this, &TForm1::splashtick);
}

TForm1::~TForm1()
{
  releaseengine();
  Form1 = nullptr;
}

void TForm1::releaseengine()
{
  endrunthread();
  if (std::exchange(enginereleased_, true))
    return;
  // The workers are released so that the clean-up can end them.
  if (ThreadsHeld.exchange(false))
    ResumeAllThreads();
  // The line data behind the handle is the host's to free.
  if (const intptr_t handle = InstanceHandle.exchange(0))
    freedata4ext(handle);
  ga_cleanup();
  deleteapplication();
  ApplicationCreated = false;
}

bool TForm1::scanarguments()
{
  bool workingoption = false;
  for (int32_t i = 0; i < ArgCount(); ++i) {
    const std::string arg = ArgStr(i);
    if (arg.rfind('@', 0) == 0)
      break;
    if (arg.rfind("-w", 0) == 0) {
      // The folder is taken whole: a path cut short would name another.
      const QString folder = arg.size() > 2 ? PathText(arg.substr(2).c_str())
                                            : QFileInfo(PathText(ArgStr(0).c_str())).absolutePath();
      if (QDir::setCurrent(folder)) {
        workingoption = true;
      } else {
        // The run stays where it is, and the layout file where it is kept
        // without the option: never in a folder the planner did not name.
        const char* why = QFileInfo::exists(folder) ? "cannot be entered" : "does not exist";
        workingfoldernote_ = "The folder \"" + QFile::encodeName(folder).toStdString() + "\" of the option -w " +
                             why + ": the run goes on in \"" + QFile::encodeName(QDir::currentPath()).toStdString() +
                             "\" and the layout file stays in \"" +
                             QFile::encodeName(LayoutFolder(false)).toStdString() + "\".\r";
      }
    } else if (arg == "-i") {
      ExternalMode = true;
    }
  }
  return workingoption;
}

void TForm1::createmenus()
{
  toolsmenu_ = menuBar()->addMenu("&Tools");
  toolsmenu_->menuAction()->setVisible(false);
  for (size_t k = 0; k < tools_.size(); ++k) {
    tools_[k] = toolsmenu_->addAction(QString());
    tools_[k]->setObjectName(QString("Tool%1Opt").arg(k));
    tools_[k]->setVisible(false);
  }
  helpmenu_ = menuBar()->addMenu("&Help");
  helpseparator_ = helpmenu_->addSeparator();
  helpseparator_->setVisible(false);
  for (size_t k = 0; k < helps_.size(); ++k) {
    helps_[k] = helpmenu_->addAction(QString());
    helps_[k]->setObjectName(QString("HelpOpt%1").arg(k + 1));
    helps_[k]->setVisible(false);
  }
}

void TForm1::createfilemenu()
{
  filemenu_ = new QMenu("&File", this);
  filemenu_->setObjectName("File1");
  menuBar()->insertMenu(menuBar()->actions().value(0), filemenu_);
  open_ = filemenu_->addAction("&Open...");
  open_->setObjectName("Open1");
  open_->setShortcut(QKeySequence("Ctrl+O"));
  open_->setVisible(!ExternalMode.load());
  connect(open_, &QAction::triggered, this, &TForm1::Open1Click);
  // Off until the wizard turns them on. In sight: the toolkit keeps a
  // hidden entry off whatever the wizard says.
  saveas_ = filemenu_->addAction("Save &As...");
  saveas_->setObjectName("SaveSolution1");
  saveas_->setShortcut(QKeySequence("Ctrl+Shift+S"));
  connect(saveas_, &QAction::triggered, this, &TForm1::SaveSolution1Click);
  save_ = filemenu_->addAction("&Save");
  save_->setObjectName("SaveDirectOpt");
  save_->setShortcut(QKeySequence("Ctrl+S"));
  connect(save_, &QAction::triggered, this, &TForm1::SaveDirectOptClick);
  for (QAction* entry : {saveas_, save_})
    entry->setEnabled(false);
}

void TForm1::createrunmenus()
{
  QMenu* execution = menuBar()->addMenu("E&xecution");
  executionmenu_ = execution;
  goaction_ = execution->addAction("Execute/optimize");
  goaction_->setObjectName("Startstop1");
  goaction_->setShortcut(QKeySequence("Ctrl+E"));
  goaction_->setEnabled(false);
  connect(goaction_, &QAction::triggered, this, &TForm1::GoButtClick);
  holdaction_ = execution->addAction("&Hold");
  holdaction_->setObjectName("Hold1");
  holdaction_->setShortcut(QKeySequence(Qt::Key_F9));
  holdaction_->setEnabled(false);
  connect(holdaction_, &QAction::triggered, this, &TForm1::Hold1Click);
  stopaction_ = execution->addAction("Stop execution (ESC)");
  stopaction_->setObjectName("Stopexecution1");
  stopaction_->setEnabled(false);
  connect(stopaction_, &QAction::triggered, this, &TForm1::StopButtClick);

  QMenu* window = menuBar()->addMenu("&Window");
  windowmenu_ = window;
  connect(window, &QMenu::aboutToShow, this, [this] { checkwindowentries(); });
  graphonoff_ = window->addAction("Graph On/Off");
  graphonoff_->setObjectName("GraphOnOff1");
  graphonoff_->setShortcut(QKeySequence("Ctrl+G"));
  connect(graphonoff_, &QAction::triggered, this, [this] { setmaingraphbox(!maingraphbox()); });
  maingraphbox_ = window->addAction("Main");
  maingraphbox_->setObjectName("GrOnOff");
  maingraphbox_->setCheckable(true);
  connect(maingraphbox_, &QAction::toggled, this, &TForm1::GrOnOffClick);
  secondaryonoff_ = window->addAction("2ndary graph On/Off");
  secondaryonoff_->setObjectName("SecondarygraphOnOff1");
  secondaryonoff_->setShortcut(QKeySequence("Ctrl+D"));
  connect(secondaryonoff_, &QAction::triggered, this, &TForm1::SecondarygraphOnOff1Click);
  maingraph_ = window->addAction("Main graph");
  maingraph_->setObjectName("Maingraph1");
  maingraph_->setShortcut(QKeySequence("Ctrl+1"));
  connect(maingraph_, &QAction::triggered, this, [] { ShowGrWinFront(0); });
  const char* ordinals[] = {"2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th"};
  for (size_t k = 0; k < secwinitems_.size(); ++k) {
    QAction* item = window->addAction(QString("%1 graph").arg(ordinals[k]));
    item->setObjectName(QString("SecWin%1Front").arg(k + 1));
    item->setShortcut(QKeySequence(QString("Ctrl+%1").arg(k + 2)));
    item->setVisible(false);
    const int n = static_cast<int>(k) + 1;
    connect(item, &QAction::triggered, this, [n] { ShowGrWinFront(n); });
    secwinitems_[k] = item;
  }
}

void TForm1::createstatusbar()
{
  const char* initial[] = {"Ready for data", "", "No data"};
  for (size_t k = 0; k < panels_.size(); ++k) {
    panels_[k] = new QLabel(initial[k], this);
    statusBar()->addWidget(panels_[k], k == 2 ? 1 : 0);
  }
  progressbar_ = new QProgressBar(this);
  progressbar_->setToolTip("Initialization Progress");
  progressbar_->setVisible(false);
  statusBar()->addPermanentWidget(progressbar_);
}

bool TForm1::runthreadbusy() const
{
  return runthread_ && !runthread_->ended();
}

bool TForm1::callgathread()
{
  if (terminating_ || runthreadbusy())
    return false;
  // A thread that has ended is joined before its successor starts. The
  // run counts from here, so that no close or command slips in before the
  // thread has begun.
  runthread_.reset();
  GARunning = true;
  runthread_ = std::make_unique<GArun>(*this, RunCommand.load());
  return true;
}

bool TForm1::startrun(uint8_t command)
{
  if (terminating_ || runthreadbusy())
    return false;
  RunCommand = command;
  return callgathread();
}

void TForm1::terminateapplication()
{
  if (std::exchange(terminating_, true))
    return;
  // Posted, so that a request made before the loop runs ends it at once.
  // An exit, not a quit: a quit first asks every window to close, and the
  // control window refuses a close it was not told of.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void TForm1::holdforquestion()
{
  SuspendAllThreads();
  runthread_->gate().suspend();
  questionhold_ = true;
}

void TForm1::releasequestionhold()
{
  if (!std::exchange(questionhold_, false))
    return;
  runthread_->gate().resume();
  ResumeAllThreads();
}

void TForm1::releaseholds()
{
  // Also the hold of a close's question that is never answered: the
  // process ends while it is open.
  releasequestionhold();
  if (GAOnHold.exchange(false))
    ResumeAllThreads();
  while (runthread_->gate().resume() > 1) {
  }
}

void TForm1::endrunthread()
{
  if (!runthread_)
    return;
  if (!runthread_->ended()) {
    QuitRequested = true;
    fastabortrequest();
    releaseholds();
  }
  // The thread's last steps must not start a close of their own meanwhile.
  closewaiting_ = true;
  runthread_->waitend();
  closewaiting_ = false;
  runthread_.reset();
}

bool TForm1::isrunthread(pid_t tid) const
{
  return runthread_ && runthread_->tid() == tid;
}

void TForm1::setstatus(int panel, const QString& text)
{
  if (panel >= 0 && panel < static_cast<int>(panels_.size()))
    panels_[static_cast<size_t>(panel)]->setText(text);
}

QString TForm1::status(int panel) const
{
  if (panel < 0 || panel >= static_cast<int>(panels_.size()))
    return {};
  return panels_[static_cast<size_t>(panel)]->text();
}

void TForm1::SetAppTitle(const QString& title)
{
  // Each window carries the title itself: an application display name
  // would be appended to every window's caption by the window system's
  // platform, repeating it.
  setWindowTitle(title);
  if (MainGrWin != nullptr)
    MainGrWin->setWindowTitle(MainGrWin->fittedcaption(title, "   ", MainGrWin->title));
  for (Tgraphwin* w : GrWins)
    if (w != nullptr)
      w->setWindowTitle(w->fittedcaption(title, "   ", w->title));
}

void TForm1::setprogressvisible(bool visible)
{
  progressbar_->setVisible(visible);
}

void TForm1::setclientheight(int height)
{
  client_->setFixedHeight(std::max(0, height - statusBar()->sizeHint().height()));
  layout()->activate();
  resize(width(), layout()->totalMinimumSize().height());
}

bool TForm1::parametereditorshown() const
{
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == "ParamEditForm" && window->isVisible())
      return true;
  return false;
}

void TForm1::showinitprogress(int64_t maximum, int64_t position)
{
  // A size one past the largest number stays in the bar's range.
  constexpr int64_t most = std::numeric_limits<int>::max();
  progressbar_->setRange(0, static_cast<int>(std::clamp<int64_t>(maximum, 0, most)));
  progressbar_->setValue(static_cast<int>(std::clamp<int64_t>(position, 0, most)));
  progressbar_->setVisible(true);
  initialising_ = true;
}

void TForm1::hideinitprogress()
{
  progressbar_->setVisible(false);
  initialising_ = false;
}

void TForm1::closeEvent(QCloseEvent* event)
{
  if (!FormClose()) {
    event->ignore();
    return;
  }
  event->accept();
}

bool TForm1::FormClose()
{
  // No drops meanwhile; the wizard shows the closing.
  setAcceptDrops(false);
  ShowWizardState(12);
  CloseRefused = false;
  auto refuse = [this] {
    ShowWizardState(wizard_->statebeforeclosing());
    setAcceptDrops(true);
    return false;
  };
  auto goahead = [this] {
    terminateapplication();
    return true;
  };

  // The user aborted a host menu: nothing more is asked.
  if (MenuQuit.load())
    return shutdown();

  // Not while a box is up or the engine shows a dialog; not from inside
  // a call the run thread waits for (the thread could not end meanwhile).
  // The planner is told which.
  if (const QString held = CloseHeldBy(); !held.isEmpty()) {
    SayCloseHeld(held);
    return refuse();
  }

  // A run is going on.
  if (GARunning.load() && runthread_) {
    if (ShuttingDown.load()) {
      // The loop ends at once; the entry point's shut-down still waits
      // for the run thread.
      if (ShowBox(BoxKind::error, "Shutdown already underway.\rForce an immediate exit?", ButtonYes | ButtonNo) ==
          ButtonYes)
        return goahead();
      return refuse();
    }
    holdforquestion();
    const bool agreed =
        InstanceHandle.load() != 0
            ? ShowBox(BoxKind::warning, "The algorithm is still running.\rAbort immediately and lose all data?",
                      ButtonYes | ButtonNo) == ButtonYes
            : ShowBox(BoxKind::confirmation, "Sure to abort and quit now?", ButtonYes | ButtonNo) == ButtonYes;
    if (!agreed) {
      releasequestionhold();
      return refuse();
    }
    // The fast stop (with the holds of a run on hold released too), then
    // the wait for the thread; neither a result nor the layout is kept.
    ShuttingDown = true;
    setstatus(0, "Shutdown1...");
    releasequestionhold();
    endrunthread();
    return goahead();
  }

  // No run: the engine decides unless no question is to be asked.
  if (QuitRequested.load() || CloseWithoutAsking.load() || ga_canclose(0, 0) != 0)
    return shutdown();
  CloseRefused = true;
  return refuse();
}

bool TForm1::shutdown()
{
  if (ThreadsHeld.exchange(false))
    ResumeAllThreads();
  setstatus(0, "Shutdown2...");
  writeinifile(*this);
  ShuttingDown = true;
  terminateapplication();
  return true;
}

void TForm1::changeEvent(QEvent* event)
{
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !splashdone_)
    splashtimer_.start();
}

void TForm1::splashtick()
{
  splashtimer_.stop();
  if (splashdone_)
    return;
  splashdone_ = true;
  if (aboutbox_)
    aboutbox_->hide();
  if (isVisible())
    activateWindow();
}

void TForm1::poststartupfile(const QString& path)
{
  droppedfile_ = path;
  QMetaObject::invokeMethod(this, [this] { filesdropped(QString(), true); }, Qt::QueuedConnection);
}

void TForm1::filesdropped(const QString& path, bool startupfile)
{
  if (GARunning.load()) {
    ShowBox(BoxKind::error, "The algorithm is currently running.\rStop it before dropping new data.", ButtonOk);
    return;
  }
  if (startupfile)
    WriteTxtLogStr(magenta, droppedfile_.toLatin1().toStdString() + "\n");
  else
    droppedfile_ = path.left(1023);
  if (droppedfile_.isEmpty())
    return;
  const QByteArray name = EnginePath(droppedfile_);
  droppedfile_.clear();
  if (ga_canclose(1, reinterpret_cast<intptr_t>(name.constData())) != 0)
    LoadWithCommand(rcLoadFile, name.toStdString());
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile())
    return;
  filesdropped(urls.front().toLocalFile(), false);
  event->acceptProposedAction();
}

void TForm1::registertool(const QString& caption)
{
  const int k = toolcount_++;
  if (k == 0)
    toolsmenu_->menuAction()->setVisible(true);
  if (k < static_cast<int>(tools_.size())) {
    tools_[static_cast<size_t>(k)]->setText(caption);
    tools_[static_cast<size_t>(k)]->setVisible(true);
  }
}

void TForm1::registerhelp(const QString& caption)
{
  const int k = helpcount_++;
  if (k == 0)
    helpseparator_->setVisible(true);
  if (k < static_cast<int>(helps_.size())) {
    helps_[static_cast<size_t>(k)]->setText(caption);
    helps_[static_cast<size_t>(k)]->setVisible(true);
  }
}

bool TForm1::goenabled() const { return goaction_->isEnabled(); }

bool TForm1::stopenabled() const { return stopaction_->isEnabled(); }

void TForm1::runcommandsstarted()
{
  goaction_->setEnabled(false);
  stopaction_->setEnabled(true);
  holdaction_->setEnabled(true);
  commands_->runstarted();
}

void TForm1::runcommandsended(bool go)
{
  stopaction_->setEnabled(false);
  holdaction_->setEnabled(false);
  const int32_t size = PopulationSize.load();
  goaction_->setEnabled(go && (size == 0 || size > 3));
  commands_->runended();
}

void TForm1::GoButtClick()
{
  goaction_->setEnabled(false);
  stopaction_->setEnabled(true);
  commands_->askcontinueloop();
  if (Tgraphwin* control = ControlWindow())
    control->activateWindow();
  else if (MainGrWin != nullptr && MainGrWin->isVisible() && !MainGrWin->isMinimized())
    MainGrWin->raise();
  startrun(rcOptimize);
}

void TForm1::Hold1Click()
{
  if (Tgraphwin* control = ControlWindow())
    control->GrPauseButtClick();
  else if (holdaction_->isEnabled())
    HoldButtClick();
}

void TForm1::HoldButtClick()
{
  if (RunCommand.load() == rcNone || !runthread_)
    return;
  if (GAOnHold.load()) {
    runthread_->gate().resume();
    ResumeAllThreads();
    GAOnHold = false;
    stopaction_->setEnabled(stopwasenabled_);
    setstatus(0, holdstatus_);
    ShowWizardState(wizard_->statebeforehold());
    return;
  }
  SuspendAllThreads();
  runthread_->gate().suspend();
  GAOnHold = true;
  stopwasenabled_ = stopaction_->isEnabled();
  stopaction_->setEnabled(false);
  holdstatus_ = status(0);
  setstatus(0, "On Hold");
  ShowWizardState(13);
}

void TForm1::StopButtClick()
{
  abortrequest();
  setstatus(0, "Stopping");
  commands_->stoppressed();
  ShowWizardState(10);
}

void TForm1::waitrunthread()
{
  if (!runthread_)
    return;
  closewaiting_ = true;
  runthread_->waitend();
  closewaiting_ = false;
  runthread_.reset();
}

QString TForm1::titleprefix() const { return runthread_ ? runthread_->titleprefix() : QString(); }

void TForm1::Open1Click()
{
  const std::string name = commands_->askfile(false, "Read Data", DataFileFilter());
  if (name.empty() || ga_canclose(1, reinterpret_cast<intptr_t>(name.c_str())) == 0) {
    ShowWizardState(wizard_->enginecontrol() ? 15 : wizard_->dataloaded() ? 5 : 0);
    return;
  }
  LoadWithCommand(rcLoadFile, name);
}

void TForm1::LoadWithCommand(uint8_t command, const std::string& path) { commands_->LoadWithCommand(command, path); }

void TForm1::HandleLastFile(const std::string& text) { commands_->HandleLastFile(text); }

void TForm1::AddRecentFile(const std::string& text) { commands_->AddRecentFile(text); }

int TForm1::setgrimagedepth(int depth) { return commands_->setgrimagedepth(depth); }

void TForm1::refreshRLpanel() { commands_->refreshRLpanel(); }

void TForm1::SaveSolution1Click()
{
  startrun(rcSaveSolutionAs);
}

void TForm1::SaveDirectOptClick()
{
  startrun(rcSaveSolution);
}

void TForm1::ShowPopOptionClick()
{
  // The members can be saved from the main graph window's popup, except on
  // external data (the front end takes the result).
  const bool saving = MainGrWin != nullptr && !ExternalMode.load();
  if (saving)
    MainGrWin->setsavesolutionshown(true);
  ShowWizardState(11);
  showpop();
  ShowWizardState(5);
  if (saving && MainGrWin != nullptr)
    MainGrWin->setsavesolutionshown(false);
}

void TForm1::DisableCommands()
{
  // The File menu's entries by the names of their commands; those this
  // product does not show are left alone.
  static const char* const entries[] = {
      "Getdatafromclipboard1", "NewCreate",       "Generate1",       "FetchNewData1",   "Open1",
      "ImportOpt",             "ExploreOpt",      "LoadPopulation1", "Reruncurrent1",   "Save1",
      "SaveSolution1",         "SaveDirectOpt",   "SavePopulation1", "Print1",          "LastFileOption1",
      "LastFileOption2",       "LastFileOption3", "LastFileOption4", "LastFileOption5", "LastFileOption6",
      "LastFileOption7",       "LastFileOption8", "LastFileOption9", "NewParamsOpt"};
  if (filemenu_->menuAction()->isVisible())
    for (const char* name : entries)
      if (auto* entry = findChild<QAction*>(name); entry != nullptr && entry->isVisible())
        entry->setEnabled(false);
  wizard_->droppopup();
  for (QAction* menu : {executionmenu_->menuAction(), toolsmenu_->menuAction(), maingraphbox_})
    if (menu->isVisible())
      menu->setEnabled(false);
}

void TForm1::EnableCommands()
{
  static const char* const entries[] = {
      "Getdatafromclipboard1", "NewCreate",       "Generate1",       "FetchNewData1",   "Open1",
      "ImportOpt",             "ExploreOpt",      "LoadPopulation1", "Save1",           "SaveSolution1",
      "SaveDirectOpt",         "SavePopulation1", "Print1",          "LastFileOption1", "LastFileOption2",
      "LastFileOption3",       "LastFileOption4", "LastFileOption5", "LastFileOption6", "LastFileOption7",
      "LastFileOption8",       "LastFileOption9"};
  if (filemenu_->menuAction()->isVisible()) {
    for (const char* name : entries)
      if (auto* entry = findChild<QAction*>(name); entry != nullptr && entry->isVisible())
        entry->setEnabled(true);
    // These two need a line.
    for (const char* name : {"Reruncurrent1", "NewParamsOpt"})
      if (auto* entry = findChild<QAction*>(name); entry != nullptr && entry->isVisible())
        entry->setEnabled(wizard_->dataloaded());
  }
  for (QAction* menu : {executionmenu_->menuAction(), toolsmenu_->menuAction(), maingraphbox_})
    if (menu->isVisible())
      menu->setEnabled(true);
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
  const QString text = event->text();
  if (text.size() == 1 && wizard_->FormKeyPress(text.front()))
    return;
  QMainWindow::keyPressEvent(event);
}

void TForm1::setmaingraphbox(bool ticked)
{
  if (maingraphbox_->isChecked() == ticked)
    GrOnOffClick();
  else
    maingraphbox_->setChecked(ticked);
}

bool TForm1::maingraphbox() const { return maingraphbox_->isChecked(); }

void TForm1::GrOnOffClick()
{
  if (MainGrWin == nullptr)
    return;
  if (!maingraphbox_->isChecked() && MainGrWin->isMinimized()) {
    MainGrWin->showNormal();
    maingraphbox_->setChecked(true);
    return;
  }
  if (!ShuttingDown.load())
    MainGrWin->setVisible(maingraphbox_->isChecked());
  if (MainGrWin->isVisible() && !MainGrWin->isMinimized())
    MainGrWin->raise();
}

void TForm1::SecondarygraphOnOff1Click()
{
  FlagRaised changing(GrWinsChanging);
  if (SecWinsShown) {
    for (Tgraphwin* w : GrWins)
      if (w != nullptr && w->isVisible() && (!w->iscontrolwindow() || isVisible())) {
        w->hiddenbyprogram = true;
        w->hide();
      }
    SecWinsShown = false;
  } else {
    for (Tgraphwin* w : GrWins) {
      if (w == nullptr || w->notapplicable() || w->statebyte == 0)
        continue;
      if (w->statebyte == 1)
        w->showMinimized();
      else
        w->showNormal();
    }
    SecWinsShown = true;
  }
}

void TForm1::enablegraphmenus(bool enabled)
{
  for (QAction* entry : {graphonoff_, secondaryonoff_, maingraph_, maingraphbox_})
    entry->setEnabled(enabled);
}

QAction* TForm1::secondarywindowitem(int n) const
{
  return n >= 1 && n <= static_cast<int>(secwinitems_.size()) ? secwinitems_[static_cast<size_t>(n - 1)] : nullptr;
}

QList<QAction*> TForm1::windowshowentries() const
{
  QList<QAction*> entries{maingraph_};
  entries.append(QList<QAction*>(secwinitems_.begin(), secwinitems_.end()));
  for (const char* name : {"All2ndrygraphsOnOpt", "Maintextwindow1", "MagniOnOff"})
    if (QAction* entry = findChild<QAction*>(name))
      entries.append(entry);
  return entries;
}

void TForm1::checkwindowentries() const
{
  const auto check = [](QAction* entry, const QWidget* window) {
    if (entry == nullptr)
      return;
    entry->setCheckable(true);
    entry->setChecked(window != nullptr && window->isVisible());
  };
  check(maingraph_, MainGrWin);
  for (size_t k = 0; k < secwinitems_.size(); ++k)
    check(secwinitems_[k], GraphWindow(static_cast<int32_t>(k) + 1));
  check(findChild<QAction*>("Maintextwindow1"), TxtLogForm);
  check(findChild<QAction*>("MagniOnOff"), MagnifyForm);
}

void ShowGrWinFront(int32_t n)
{
  Tgraphwin* w = GraphWindow(n);
  if (w == nullptr)
    return;
  if (w->isMinimized())
    w->showNormal();
  else
    w->show();
  w->statebyte = 2;
  w->raise();
  w->activateWindow();
}

void ShutDownMainWindow(TForm1* form, const std::vector<QWidget*>& otherforms)
{
  if (form)
    form->endrunthread();
  // When the process is ending, its exit frees what the toolkit holds: the
  // windows are left to it, and only the engine goes first.
  ParkIfProcessEnds();
  FreeGraphWindows();
  for (auto made = otherforms.rbegin(); made != otherforms.rend(); ++made) {
    ParkIfProcessEnds();
    delete *made;
  }
  delete form;
}
