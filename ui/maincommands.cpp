/*
 * Builds the main window's menu entries once, in the constructor, and ties each connected entry to
 * a handler that changes a run value, shows a window or starts work on the engine. A load goes
 * through one path: the engine may refuse it through `ga_canclose`, the end notice is closed,
 * `RunFileName` is set where a file is named, `reset` prepares the engine, and `startrun` hands
 * over the command. Entries are found again later by object name, which is how `runstarted`,
 * `runended` and `lineloaded` switch them around a run. Options, loop state and the file name live
 * in globals shared with the rest of the program, and `refreshRLpanel` brings the checks and the
 * status text back in line with them.
 */
#include "ui/maincommands.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTextDocument>
#include <QToolButton>

#include <dlfcn.h>
#include <sys/wait.h>

#include <algorithm>
#include <charconv>

#include "engine/api/tavumgga.h"
#include "platform/prompts/prompts.h"
#include "platform/spawn.h"
#include "ui/dialogs/endmsg.h"
#include "ui/dialogs/magnify.h"
#include "ui/dialogs/prgressw.h"
#include "ui/dialogs/rparams.h"
#include "ui/dialogs/runprefs.h"
#include "ui/filenames.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/graphs/mouserepeat.h"
#include "ui/hostcallbacks.h"
#include "ui/layoutini.h"
#include "ui/mainform.h"
#include "ui/recentfiles.h"
#include "ui/recentmenu.h"
#include "ui/runglobals.h"
#include "ui/startup.h"
#include "ui/txtlog.h"
#include "ui/txtlogform.h"
#include "ui/uiglobals.h"

namespace {

constexpr const char* popheader = ".POP ";
constexpr const char* dtaheader = ".DTA ";
constexpr size_t headerlength = 5;
// The order matters: entry k here belongs to `depths_[k]` and to the k-th object name in
// `createwindow`.
constexpr int depthvalues[] = {15, 16, 24, 32};

// The number is the address of the string's own characters, so it holds only while `text` lives
// unchanged. Callers therefore keep the path in a local variable across the engine call instead of
// passing a temporary.
intptr_t textvalue(const std::string& text)
{
  return reinterpret_cast<intptr_t>(text.c_str());
}

// The folder of the library that holds this code.
QString libraryfolder()
{
  // `dladdr` finds the loaded file that contains a given address. The address of a function
  // defined here names the library itself, wherever it is installed, and not the program that
  // loaded it.
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&CtrlDown), &info) == 0 || info.dli_fname == nullptr)
    return {};
  return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

} // namespace

TMainCommands::TMainCommands(TForm1& form) : QObject(&form), form_(form)
{
  setObjectName("MainCommands");
  createfile();
  createoptions();
  // Must run before `createwindow`, which puts the magnifier and monitor actions made here into a
  // second menu.
  createexecution();
  createwindow();
  createtools();
  createhelp();
  mouserepeat_.setInterval(50);
  connect(&mouserepeat_, &QTimer::timeout, this, [] { MouseReTimerTimer(); });
  mouserepeat_.start();
}

TMainCommands::~TMainCommands()
{
  EndMouseRepeat();
  // Browsers still open are the desktop's now; those that ended are reaped.
  for (pid_t pid : browsers_)
    ::waitpid(pid, nullptr, WNOHANG);
}

// The new action belongs to `menu` and goes to its end. The object name is the key for the
// `findChild` lookups below, so renaming an entry here means changing the name lists there too.
QAction* TMainCommands::add(QMenu* menu, const char* name, const QString& caption, const char* shortcut)
{
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  if (shortcut != nullptr)
    action->setShortcut(QKeySequence(shortcut));
  return action;
}

void TMainCommands::createfile()
{
  QMenu* file = form_.filemenu();
  // Read once while the menus are built: the entries hidden at the end of this method stay as this
  // value decided.
  const bool external = ExternalMode.load();
  QAction* saveas = form_.saveentries()[0];
  // In front of the two saves the wizard drives.
  auto before = [&](const char* name, const QString& caption, const char* shortcut = nullptr) {
    // `add` appends, so the action is taken out and put back in front of the first save entry.
    // Taking it out does not delete it, as the menu still owns it. Each call lands directly before
    // the same anchor, so the order of the calls is the order in the menu.
    QAction* action = add(file, name, caption, shortcut);
    file->removeAction(action);
    file->insertAction(saveas, action);
    return action;
  };
  QAction* random = before("NewCreate", "&New Random", "Ctrl+N");
  connect(random, &QAction::triggered, this, &TMainCommands::NewCreateClick);
  // This product shows the same command as "&Generate" (Ctrl+N) and
  // "Fetch &New Data": both take the caller's line anew (without one they
  // ask the engine for a random instance).
  random->setVisible(false);
  // Ctrl+N is given to the hidden entry above as well. Qt does not act on the shortcut of an
  // invisible action, so the key reaches this one without ambiguity.
  QAction* generate = before("Generate1", "&Generate", "Ctrl+N");
  connect(generate, &QAction::triggered, this, &TMainCommands::NewCreateClick);
  QAction* fetch = before("FetchNewData1", "Fetch &New Data");
  connect(fetch, &QAction::triggered, this, &TMainCommands::NewCreateClick);
  QAction* clipboard = before("Getdatafromclipboard1", "Get data from clipboard", "Ctrl+Alt+G");
  connect(clipboard, &QAction::triggered, this, &TMainCommands::Getdatafromclipboard1Click);
  QAction* population = before("LoadPopulation1", "&Load population", "Ctrl+L");
  connect(population, &QAction::triggered, this, &TMainCommands::LoadPopulation1Click);
  QAction* parameters = before("NewParamsOpt", "Change parameters");
  parameters->setVisible(false);
  connect(parameters, &QAction::triggered, this, &TMainCommands::NewParamsOptClick);
  QAction* reload = before("Reruncurrent1", "Reload &current");
  // Nothing is loaded yet at start-up; `lineloaded` enables this entry, and the data save below,
  // once a line has come.
  reload->setEnabled(false);
  reload->setVisible(false);
  connect(reload, &QAction::triggered, this, &TMainCommands::Reruncurrent1Click);
  QAction* savedata = before("Save1", "Save &data");
  savedata->setEnabled(false);
  savedata->setVisible(false);
  connect(savedata, &QAction::triggered, this, &TMainCommands::Save1Click);
  file->insertSeparator(saveas)->setObjectName("N1");
  // From here on entries are appended, so they follow the two save entries that served as the
  // anchor.
  QAction* savepop = add(file, "SavePopulation1", "Save &population...");
  savepop->setEnabled(false);
  connect(savepop, &QAction::triggered, this, &TMainCommands::SavePopulation1Click);
  QAction* print = add(file, "Print1", "Print &text...");
  print->setVisible(false);
  connect(print, &QAction::triggered, this, &TMainCommands::Print1Click);
  // Neither is offered by this product.
  add(file, "ImportOpt", "Import data")->setVisible(false);
  add(file, "ExploreOpt", "Project Explorer")->setVisible(false);
  QAction* quit = add(file, "Exit1", "Quit", "Ctrl+Q");
  connect(quit, &QAction::triggered, this, &TMainCommands::Exit1Click);
  recent_ = new RecentMenu(
      *file, quit, *form_.wizard().popup(), [this](const std::string& text) { HandleLastFile(text); }, this);
  file->insertSeparator(quit);
  // The clipboard is offered in the wizard's popup above the recent files.
  QMenu* popup = form_.wizard().popup();
  QAction* popupclipboard = new QAction("Get data from clipboard", popup);
  popupclipboard->setObjectName("WizPopupClipboard");
  // With an empty popup `value(0)` is null and the insertion simply appends. Afterwards the
  // clipboard entry has index 0, so `value(1)` below is the former first entry and the separator
  // falls between the two.
  popup->insertAction(popup->actions().value(0), popupclipboard);
  popup->insertSeparator(popup->actions().value(1));
  connect(popupclipboard, &QAction::triggered, this, &TMainCommands::Getdatafromclipboard1Click);
  // External data: the file, random, clipboard and population commands go.
  if (external)
    for (QAction* action : {random, clipboard, population, savepop, popupclipboard})
      action->setVisible(false);
}

void TMainCommands::createoptions()
{
  options_ = new QMenu("&Options", &form_);
  options_->setObjectName("Options1");
  // Inserted before the Execution menu's own action, which puts Options to the left of it in the
  // menu bar.
  form_.menuBar()->insertMenu(form_.executionmenu()->menuAction(), options_);
  connect(add(options_, "AgeOption", "Max &age"), &QAction::triggered, this, &TMainCommands::AgeOptionClick);
  connect(add(options_, "StepOption", "&Step"), &QAction::triggered, this, &TMainCommands::StepOptionClick);
  connect(add(options_, "PopsavestepOpt", "Pop save step"), &QAction::triggered, this,
          &TMainCommands::PopsavestepOptClick);
}

void TMainCommands::createexecution()
{
  QMenu* execution = form_.executionmenu();
  // "Execute/optimize" is the main window's own; Ctrl+E reaches it here.
  if (QAction* go = form_.findChild<QAction*>("Startstop1")) {
    // Cuts every connection from this action to the form. Without that, one trigger would run the
    // form's handler and `Startstop1Click`, and the check made there would be bypassed.
    disconnect(go, &QAction::triggered, &form_, nullptr);
    connect(go, &QAction::triggered, this, &TMainCommands::Startstop1Click);
  }
  execution->addSeparator();
  QAction* user = add(execution, "UserFunctOption", "Call &User Function", "Ctrl+U");
  connect(user, &QAction::triggered, this, &TMainCommands::UserFunctOptionClick);
  user->setVisible(false);
  QAction* view = add(execution, "ShowPopOption", "Show &Population", "Ctrl+P");
  view->setEnabled(false);
  connect(view, &QAction::triggered, &form_, &TForm1::ShowPopOptionClick);
  execution->addSeparator();
  // Kept in a member, like the Loop entry below, because `refreshRLpanel` sets its check when the
  // option changes elsewhere.
  runafterload_ = add(execution, "RunafterLoad1", "Start on Load");
  runafterload_->setCheckable(true);
  connect(runafterload_, &QAction::triggered, this, &TMainCommands::RunafterLoad1Click);
  loop_ = add(execution, "ExecLoopOption", "&Loop");
  loop_->setCheckable(true);
  connect(loop_, &QAction::triggered, this, &TMainCommands::ExecLoopOptionClick);
  QAction* interrupt = add(execution, "IrqOpt", "Request &Interrupt");
  connect(interrupt, &QAction::triggered, this, [] { interruptrequest(); });
  QAction* update = add(execution, "UpdateInstanceOption", "Update Instance");
  connect(update, &QAction::triggered, this, &TMainCommands::UpdateInstanceOptionClick);
  // Commands this product does not offer.
  for (QAction* entry : {loop_, interrupt, update})
    entry->setVisible(false);
  connect(add(execution, "Popsavestep1", "Pop save step"), &QAction::triggered, this,
          &TMainCommands::PopsavestepOptClick);
  add(execution, "CallWizardOpt", "Call up the Wizard");
  // The two windows' switches, in this menu and in the Window menu.
  magnifier_ = add(execution, "MagniOnOff", "Magnifier On/Off", "F7");
  // The window pointer is looked up at each trigger and not captured, so the entry does nothing
  // while there is no such window.
  connect(magnifier_, &QAction::triggered, this, [] {
    if (MagnifyForm != nullptr)
      MagnifyForm->setVisible(!MagnifyForm->isVisible());
  });
  monitor_ = add(execution, "MonitorOnOff1", "Monitor On/Off", "F8");
  // Not offered by this product, in either menu.
  monitor_->setVisible(false);
  connect(monitor_, &QAction::triggered, this, [] {
    if (ProgressWindow == nullptr)
      return;
    ProgressWindow->setVisible(!ProgressWindow->isVisible());
    if (ProgressWindow->isVisible())
      ProgressWindow->raise();
  });
}

void TMainCommands::createwindow()
{
  QMenu* window = form_.windowmenu();
  window->addSeparator();
  // The same action objects as in the Execution menu, not copies: a check, an enabled state or a
  // visibility set once holds in both places.
  window->addAction(magnifier_);
  window->addAction(monitor_);
  connect(add(window, "Maintextwindow1", "Text Log window", "Ctrl+0"), &QAction::triggered, this,
          &TMainCommands::Maintextwindow1Click);
  connect(add(window, "All2ndrygraphsOnOpt", "Open All 2ndry graphs", "Ctrl+W"), &QAction::triggered, this,
          &TMainCommands::All2ndrygraphsOnOptClick);
  QAction* welcome = add(window, "ShowWelcomeOpt", "Show welcome message");
  welcome->setCheckable(true);
  connect(welcome, &QAction::triggered, this, &TMainCommands::ShowWelcomeOptClick);
  QMenu* depth = window->addMenu("Graphic image &depth");
  depth->setObjectName("GrDepthMenu");
  const char* names[] = {"GrDepth15Opt", "GrDepth16Opt", "GrDepth24Opt", "GrDepth32Opt"};
  for (size_t k = 0; k < depths_.size(); ++k) {
    depths_[k] = add(depth, names[k], QString("%1 bit").arg(depthvalues[k]));
    depths_[k]->setCheckable(true);
    // Captured by value, because the loop variable is gone by the time the entry is triggered.
    const int d = depthvalues[k];
    // Qt flips the check of the clicked entry by itself. `setgrimagedepth` then sets the four
    // checks anew, so clicking the depth already in use does not leave it unchecked.
    connect(depths_[k], &QAction::triggered, this, [this, d] { setgrimagedepth(d); });
  }
  // The 24-bit depth is kept when the layout file names it, never chosen.
  depths_[2]->setVisible(false);
  connect(add(window, "RunPrefsOption", "Run Preferences", "Ctrl+R"), &QAction::triggered, this, [] {
    if (RunPrefsForm == nullptr)
      return;
    RunPrefsForm->show();
    RunPrefsForm->raise();
  });
  // The graph switches stand in the Execution menu too (one action each,
  // so one shortcut and one enabled state).
  QMenu* execution = form_.executionmenu();
  execution->addSeparator();
  // The last of these names was created earlier in this method, so the lookup has to come after
  // it. A name that is not found is skipped.
  for (const char* name : {"GraphOnOff1", "SecondarygraphOnOff1", "All2ndrygraphsOnOpt"})
    if (QAction* entry = form_.findChild<QAction*>(name))
      execution->addAction(entry);
}

void TMainCommands::createtools()
{
  // The entries are named "Tool0Opt" to "Tool15Opt", and the number in the name is what
  // `ToolClick` receives. Missing ones are passed over.
  for (int k = 0; k < 16; ++k)
    if (QAction* tool = form_.findChild<QAction*>(QString("Tool%1Opt").arg(k)))
      connect(tool, &QAction::triggered, this, [this, k] { ToolClick(k); });
  QMenu* tools = form_.toolsmenu();
  tools->addSeparator();
  connect(add(tools, "WebBrowserOption", "Specify web browser"), &QAction::triggered, this,
          &TMainCommands::WebBrowserOptionClick);
}

void TMainCommands::createhelp()
{
  QMenu* help = form_.helpmenu();
  // Taken before anything is added, so the entries made by `front` all go before this one, in the
  // order of the calls.
  QAction* first = help->actions().value(0);
  auto front = [&](const char* name, const QString& caption) {
    QAction* action = add(help, name, caption);
    help->removeAction(action);
    help->insertAction(first, action);
    return action;
  };
  QAction* parameters = front("RunParamsOpt", "Run &Parameters");
  connect(parameters, &QAction::triggered, this, [] {
    if (RunParamsForm == nullptr)
      return;
    RunParamsForm->show();
    RunParamsForm->raise();
  });
  QAction* usage = front("UsageOption", "Usage");
  connect(usage, &QAction::triggered, this, &TMainCommands::UsageOptionClick);
  // Neither is offered by this product.
  parameters->setVisible(false);
  usage->setVisible(false);
  connect(front("AboutOption", "About..."), &QAction::triggered, this, &TMainCommands::AboutOptionClick);
  if (QAction* help1 = form_.findChild<QAction*>("HelpOpt1"))
    connect(help1, &QAction::triggered, this, [] { runhelp(0); });
}

// A caller must not start a run after false: by then the user has seen the box and the application
// has been told to end. A nonzero answer of `MMIreset` counts as success.
bool TMainCommands::reset()
{
  if (MMIreset(0))
    return true;
  ShowBox(BoxKind::error, "Environment initialization failed.", ButtonOk);
  form_.terminateapplication();
  return false;
}

void TMainCommands::closeendmessage()
{
  if (EndMsgForm != nullptr && EndMsgForm->isVisible())
    EndMsgForm->close();
}

// Needed where the wizard was switched to state 3 before the engine was asked. It goes back to 5
// when a line is still loaded and to 0 when there is none.
void TMainCommands::refused()
{
  form_.ShowWizardState(form_.wizard().dataloaded() ? 5 : 0);
}

// Does not ask the engine for leave itself. The path enters the recent files before the reset, so
// it stays listed even when the reset fails.
void TMainCommands::LoadWithCommand(uint8_t command, const std::string& path)
{
  closeendmessage();
  GrRequested = false;
  form_.ShowWizardState(3);
  AddRecentFile(path);
  RunFileName = path;
  if (reset())
    form_.startrun(command);
}

void TMainCommands::HandleLastFile(const std::string& text)
{
  // `rfind` with position 0 matches at the very start only, so a path with ".POP " further in
  // still counts as a plain path.
  const bool population = text.rfind(popheader, 0) == 0;
  const bool data = text.rfind(dtaheader, 0) == 0;
  const std::string path = population || data ? text.substr(headerlength) : text;
  // An answer of 0 is a refusal. Nothing has been changed up to here, so returning leaves the
  // wizard, the recent files and `RunFileName` as they were.
  if (ga_canclose(population ? 9 : 1, textvalue(path)) == 0)
    return;
  closeendmessage();
  // The whole entry is passed on, header included, so a population is still recognised as one when
  // it is picked again. The engine gets the bare path below.
  AddRecentFile(text);
  GrRequested = false;
  if (!population && !data)
    form_.ShowWizardState(3);
  RunFileName = path;
  if (reset())
    form_.startrun(population ? rcLoadPopulation : rcLoadFile);
}

// The leading `::` in the body is essential: without it the member would call itself. Handlers of
// this class call the member, so the menu entries are refreshed along with the list.
void TMainCommands::AddRecentFile(const std::string& text)
{
  ::AddRecentFile(text);
  recent_->refresh();
}

void TMainCommands::refreshrecentfiles()
{
  recent_->refresh();
}

int TMainCommands::setgrimagedepth(int depth)
{
  // A depth that is not in the table leaves `PixelDepth`, the bitmaps, the checks and the engine
  // untouched.
  const int* known = std::find(std::begin(depthvalues), std::end(depthvalues), depth);
  if (known == std::end(depthvalues))
    return 1;
  PixelDepth = depth;
  // The upper bound is included, since number 0 is valid besides the numbers up to
  // `secondarywindows`. Numbers without a window are skipped.
  for (int32_t n = 0; n <= secondarywindows; ++n)
    if (Tgraphwin* window = GraphWindow(n))
      window->reformatbitmap();
  for (size_t k = 0; k < depths_.size(); ++k)
    depths_[k]->setChecked(depthvalues[k] == depth);
  setgrdepth16(depth == 32 ? 0 : depth);
  return 1;
}

void TMainCommands::refreshRLpanel()
{
  // Setting a check from code does not emit `triggered`, so the click handlers that call this
  // method are not entered again.
  loop_->setChecked(LoopOption.load());
  runafterload_->setChecked(StartOnLoad.load());
  QString text;
  // Loop takes precedence over Start on Load. With 3 rounds done and a count of 10 the panel reads
  // "L 3/10", with a count of 0 it reads "L 3", and before the first round of an uncounted loop
  // just "L".
  if (LoopOption.load()) {
    const int32_t count = LoopCount.load(), done = LoopsDone.load();
    if (count > 0)
      text = QString("L %1/%2").arg(done).arg(count);
    else
      text = done > 0 ? QString("L %1").arg(done) : QString("L");
  } else if (StartOnLoad.load()) {
    text = "R";
  }
  form_.setstatus(1, text);
}

void TMainCommands::stoppressed()
{
  // Saved before the option is cleared on the next line; in the other order the answer would be
  // lost. Each Stop overwrites it, so a Stop without Loop also ends the question in
  // `askcontinueloop`.
  loopatstop_ = LoopOption.load();
  LoopOption = false;
  refreshRLpanel();
}

void TMainCommands::askcontinueloop()
{
  if (!loopatstop_)
    return;
  // Yes turns the loop on again; any other answer leaves it off.
  LoopOption = ShowBox(BoxKind::confirmation, "Continue the loop?", ButtonYes | ButtonNo) == ButtonYes;
  refreshRLpanel();
}

void TMainCommands::runstarted()
{
  static const char* const names[] = {"Open1",          "NewCreate",      "Generate1",      "FetchNewData1",
                                      "ImportOpt",      "ExploreOpt",     "Getdatafromclipboard1", "Save1",
                                      "LoadPopulation1", "SavePopulation1", "Reruncurrent1", "NewParamsOpt",
                                      "UpdateInstanceOption", "UserFunctOption", "ShowPopOption"};
  for (const char* name : names)
    if (QAction* action = form_.findChild<QAction*>(name))
      action->setEnabled(false);
  // Recent entries count from 1, and each has a twin in the wizard's popup that must be switched
  // with it. The pointers are not tested, so every number up to `recentfilecount` needs an action
  // in both menus.
  for (int k = 1; k <= static_cast<int>(recentfilecount); ++k)
    for (QAction* entry : {recent_->entry(k), recent_->popupentry(k)})
      entry->setEnabled(false);
  // Disabling the menu's own action closes the whole Options menu, so the run values cannot be
  // changed from it during a run.
  options_->menuAction()->setEnabled(false);
}

void TMainCommands::runended()
{
  const bool hasline = InstanceHandle.load() != 0;
  static const char* const names[] = {"Open1",           "FetchNewData1",        "ImportOpt",      "ExploreOpt",
                                      "Getdatafromclipboard1", "LoadPopulation1", "UpdateInstanceOption",
                                      "UserFunctOption"};
  for (const char* name : names)
    if (QAction* action = form_.findChild<QAction*>(name))
      action->setEnabled(true);
  for (int k = 1; k <= static_cast<int>(recentfilecount); ++k)
    for (QAction* entry : {recent_->entry(k), recent_->popupentry(k)})
      entry->setEnabled(true);
  // With external data these entries stay disabled after a run, matching `createfile`, which hides
  // two of them.
  if (!ExternalMode.load())
    for (const char* name : {"NewCreate", "Generate1", "SavePopulation1"})
      form_.findChild<QAction*>(name)->setEnabled(true);
  options_->menuAction()->setEnabled(true);
  // Has to come last: `SavePopulation1` may just have been enabled above, and this call takes that
  // back when no line is loaded. It also decides the entries that `runstarted` disabled and the
  // lists above leave out.
  lineloaded(hasline);
}

// The population save is only ever switched off here. Turning it on is left to `runended`, which
// takes the external mode into account. These actions must exist, as the lookups are used without
// a test.
void TMainCommands::lineloaded(bool hasline)
{
  for (const char* name : {"Save1", "Reruncurrent1", "NewParamsOpt", "ShowPopOption"})
    form_.findChild<QAction*>(name)->setEnabled(hasline);
  if (!hasline)
    form_.findChild<QAction*>("SavePopulation1")->setEnabled(false);
}

std::optional<int32_t> TMainCommands::askvalue(const QString& label, int32_t current)
{
  std::optional<QString> answer;
  {
    // Lives exactly as long as the input box. The block ends before the error box further down is
    // shown.
    BoxOnScreen box(label);
    answer = prompts().text("Enter a new value", label, QString::number(current), 11);
  }
  if (!answer)
    return std::nullopt;
  // A whole 32-bit number, nothing before or after it.
  const QByteArray text = answer->trimmed().toLatin1();
  int32_t value = 0;
  // `from_chars` takes a leading minus but no plus, and reports numbers beyond 32 bits. So " -5 "
  // gives -5 after trimming, while "+5", "2147483648" and "12a" are refused, the last because
  // reading stops before the end of the text.
  const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), value);
  if (text.isEmpty() || error != std::errc() || end != text.constData() + text.size()) {
    ShowBox(BoxKind::error, "'" + *answer + "' is not a valid integer value.", ButtonOk);
    return std::nullopt;
  }
  return value;
}

std::string TMainCommands::askfile(bool save, const QString& title, const QString& filter)
{
  FileRequest request;
  request.mode = save ? FileRequest::Mode::save : FileRequest::Mode::open;
  request.title = title;
  request.filter = filter;
  std::optional<QStringList> chosen;
  {
    // Raised only while the dialog is open; the block lowers it again before the answer is
    // examined.
    FlagRaised dialogopen(HostDialogOpen);
    chosen = prompts().file(request);
  }
  if (!chosen || chosen->isEmpty())
    return {};
  // An open dialog answers a name that exists; what it names is checked by
  // the reader it goes to (the engine refuses a line file that is no
  // regular file with a message, where this dialog would drop it unsaid).
  if (!save && !QFileInfo::exists(chosen->front()))
    return {};
  return EnginePath(chosen->front()).toStdString();
}

void TMainCommands::NewCreateClick()
{
  // The wizard shows state 3 before the engine is asked, which is why a refusal has to go through
  // `refused`. `RunFileName` is left alone, as this command names no file.
  GrRequested = false;
  form_.ShowWizardState(3);
  if (ga_canclose(3, 0) == 0) {
    refused();
    return;
  }
  closeendmessage();
  if (reset())
    form_.startrun(rcExternalData);
}

void TMainCommands::Getdatafromclipboard1Click()
{
  const char* copy = getdatafromclipboard();
  if (copy == nullptr)
    return;
  // Copied into a string of its own, so the path no longer depends on the buffer behind the
  // returned pointer. Unlike the other file loads, this one is not added to the recent files.
  const std::string path = copy;
  if (ga_canclose(6, textvalue(path)) == 0)
    return;
  closeendmessage();
  GrRequested = false;
  RunFileName = path;
  if (reset())
    form_.startrun(rcLoadFile);
}

void TMainCommands::LoadPopulation1Click()
{
  const std::string path = askfile(false, "Load Population State", "Population Files (*.pop)");
  // The empty test comes first, so a cancelled dialog never reaches the engine.
  if (path.empty() || ga_canclose(9, textvalue(path)) == 0)
    return;
  closeendmessage();
  GrRequested = false;
  // Stored with its header, which is what later makes `HandleLastFile` load it as a population.
  AddRecentFile(popheader + path);
  RunFileName = path;
  if (reset())
    form_.startrun(rcLoadPopulation);
}

void TMainCommands::NewParamsOptClick()
{
  // The copy serves the question to the engine. The run below uses `RunFileName`, which still
  // names the current file.
  const std::string path = RunFileName;
  if (ga_canclose(2, textvalue(path)) == 0)
    return;
  closeendmessage();
  GrRequested = false;
  form_.ShowWizardState(3);
  form_.startrun(rcLoadFile);
}

void TMainCommands::Reruncurrent1Click()
{
  if (ga_canclose(4, 0) == 0)
    return;
  closeendmessage();
  if (!reset())
    return;
  GrRequested = false;
  form_.startrun(rcReload);
}

void TMainCommands::Save1Click()
{
  const std::string path = askfile(true, "Save Data", DataFileFilter());
  // An empty path means the dialog was cancelled and passes without a message; the box appears
  // only when the save itself reports failure.
  if (!path.empty() && !saveinstance(path.c_str()))
    ShowBox(BoxKind::warning, "The procedure failed.", ButtonOk);
}

void TMainCommands::SavePopulation1Click()
{
  const std::string path = askfile(true, "Save Population State", "Population Files (*.pop)");
  if (!path.empty() && !savepopulation(path.c_str()))
    ShowBox(BoxKind::warning, "The procedure failed.", ButtonOk);
}

void TMainCommands::Print1Click()
{
  if (TxtLogForm == nullptr)
    return;
  QPrinter printer;
  if (!prompts().print(printer, "Print"))
    return;
  printer.setDocName("QNGA Text Output");
  TxtLogForm->pane()->document()->print(&printer);
}

void TMainCommands::Exit1Click()
{
  // During the population view Quit ends the view, which then closes the
  // main window.
  if (MainGrWin != nullptr && MainGrWin->inpopulationview())
    MainGrWin->populationend(3);
  else
    form_.close();
}

void TMainCommands::AgeOptionClick()
{
  // Cancelling or a refused text gives no value and changes nothing. Otherwise the global is set,
  // which the next box offers as the current value, and the engine is told as well.
  if (const auto value = askvalue("Maximum generational age", MaxAgeSetting.load())) {
    MaxAgeSetting = *value;
    setmaxage(*value);
  }
}

void TMainCommands::StepOptionClick()
{
  if (const auto value = askvalue("Generational step", GenStepSetting.load())) {
    GenStepSetting = *value;
    setstep(*value);
  }
}

void TMainCommands::PopsavestepOptClick()
{
  if (const auto value = askvalue("Population Save Step (0 for none)", PopSaveStep.load())) {
    PopSaveStep = *value;
    setpopsavestep(*value);
  }
}

void TMainCommands::Startstop1Click()
{
  // The wizard's run button decides: while it is missing or disabled, the menu entry and its
  // shortcut do nothing either.
  const auto* run = form_.findChild<QToolButton*>("MainWizRunBut");
  if (run != nullptr && run->isEnabled())
    form_.GoButtClick();
}

void TMainCommands::UserFunctOptionClick()
{
  form_.startrun(rcUserFunction);
}

void TMainCommands::RunafterLoad1Click()
{
  // Qt has already flipped the check when `triggered` arrives, so this reads the new state.
  StartOnLoad = runafterload_->isChecked();
  refreshRLpanel();
}

void TMainCommands::ExecLoopOptionClick()
{
  LoopOption = loop_->isChecked();
  refreshRLpanel();
}

void TMainCommands::UpdateInstanceOptionClick()
{
  if (ShowBox(BoxKind::warning, "Sure to update now?", ButtonYes | ButtonNo) != ButtonYes)
    return;
  if (reset())
    form_.startrun(rcUpdateInstance);
}

void TMainCommands::All2ndrygraphsOnOptClick()
{
  // Held for the whole loop, so the flag is up while each window is shown and drops on return.
  FlagRaised changing(GrWinsChanging);
  for (Tgraphwin* window : GrWins) {
    // Passes over numbers without a window and windows whose menu entry is disabled. A window that
    // has no menu entry is shown.
    if (window == nullptr || (window->menuentry != nullptr && !window->menuentry->isEnabled()))
      continue;
    window->showNormal();
    window->raise();
  }
}

void TMainCommands::Maintextwindow1Click()
{
  if (TxtLogForm == nullptr)
    return;
  TxtLogForm->show();
  TxtLogForm->raise();
}

void TMainCommands::ShowWelcomeOptClick()
{
  if (form_.findChild<QAction*>("ShowWelcomeOpt")->isChecked())
    ShowBox(BoxKind::information, "The Welcome message will appear\ron the next run of the program.", ButtonOk);
}

void TMainCommands::ToolClick(int k)
{
  // Noted before the tool runs and set again afterwards, so starting a tool does not move the
  // wizard to another state.
  const int state = form_.wizardstate();
  runtool(k);
  form_.ShowWizardState(state);
}

void TMainCommands::WebBrowserOptionClick()
{
  FileRequest request;
  request.title = "Specify your Web Browser";
  request.filter = "Programs (*)";
  std::optional<QStringList> chosen;
  {
    FlagRaised dialogopen(HostDialogOpen);
    chosen = prompts().file(request);
  }
  if (!chosen || chosen->isEmpty())
    return;
  const QFileInfo program(chosen->front());
  if (!program.isFile() || !program.isExecutable()) {
    ShowBox(BoxKind::error, "\"" + chosen->front() + "\" is not a program.", ButtonOk);
    return;
  }
  // The global owns the characters whose address goes to the engine on the next line, so they
  // outlive this method.
  WebBrowserPath = EnginePath(chosen->front()).toStdString();
  setwebbrowserexe(WebBrowserPath.c_str());
}

// In the clean-up below `waitpid` answers 0 for a browser that is still running and its pid once
// reaped. It answers -1 when there is no such child, and that entry is dropped too.
void TMainCommands::UsageOptionClick()
{
  // Browsers started before that have ended since are reaped.
  std::erase_if(browsers_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
  // The help is looked for beside the library: both the browser program and its start page lie in
  // this folder.
  const QString folder = libraryfolder() + "/KestravaHelp";
  const QFileInfo browser(folder + "/qmhelp");
  if (!browser.isFile() || !browser.isExecutable()) {
    ShowBox(BoxKind::information, "The help browser is not installed.", ButtonOk);
    return;
  }
  kvp::SpawnRequest request;
  request.argv = {EnginePath(browser.filePath()).toStdString(), EnginePath(folder + "/index.htm").toStdString()};
  request.folder = EnginePath(folder).toStdString();
  request.detached = true;
  const kvp::Spawned started = kvp::spawnprocess(request);
  // A negative pid must not reach `browsers_`: `waitpid` with -1 would reap any child of the
  // process, not just a help browser.
  if (started.pid < 0) {
    ShowBox(BoxKind::error, "The help browser could not be started.", ButtonOk);
    return;
  }
  browsers_.push_back(started.pid);
}

void TMainCommands::AboutOptionClick()
{
  QWidget* about = form_.aboutbox();
  if (about == nullptr)
    return;
  about->setEnabled(true);
  // Changing the flags makes the widget a separate dialog window and hides it, so `show` has to
  // follow.
  about->setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  about->show();
  about->raise();
}

// `libraryfolder` takes the address of this function to locate the library, so it has to remain a
// function compiled into it.
bool CtrlDown()
{
  return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

bool ShiftDown()
{
  return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

bool AltDown()
{
  return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
}
