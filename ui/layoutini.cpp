#include "ui/layoutini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/api/tavumgga.h"
#include "ui/graphs/grwin.h"
#include "ui/inifile.h"
#include "ui/mainform.h"
#include "ui/recentfiles.h"
#include "ui/dialogs/prgressw.h"
#include "ui/txtlog.h"
#include "ui/txtlogform.h"
#include "ui/wizardpanel.h"

SavedGeometry SavedMainGrWin;
std::array<SavedGeometry, secondarywindows> SavedGrWins{};
SavedGeometry SavedMonitorWin;
int32_t SavedUsrMenuTop = 0, SavedUsrMenuLeft = 0;
std::string WebBrowserPath;
bool WizardPanelShown = true, ExplainPanelShown = true;

namespace {

// The value of an environment variable that names an absolute path.
QString absolutepath(const char* name)
{
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? QFile::decodeName(value) : QString();
}

QString withseparator(QString folder)
{
  if (!folder.endsWith('/'))
    folder += '/';
  return folder;
}

// Makes every missing folder of `folder` (an absolute path with a final
// '/'), for the owner alone as the desktop's rules ask.
bool makefolders(const QString& folder)
{
  const QByteArray path = QFile::encodeName(folder);
  for (qsizetype end = path.indexOf('/', 1); end != -1; end = path.indexOf('/', end + 1)) {
    const QByteArray prefix = path.left(end);
    if (::mkdir(prefix.constData(), 0700) != 0 && errno != EEXIST)
      return false;
  }
  return QFileInfo(folder).isDir();
}

QString layoutpath(const TForm1& form)
{
  return form.workingfolder().isEmpty() ? QString() : form.workingfolder() + layoutfilename;
}

// The geometry a window has when shown normally (a maximised window's
// normal one): the position of its frame and the size of its client area,
// the pair that `place` gives back, whatever the frame.
} // namespace

SavedGeometry geometryof(const QWidget& window)
{
  const QRect normal = window.normalGeometry();
  const QPoint frame = window.geometry().topLeft() - window.pos();
  return {normal.height(), normal.width(), normal.left() - frame.x(), normal.top() - frame.y(), 0, 0};
}

namespace {

// The least of a window's title bar kept on a screen: a strip at the top
// left of its frame this high and this wide (or the window's width), enough
// to take hold of it. It begins at the frame's left edge, so that it stays
// on the screen when the window's size changes afterwards (the engine fixes
// the size of some graph windows after they are placed).
constexpr int64_t titlebarheight = 24;
constexpr int64_t titlebarwidth = 64;

constexpr uint32_t red = 0x0000FF;

int64_t within(int64_t value, int64_t low, int64_t high) { return std::max(low, std::min(value, high)); }

// A saved frame position and client size (any 32-bit values) as a window
// of sizes `minimum` to `maximum` can take them: the size no larger than
// the screens span together and within the window's limits (the minimum
// wins), the position kept while the left end of the title bar lies on a
// screen and otherwise moved onto the screen nearest to it, the whole
// window as far as it fits.
QRect onscreens(int64_t left, int64_t top, int64_t width, int64_t height, QSize minimum, QSize maximum)
{
  QList<QRect> screens;
  QRect span;
  for (const QScreen* screen : QGuiApplication::screens()) {
    screens.append(screen->availableGeometry());
    span |= screens.back();
  }
  if (!span.isEmpty()) {
    width = std::min<int64_t>(width, span.width());
    height = std::min<int64_t>(height, span.height());
  }
  width = std::max<int64_t>(minimum.width(), std::min<int64_t>(width, maximum.width()));
  height = std::max<int64_t>(minimum.height(), std::min<int64_t>(height, maximum.height()));

  // The screen nearest to the title bar's left end: the one it lies on,
  // or the one it is moved the least way to reach.
  const int64_t strip = std::min(width, titlebarwidth);
  const QRect* nearest = nullptr;
  int64_t moved = 0;
  for (const QRect& screen : screens) {
    const int64_t x = within(left, screen.left(), int64_t{screen.right()} + 1 - strip);
    const int64_t y = within(top, screen.top(), int64_t{screen.bottom()} + 1 - titlebarheight);
    const int64_t distance = (x > left ? x - left : left - x) + (y > top ? y - top : top - y);
    if (nearest == nullptr || distance < moved) {
      nearest = &screen;
      moved = distance;
    }
  }
  int64_t bestleft = within(left, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  int64_t besttop = within(top, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // A window that must move comes wholly onto that screen, as far as it
  // fits.
  if (nearest != nullptr && moved > 0) {
    bestleft = within(left, nearest->left(), std::max<int64_t>(nearest->left(), int64_t{nearest->right()} + 1 - width));
    besttop = within(top, nearest->top(), std::max<int64_t>(nearest->top(), int64_t{nearest->bottom()} + 1 - height));
  }
  return QRect(static_cast<int>(bestleft), static_cast<int>(besttop), static_cast<int>(width),
               static_cast<int>(height));
}

// A saved geometry as any window can take it, before one takes it.
void fitonscreens(SavedGeometry& saved)
{
  const QRect fitted = onscreens(saved.left, saved.top, saved.width, saved.height, QSize(0, 0),
                                 QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  saved.left = fitted.left();
  saved.top = fitted.top();
  saved.width = fitted.width();
  saved.height = fitted.height();
}

// A graph window's six values; a saved size of 0 or less saves none.
bool readgraph(inireader& file, const char* header, SavedGeometry& saved)
{
  SavedGeometry read;
  if (file.seek(header) && !file.integers({&read.height, &read.width, &read.left, &read.top, &read.vscroll,
                                           &read.hscroll}))
    return false;
  if (read.saved()) {
    fitonscreens(read);
    saved = read;
  } else {
    saved.height = 0;
    saved.width = 0;
  }
  return true;
}

// [MainWin]: the main window takes the height and the position; it keeps
// its own width.
bool readinifiledata(inireader& file, const char* header, TForm1& form)
{
  int32_t height = 0, width = 0, left = 0, top = 0;
  if (file.seek(header) && !file.integers({&height, &width, &left, &top}))
    return false;
  if (height > 0 && width > 0)
    PlaceOnScreens(form, left, top, form.width(), height);
  return true;
}

bool readwebbrowser(inireader& file)
{
  std::string path;
  if (file.seek("[WebBrowser]") && file.line(path)) {
    WebBrowserPath = path;
    setwebbrowserexe(WebBrowserPath.c_str());
  }
  return !file.failed();
}

bool readtxtlog(inireader& file)
{
  int32_t visible = 0, height = 0, width = 0, left = 0, top = 0;
  if (file.seek("[TxtLogWin]") && !file.integers({&visible, &height, &width, &left, &top}))
    return false;
  if (TxtLogForm == nullptr)
    return true;
  if (height > 0 && width > 0)
    PlaceOnScreens(*TxtLogForm, left, top, width, height);
  if (visible > 0)
    TxtLogForm->show();
  return true;
}

bool readdepth(inireader& file)
{
  std::string line;
  if (!file.seek("[GrDepth]") || !file.peek(line))
    return !file.failed();
  int32_t depth = 0;
  if (!file.integers({&depth}))
    return false;
  PixelDepth = depth == 15 || depth == 16 || depth == 24 ? depth : 32;
  return true;
}

bool readgrwinstate(inireader& file)
{
  FirstStartGrWinState();
  if (!file.seek("[GrWinState]"))
    return !file.failed();
  SecWinsShown = false;
  ReopenSecWins = false;
  std::string state;
  if (file.line(state))
    GrWinState = state;
  int32_t flag = 0;
  if (!file.integers({&flag}))
    return false;
  ReopenSecWins = (flag & 0xFF) != 0;
  SecWinsShown = flag != 0;
  return true;
}

bool readmonitor(inireader& file)
{
  SavedGeometry read;
  if (file.seek("[MonitorWin]") && !file.integers({&read.height, &read.width, &read.left, &read.top}))
    return false;
  if (read.saved()) {
    fitonscreens(read);
    SavedMonitorWin = read;
  } else {
    SavedMonitorWin.height = 0;
    SavedMonitorWin.width = 0;
  }
  return true;
}

// [UsrMenu]: a position saved (not 0, 0) is kept where a form of the
// least size would show on a screen; the form fits it again with its own.
bool readusrmenu(inireader& file)
{
  if (file.seek("[UsrMenu]") && !file.integers({&SavedUsrMenuTop, &SavedUsrMenuLeft}))
    return false;
  if (SavedUsrMenuTop != 0 || SavedUsrMenuLeft != 0) {
    const QRect fitted = onscreens(SavedUsrMenuLeft, SavedUsrMenuTop, titlebarwidth, titlebarheight, QSize(0, 0),
                                   QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    SavedUsrMenuLeft = fitted.left();
    SavedUsrMenuTop = fitted.top();
  }
  return true;
}

// [MainWinWizard]: the wizard panel's look, applied to it at once.
bool readwizard(inireader& file, TForm1& form)
{
  int32_t wizard = 1, explanation = 1;
  if (file.seek("[MainWinWizard]") && !file.integers({&wizard, &explanation}))
    return false;
  WizardPanelShown = wizard != 0;
  ExplainPanelShown = explanation != 0;
  // The look changes the panel alone: the main window keeps the size that
  // its own section gave it.
  const QSize size = form.size();
  form.wizard().setlook(WizardPanelShown, ExplainPanelShown);
  form.resize(size);
  return true;
}

// [LastFiles]: oldest first, so that the last line becomes entry 1. An
// empty line names no file.
void readlastfiles(inireader& file)
{
  if (!file.seek("[LastFiles]"))
    return;
  for (std::string line; file.peek(line) && line.rfind('[', 0) != 0;) {
    file.line(line);
    if (!line.empty())
      PushRecentFile(line);
  }
}

void writegeometry(iniwriter& out, const SavedGeometry& g)
{
  for (int32_t value : {g.height, g.width, g.left, g.top})
    out.integer(value);
}

// A graph window's six values: its own geometry and, with its scroll bars
// shown, its scroll positions; what was saved for it otherwise.
void writegraph(iniwriter& out, const QString& header, const Tgraphwin* window, const SavedGeometry& saved)
{
  out.header(header.toStdString());
  SavedGeometry g = saved;
  if (window != nullptr) {
    const SavedGeometry live = geometryof(*window);
    g.height = live.height;
    g.width = live.width;
    g.left = live.left;
    g.top = live.top;
    if (window->showsscrollbars()) {
      g.vscroll = window->scrollposition().y();
      g.hscroll = window->scrollposition().x();
    }
  }
  writegeometry(out, g);
  out.integer(g.vscroll);
  out.integer(g.hscroll);
}

// The states of the graph windows as they are: the main window's from the
// main-graph box, the secondary windows' from their state bytes.
std::string grwinstates(const TForm1& form)
{
  std::string states;
  if (!form.maingraphbox())
    states += '0';
  else
    states += MainGrWin != nullptr && MainGrWin->isMinimized() ? '1' : '2';
  for (const Tgraphwin* window : GrWins)
    states += window != nullptr ? static_cast<char>('0' + std::min<uint8_t>(window->statebyte, 2)) : '0';
  return states;
}

// Opens the layout file; says in the text log why one that is there is not
// read. None there is a first start: nothing to say.
bool openlayout(inireader& file, const QString& path)
{
  std::string why;
  switch (file.open(path)) {
  case inireader::opening::opened:
    return true;
  case inireader::opening::missing:
    return false;
  case inireader::opening::notregular:
    why = "is not a regular file";
    break;
  case inireader::opening::toolarge:
    why = "holds more than " + std::to_string(inireader::largest) + " bytes";
    break;
  case inireader::opening::failed:
    why = std::string("cannot be read (") + std::strerror(errno) + ")";
    break;
  }
  WriteTxtLogStr(red, "The layout file \"" + path.toLatin1().toStdString() + "\" " + why +
                          ": the windows keep their designed layout.\n");
  return false;
}

} // namespace

void PlaceOnScreens(QWidget& window, int32_t left, int32_t top, int32_t width, int32_t height)
{
  const QRect fitted = onscreens(left, top, width, height, window.minimumSize(), window.maximumSize());
  window.move(fitted.topLeft());
  window.resize(fitted.size());
}

QString LayoutFolder(bool workingoption)
{
  if (workingoption)
    return withseparator(QDir::currentPath());
  QString base = absolutepath("XDG_CONFIG_HOME");
  if (base.isEmpty()) {
    const QString home = absolutepath("HOME");
    if (home.isEmpty())
      return {};
    base = withseparator(home) + ".config";
  }
  return withseparator(base) + "Kestrava/";
}

void FirstStartGrWinState()
{
  // Without a layout file (a first start) or with one whose reading stops
  // early, all hidden would leave the planner no way to the charts where
  // the main window stays hidden behind the engine's control window; and
  // the secondary windows, made hidden while the engine's control window
  // is still to come, are shown only when they are to be reopened.
  GrWinState = std::string(17, '2');
  ReopenSecWins = true;
  SecWinsShown = true;
}

void readinifile(TForm1& form)
{
  // Until a window-state section says otherwise, the graph windows come up
  // shown.
  FirstStartGrWinState();
  const QString path = layoutpath(form);
  inireader file;
  if (path.isEmpty() || !openlayout(file, path))
    return;
  // Each section is sought from the start of the file; a value that is
  // not an integer ends the reading.
  if (!readinifiledata(file, "[MainWin]", form) || !readwebbrowser(file) || !readtxtlog(file) || !readdepth(file) ||
      !readgraph(file, "[GrWin]", SavedMainGrWin))
    return;
  for (int32_t n = 1; n <= secondarywindows; ++n)
    if (!readgraph(file, QString("[MoreGrWin%1]").arg(n).toLatin1().constData(),
                   SavedGrWins[static_cast<size_t>(n - 1)]))
      return;
  if (!readgrwinstate(file) || !readmonitor(file) || !readusrmenu(file) || !readwizard(file, form))
    return;
  readlastfiles(file);
}

namespace {

// Says in the text log that the layout file was not written.
void saywritefailed(const QString& path)
{
  WriteTxtLogStr(red, "The layout file \"" + path.toLatin1().toStdString() +
                          "\" cannot be written: the windows' layout is not saved.\n");
}

} // namespace

void writeinifile(TForm1& form)
{
  const QString path = layoutpath(form);
  if (path.isEmpty())
    return;
  if (!makefolders(form.workingfolder())) {
    saywritefailed(path);
    return;
  }
  iniwriter out;
  if (!WebBrowserPath.empty() && oneline(WebBrowserPath)) {
    out.header("[WebBrowser]");
    out.line(WebBrowserPath);
  }
  out.header("[MainWin]");
  writegeometry(out, geometryof(form));
  out.header("[TxtLogWin]");
  out.integer(TxtLogForm != nullptr && TxtLogForm->isVisible() ? 1 : 0);
  writegeometry(out, TxtLogForm != nullptr ? geometryof(*TxtLogForm) : SavedGeometry{});
  out.header("[UsrMenu]");
  out.integer(SavedUsrMenuTop);
  out.integer(SavedUsrMenuLeft);
  out.header("[GrDepth]");
  const int32_t depth = PixelDepth.load();
  out.integer(depth == 15 || depth == 16 || depth == 24 ? depth : 32);
  writegraph(out, "[GrWin]", MainGrWin, SavedMainGrWin);
  for (int32_t n = 1; n <= secondarywindows; ++n)
    if (const Tgraphwin* window = GraphWindow(n))
      writegraph(out, QString("[MoreGrWin%1]").arg(n), window, SavedGrWins[static_cast<size_t>(n - 1)]);
  // Graph windows never shown for a line leave the saved states as they
  // were read.
  out.header("[GrWinState]");
  if (GrShownOnce.load()) {
    out.line(grwinstates(form));
    out.integer(SecWinsShown ? 1 : 0);
  } else {
    out.line(GrWinState);
    out.integer(1);
  }
  out.header("[MonitorWin]");
  writegeometry(out, ProgressWindow != nullptr && ProgressWindow->isVisible() ? geometryof(*ProgressWindow)
                                                                              : SavedMonitorWin);
  out.header("[MainWinWizard]");
  WizardPanelShown = form.wizard().shown();
  ExplainPanelShown = form.wizard().unfolded();
  out.integer(WizardPanelShown ? 1 : 0);
  out.integer(ExplainPanelShown ? 1 : 0);
  if (!RecentFiles.empty()) {
    out.header("[LastFiles]");
    for (auto entry = RecentFiles.rbegin(); entry != RecentFiles.rend(); ++entry)
      out.line(*entry);
  }
  if (!out.commit(path))
    saywritefailed(path);
}

void ApplySavedGeometry(Tgraphwin& window)
{
  const int32_t n = window.number();
  if (n < 0 || n > secondarywindows)
    return;
  const SavedGeometry& saved = n == 0 ? SavedMainGrWin : SavedGrWins[static_cast<size_t>(n - 1)];
  if (!saved.saved())
    return;
  PlaceOnScreens(window, saved.left, saved.top, saved.width, saved.height);
  window.restorescroll(QPoint(saved.hscroll, saved.vscroll));
}

void ApplySavedMonitorGeometry()
{
  if (ProgressWindow != nullptr && SavedMonitorWin.saved())
    PlaceOnScreens(*ProgressWindow, SavedMonitorWin.left, SavedMonitorWin.top, SavedMonitorWin.width,
                   SavedMonitorWin.height);
}
