/*
 * Shows the engine's drawings in top-level windows: a Tgraphwin keeps a QImage that its surface
 * draws on, and a canvas inside a scroll area paints that image. Mouse, wheel and key events pass
 * to the window's grinput object, while buttons and popup entries call the main form or the
 * engine. A resize first adapts the bitmap, then reports the new client size to the engine, with a
 * timer sending the final size after live resizing. When the bitmap of the engine's current window
 * is replaced or converted, the graph environment has to be pushed again. A window made the
 * control window also carries the run buttons, whose bar is left out of the client size.
 */
#include "ui/graphs/grwin.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

#include "engine/api/tavumgga.h"
#include "platform/prompts/prompts.h"
#include "ui/filenames.h"
#include "ui/graphs/grinput.h"
#include "ui/graphs/grwins.h"
#include "ui/graphs/windowplaces.h"
#include "ui/hostcallbacks.h"
#include "ui/mainform.h"
#include "ui/picturesfolder.h"
#include "ui/runglobals.h"
#include "ui/startup.h"
#include "ui/uiglobals.h"

/// The client area of a graph window: paints the back bitmap at its top
/// left corner, with no background of its own.
class grcanvas : public QWidget {
public:
  // Made without a parent because the scroll area takes ownership of the canvas in setWidget.
  explicit grcanvas(Tgraphwin& window) : QWidget(nullptr), window_(window)
  {
    setObjectName("GrImage");
    // Qt then erases nothing before a paint. This holds as long as the canvas has exactly the size
    // of the bitmap, which the window's constructor and replacebitmap see to.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive with no button held too, since input_ follows the resting mouse for the
    // hints.
    setMouseTracking(true);
  }

protected:
  void mousePressEvent(QMouseEvent* event) override { window_.input().mousedown(event); }
  void mouseReleaseEvent(QMouseEvent* event) override { window_.input().mouseup(event); }
  void mouseMoveEvent(QMouseEvent* event) override { window_.input().mousemove(event->position().toPoint()); }
  void wheelEvent(QWheelEvent* event) override { window_.input().wheel(event); }

  // The bitmap goes on screen in bands: a painter hands a tall copy to a
  // thread pool of its own, where the window thread can do it alone.
  void paintEvent(QPaintEvent* event) override
  {
    QPainter painter(this);
    // An update region outside the bitmap gives an empty rectangle, and the loop below then does
    // not run.
    const QRect area = event->rect() & window_.bitmap_.rect();
    // An area of 40 rows starting at 0 is drawn as strips of 16, 16 and 8 rows. The std::min cuts
    // the last strip, so nothing below the area is touched.
    for (int top = area.top(); top <= area.bottom(); top += band) {
      const QRect strip(area.left(), top, area.width(), std::min(band, area.bottom() - top + 1));
      painter.drawImage(strip.topLeft(), window_.bitmap_, strip);
    }
  }

private:
  static constexpr int band = 16;
  Tgraphwin& window_;
};

namespace {

// Both the fixed height of the button bar and the height that buttonbarsize() takes off the
// window, so the two cannot drift apart.
constexpr int buttonbarheight = 34;
// Room of a title bar beside its caption: the icon and the buttons.
constexpr int titlebarroom = 120;

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

// A panel of a title and a text, hidden.
QFrame* notepanel(QWidget* parent, const char* name, const QString& heading, const QString& text)
{
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::Box);
  panel->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(panel);
  auto* head = new QLabel(heading, panel);
  QFont bold = head->font();
  bold.setBold(true);
  head->setFont(bold);
  auto* body = new QLabel(text, panel);
  body->setWordWrap(true);
  layout->addWidget(head);
  layout->addWidget(body);
  // The width is fixed here and the height is left open: centre() works it out from the wrapped
  // text just before the panel is shown.
  panel->setFixedWidth(300);
  panel->hide();
  return panel;
}

// A panel of a title, a text and an Ok button, hidden.
QFrame* messagepanel(QWidget* parent, const char* name, const QString& heading, const QString& text,
                     QPushButton*& ok, const char* okname)
{
  QFrame* panel = notepanel(parent, name, heading, text);
  ok = button(okname, "Ok", panel);
  // The cast relies on notepanel() always giving its panel a QVBoxLayout.
  static_cast<QVBoxLayout*>(panel->layout())->addWidget(ok, 0, Qt::AlignHCenter);
  return panel;
}

} // namespace

// The order matters: the bitmap comes first because the canvas takes its size, and the panels come
// before grinput, which watches the hint panel. As control_ is still false, the final 800 x 400 is
// the client size too and matches the bitmap.
Tgraphwin::Tgraphwin(int32_t number, QWidget* parent) : QWidget(parent, Qt::Window), number_(number)
{
  setObjectName(QString("GrWin%1").arg(number));
  setWindowTitle(initialcaption);
  bitmap_ = QImage(800, 400, pixelformat());
  bitmap_.fill(Qt::white);
  // The surface gets the address of the member, not of one particular image. Later code must
  // therefore assign a new image into bitmap_ and never move the window to another QImage object.
  surface_.setimage(&bitmap_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  createbuttonbar();
  layout->addWidget(GrButtHolder);
  canvas_ = new grcanvas(*this);
  canvas_->resize(bitmap_.size());
  scroller_ = new QScrollArea(this);
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller_->setWidget(canvas_);
  layout->addWidget(scroller_, 1);
  createpanels();
  createpopup();
  input_ = new grinput(*this);

  GrResizeTimer.setInterval(250);
  connect(&GrResizeTimer, &QTimer::timeout, this, &Tgraphwin::GrResizeTimerTimer);
  GrResizeTimer.start();
  resize(800, 400);
}

Tgraphwin::~Tgraphwin()
{
  // The engine must not draw on a bitmap that is gone.
  if (CurGrWin.load() == number_)
    pushgrenv(nullptr);
  // -1 stands for no control window, as 0 is a valid window number.
  if (ControlWinNo.load() == number_)
    ControlWinNo = -1;
  // Window 0 is kept in MainGrWin and the others one place below their number, so window 3 is in
  // GrWins[2]. Comparing with this leaves the entry alone when it holds another window under the
  // same number.
  if (GraphWindow(number_) == this) {
    if (number_ == 0)
      MainGrWin = nullptr;
    else
      GrWins[static_cast<size_t>(number_ - 1)] = nullptr;
  }
}

// Builds the bar in its idle state: hidden until makecontrolwindow() shows it, with Freeze and End
// disabled until a run starts. Stop and Continue begin hidden and take turns in runstart(),
// runend() and GrStopButtClick().
void Tgraphwin::createbuttonbar()
{
  // The bar is a fixed-height strip with a stretch on both sides of the inner panel, which keeps
  // the buttons centred at any window width.
  GrButtHolder = new QWidget(this);
  GrButtHolder->setObjectName("GrButtHolder");
  GrButtHolder->setFixedHeight(buttonbarheight);
  auto* outer = new QHBoxLayout(GrButtHolder);
  outer->setContentsMargins(4, 3, 4, 3);
  auto* panel = new QWidget(GrButtHolder);
  panel->setObjectName("GrButtPanel");
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  GrPauseButt = button("GrPauseButt", "Freeze", panel);
  GrStopButt = button("GrStopButt", "Stop", panel);
  GrRestartButt = button("GrRestartButt", "Continue", panel);
  GrEndButt = button("GrEndButt", "End", panel);
  GrAbortButt = button("GrAbortButt", "Abort", panel);
  for (QPushButton* b : {GrPauseButt, GrStopButt, GrRestartButt, GrEndButt, GrAbortButt})
    row->addWidget(b);
  GrStopButt->hide();
  GrRestartButt->hide();
  GrEndButt->setEnabled(false);
  GrPauseButt->setEnabled(false);
  outer->addStretch(1);
  outer->addWidget(panel);
  outer->addStretch(1);
  GrButtHolder->hide();
  connect(GrPauseButt, &QPushButton::clicked, this, &Tgraphwin::GrPauseButtClick);
  connect(GrStopButt, &QPushButton::clicked, this, &Tgraphwin::GrStopButtClick);
  connect(GrRestartButt, &QPushButton::clicked, this, &Tgraphwin::GrRestartButtClick);
  connect(GrEndButt, &QPushButton::clicked, this, &Tgraphwin::GrEndButtClick);
  connect(GrAbortButt, &QPushButton::clicked, this, &Tgraphwin::GrAbortButtClick);
}

void Tgraphwin::createpanels()
{
  GrWinLabel = new QLabel(this);
  GrWinLabel->setObjectName("GrWinLabel");
  GrWinLabel->hide();
  GrHintPanel = new QFrame(this);
  GrHintPanel->setObjectName("GrHintPanel");
  GrHintLabel = new QLabel(GrHintPanel);
  GrHintLabel->setObjectName("GrHintLabel");
  GrHintPanel->hide();

  NAPanel = new QFrame(this);
  NAPanel->setObjectName("NAPanel");
  NAPanel->setFrameShape(QFrame::Box);
  auto* na = new QVBoxLayout(NAPanel);
  na->addWidget(new QLabel("The content of this window is irrelevant in the current context", NAPanel));
  auto* blank = new QLabel(NAPanel);
  blank->setObjectName("NAblankLabel");
  na->addWidget(blank);
  NAPanel->adjustSize();
  NAPanel->hide();

  InitFailPanel = messagepanel(this, "InitFailPanel", "Failure",
                               "The algorithm failed to find a first solution to your problem and cannot proceed "
                               "with the optimization. This is probably due to too harsh constraints, impossible to "
                               "satisfy. Please relax the constraints and try again.",
                               InitFailOkBut, "InitFailOkBut");
  GAEndPanel = messagepanel(this, "GAEndPanel", "Optimization finished",
                            "Although the process continues in the background, the termination conditions have been "
                            "met and the optimization can now be safely terminated by clicking the End button",
                            GAEndOkButt, "GAEndOkButt");
  LoadedPanel = notepanel(this, "LoadedPanel", "Line loaded",
                          "The line is loaded. \"Continue\" starts the search for a balanced line.");
  NotEndedPanel = messagepanel(this, "NotEndedPanel", "Not ended", QString(), NotEndedOkButt, "NotEndedOkButt");
  // The panel has two labels at this point, the heading and then the body, in the order
  // notepanel() made them. Index 1 is the body, whose text shownotended() fills in. A label added
  // before it would shift the index.
  NotEndedText = NotEndedPanel->findChildren<QLabel*>().at(1);
  connect(InitFailOkBut, &QPushButton::clicked, this, &Tgraphwin::InitFailOkButClick);
  connect(GAEndOkButt, &QPushButton::clicked, this, &Tgraphwin::GAEndOkButtClick);
  connect(NotEndedOkButt, &QPushButton::clicked, this, &Tgraphwin::NotEndedOkButtClick);
}

void Tgraphwin::createpopup()
{
  popup_ = new QMenu(this);
  popup_->setObjectName("GrPopupMenu");
  // Appends an entry and returns it, so the order of the calls below is the order in the menu.
  auto item = [this](const char* name, const QString& text) {
    QAction* action = popup_->addAction(text);
    action->setObjectName(name);
    return action;
  };
  item("HelpOnWindow", "Help on this window")->setVisible(false);
  popup_->addSeparator();
  // Twenty-one hidden entries, GrOpt0 to GrOpt20, hold their place in the menu. The temporary from
  // toLatin1() lives until the end of the statement, long enough for the name to be copied into
  // the object.
  for (int k = 0; k <= 20; ++k)
    item(QString("GrOpt%1").arg(k).toLatin1().constData(), QString())->setVisible(false);
  // The connections below pick these by index, so the order in the list must match them: next,
  // previous, best, end.
  viewitems_ = {item("GrViewNext", "Next (Space)"), item("GrViewPrevious", "Previous (Backspace)"),
                item("GrViewBest", "Best so far (B)"), item("GrViewEnd", "End (Escape)")};
  for (QAction* view : viewitems_)
    view->setVisible(false);
  connect(viewitems_[0], &QAction::triggered, this, &Tgraphwin::populationnext);
  connect(viewitems_[1], &QAction::triggered, this, &Tgraphwin::populationprevious);
  connect(viewitems_[2], &QAction::triggered, this, &Tgraphwin::populationbest);
  // The lambda drops the checked flag that triggered carries. Connected directly, the flag would
  // arrive as the end code in place of the default argument.
  connect(viewitems_[3], &QAction::triggered, this, [this] { populationend(); });
  connect(item("GrResizeWindow", "Resize window"), &QAction::triggered, this, &Tgraphwin::resizewindow);
  savesolution_ = item("GrSaveSolution", "Save Solution");
  savesolution_->setVisible(false);
  connect(savesolution_, &QAction::triggered, this, &Tgraphwin::savedisplayedsolution);
  connect(item("GrCopyImage", "Copy image to Clipboard"), &QAction::triggered, this,
          &Tgraphwin::copyimagetoclipboard);
  connect(item("GrSaveImageArea", "Save Image Area"), &QAction::triggered, this, &Tgraphwin::saveimagearea);
  item("GrUserFunction", "Call User function")->setVisible(false);
}

// The format follows the global pixel depth at the time of the call, and depths other than 15, 16
// and 24 get 32 bits. After the depth changes, reformatbitmap() has to bring an existing bitmap in
// line.
QImage::Format Tgraphwin::pixelformat() const
{
  switch (PixelDepth.load()) {
  case 15: return QImage::Format_RGB555;
  case 16: return QImage::Format_RGB16;
  case 24: return QImage::Format_RGB888;
  default: return QImage::Format_RGB32;
  }
}

QWidget* Tgraphwin::canvas() const { return canvas_; }

// Tries the full caption, then the window's own part alone, then the own part cut word by word.
// "Load graph of line" becomes "Load graph of...", then "Load graph...", then "Load...", and the
// first that fits wins. When none fits, the own part is returned uncut.
QString Tgraphwin::fittedcaption(const QString& lead, const QString& separator, const QString& own) const
{
  if (own.isEmpty())
    return lead;
  // The title bar's font is the window manager's: the application's font
  // in bold stands for it.
  QFont font = QApplication::font();
  font.setBold(true);
  const QFontMetrics metrics(font);
  // A window 400 pixels wide leaves 280 for the text.
  const int room = width() - titlebarroom;
  const auto fits = [&](const QString& caption) { return metrics.horizontalAdvance(caption) <= room; };
  if (const QString whole = lead + separator + own; fits(whole))
    return whole;
  if (fits(own))
    return own;
  QString kept = own;
  // Stopping at blank > 0 ends the loop when no blank is left (-1) and also keeps a leading blank
  // from reducing the caption to bare dots.
  for (qsizetype blank = kept.lastIndexOf(' '); blank > 0; blank = kept.lastIndexOf(' ')) {
    kept.truncate(blank);
    if (fits(kept + "..."))
      return kept + "...";
  }
  return own;
}

// The width is 0, so adding this to a client size or taking it off a window size changes just the
// height: a client of 800 x 400 needs a control window of 800 x 434.
QSize Tgraphwin::buttonbarsize() const { return control_ ? QSize(0, buttonbarheight) : QSize(0, 0); }

QSize Tgraphwin::clientsize() const { return size() - buttonbarsize(); }

// Zero or negative sizes are refused silently, while a bitmap that cannot be made is reported to
// the user. The bitmap is replaced before the window is resized, so resizeEvent() finds one that
// already fits the requested size and has no reason to pad it.
bool Tgraphwin::sizebackbitmap(int width, int height)
{
  if (width <= 0 || height <= 0)
    return false;
  if (!replacebitmap(width, height)) {
    ShowBox(BoxKind::error, "Can't resize \"" + windowTitle() + "\" window", ButtonOk);
    return false;
  }
  resize(QSize(width, height) + buttonbarsize());
  return true;
}

void Tgraphwin::reformatbitmap()
{
  if (bitmap_.format() == pixelformat())
    return;
  // The surface keeps pointing at the bitmap, whose contents change here.
  bitmap_ = bitmap_.convertToFormat(pixelformat());
  // The converted pixels lie in other memory, so the environment is pushed again if the engine is
  // drawing on this window.
  if (CurGrWin.load() == number_)
    PushCurrentGrEnv();
  canvas_->update();
}

// Keeps the old drawing at the top left corner, fills new room with white and cuts off what no
// longer fits. On failure the old bitmap, the canvas and the engine's environment stay as they
// were.
bool Tgraphwin::replacebitmap(int width, int height)
{
  QImage grown(width, height, pixelformat());
  if (grown.isNull())
    return false;
  grown.fill(Qt::white);
  {
    // The inner block ends the painter before the image is moved; a painter must not be active on
    // an image that goes away.
    QPainter painter(&grown);
    painter.drawImage(0, 0, bitmap_);
  }
  // The surface keeps pointing at the bitmap, whose contents change here.
  bitmap_ = std::move(grown);
  canvas_->resize(bitmap_.size());
  if (CurGrWin.load() == number_)
    PushCurrentGrEnv();
  return true;
}

// Bits 1, 4 and 8 of the flags are read here: 12, for example, sets fixed_ and liveresize_ but not
// notapplicable_. A minwidth of -1 leaves the size limits and the maximise box alone; the help
// text, the flags and the scroll bars are still set.
void Tgraphwin::setproperties(int minwidth, int minheight, const QString& help, int32_t flags, bool scroll,
                              int maxwidth, int maxheight)
{
  notapplicable_ = (flags & 1) != 0;
  fixed_ = (flags & 4) != 0;
  liveresize_ = (flags & 8) != 0;
  help_ = help;
  if (notapplicable_) {
    hide();
    centre(NAPanel, 0);
    NAPanel->show();
    if (menuentry != nullptr)
      menuentry->setEnabled(false);
  }
  if (fixed_ && menuentry != nullptr) {
    menuentry->setShortcut(QKeySequence("Ctrl+F"));
    menuentry->setEnabled(false);
  }
  if (minwidth != -1) {
    NAPanel->hide();
    const QSize bar = buttonbarsize();
    setMinimumSize(QSize(std::max(minwidth, 0), std::max(minheight, 0)) + bar);
    // The maximum counts just for this test: a maximum that differs from the minimum sets no upper
    // limit.
    const bool fixedsize = minwidth == maxwidth && minheight == maxheight;
    // setFixedSize() also sets the maximum, so the other branch must lift it again, or a window
    // that was once fixed could not grow.
    if (fixedsize)
      setFixedSize(QSize(std::max(minwidth, 0), std::max(minheight, 0)) + bar);
    else
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A window of one size offers no maximise box; the control window
    // keeps the frame it was made with.
    if (!control_ && windowFlags().testFlag(Qt::WindowMaximizeButtonHint) == fixedsize) {
      // Changing a window flag hides the window in Qt, hence the state noted before and the show()
      // after. The condition above lets this happen just when the maximise box disagrees with
      // fixedsize, which avoids needless flicker.
      const bool shown = isVisible();
      setWindowFlag(Qt::WindowMaximizeButtonHint, !fixedsize);
      if (shown)
        show();
    }
  }
  const Qt::ScrollBarPolicy policy = scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  scroller_->setHorizontalScrollBarPolicy(policy);
  scroller_->setVerticalScrollBarPolicy(policy);
}

QPoint Tgraphwin::scrollposition() const
{
  return QPoint(scroller_->horizontalScrollBar()->value(), scroller_->verticalScrollBar()->value());
}

bool Tgraphwin::showsscrollbars() const
{
  // Asking one bar is enough, as the constructor and setproperties() give both bars the same
  // policy.
  return scroller_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

// Only stores the position. The scroll bars have no valid range before the window is laid out, so
// showEvent() applies it after the next show.
void Tgraphwin::restorescroll(QPoint position)
{
  savedscroll_ = position;
  scrollpending_ = true;
}

void Tgraphwin::makecontrolwindow()
{
  // Has to come before the sizes below, because buttonbarsize() returns an empty size until
  // control_ is set.
  control_ = true;
  GrButtHolder->show();
  // The main window stays hidden on this road: its Window menu's entries
  // that show the other windows come to this window's popup.
  if (const TForm1* form = Form1.load()) {
    popup_->addSeparator();
    popup_->addActions(form->windowshowentries());
    // The entries are brought up to date at each opening. Form1 is read again then, since the form
    // may be gone by that time.
    connect(popup_, &QMenu::aboutToShow, this, [] {
      if (const TForm1* shown = Form1.load())
        shown->checkwindowentries();
    });
  }
  const QSize client = bitmap_.size();
  // Setting the flags hides a visible window, so the showbyprogram() at the end is needed in
  // either case.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(client + buttonbarsize());
  PlaceUnsettledWindows();
  showbyprogram();
}

// In screen coordinates and without the window frame; an empty rectangle for a window that has no
// bar.
QRect Tgraphwin::buttonbararea() const
{
  return control_ ? QRect(geometry().topLeft(), QSize(width(), buttonbarheight)) : QRect();
}

void Tgraphwin::showbyprogram()
{
  // While the flag is raised, savestate() leaves GrWinState untouched and showEvent() does not
  // mark the other windows as hidden. A show by the program thus does not overwrite the recorded
  // window states.
  FlagRaised changing(GrWinsChanging);
  show();
}

// When initialising is false, End is left as it is and enableend() has to be called later.
void Tgraphwin::runstart(bool initialising)
{
  LoadedPanel->hide();
  GrPauseButt->setEnabled(true);
  // The search can be stopped, for the charts to take clicks, and
  // continued afterwards.
  GrRestartButt->hide();
  GrStopButt->show();
  GrStopButt->setEnabled(true);
  if (initialising)
    enableend();
  activateWindow();
}

void Tgraphwin::enableend()
{
  GrEndButt->setEnabled(true);
  GrEndButt->setDefault(true);
  GrEndButt->setFocus();
}

void Tgraphwin::runend()
{
  GrPauseButt->setEnabled(false);
  // A stopped search, or a line loaded without starting one, goes on with
  // "Continue".
  GrStopButt->hide();
  const TForm1* form = Form1.load();
  // Continue appears only if the main form would accept a new start; continuerun() makes the same
  // test again.
  GrRestartButt->setVisible(form != nullptr && form->goenabled());
  if (!ShuttingDown.load())
    activateWindow();
}

// Centres the panel in the window below the first top rows. A panel of 300 x 100 in a window of
// 800 x 434 with top 34 goes to x = 250 and y = 34 + 150 = 184. A panel larger than the area
// starts at its left or upper edge instead of a negative position.
void Tgraphwin::centre(QWidget* panel, int top)
{
  // The wrapped text decides the height at the panel's width, with the
  // fonts of the screen it shows on (known once the panel is polished).
  panel->ensurePolished();
  // The panel's frame counts with the layout's height.
  panel->setFixedHeight(panel->heightForWidth(panel->width()));
  const QSize area = size() - QSize(0, top);
  panel->move(std::max((area.width() - panel->width()) / 2, 0), top + std::max((area.height() - panel->height()) / 2, 0));
  // Siblings made later lie on top in Qt, so the panel is raised above the canvas and the other
  // panels.
  panel->raise();
}

void Tgraphwin::showloadedpanel()
{
  centre(LoadedPanel, buttonbarsize().height());
  LoadedPanel->show();
}

void Tgraphwin::showendpanel()
{
  centre(GAEndPanel, buttonbarsize().height());
  GAEndPanel->show();
}

void Tgraphwin::shownotended(const QString& why)
{
  NotEndedText->setText(why);
  centre(NotEndedPanel, buttonbarsize().height());
  NotEndedPanel->show();
  NotEndedOkButt->setFocus();
}

// No run button stays usable, which leaves the panel's Ok as the way on. Ok does the same as Abort
// and asks the main form to close.
void Tgraphwin::showfailurepanel()
{
  for (QPushButton* b : {GrPauseButt, GrRestartButt, GrEndButt, GrAbortButt, GrStopButt})
    b->setEnabled(false);
  centre(InitFailPanel, 0);
  InitFailPanel->show();
  InitFailOkBut->setFocus();
}

void Tgraphwin::repaintnow()
{
  // Nothing drawn since the last repaint: the screen shows the bitmap
  // already (the engine asks again after drawings it repainted itself).
  if (inrepaint_ || !surface_.takedrawn())
    return;
  inrepaint_ = true;
  // repaint() paints before it returns, whereas update() would wait for the event loop, which may
  // not run while the engine is busy.
  canvas_->repaint();
  inrepaint_ = false;
}

void Tgraphwin::textatangle(int angle, int x, int y, const QString& text)
{
  surface_.textatangle(angle, x, y, text);
}

void Tgraphwin::GrPauseButtClick()
{
  TForm1* form = Form1.load();
  if (form == nullptr)
    return;
  // The form does the switching, and GAOnHold read afterwards tells which way it went. The buttons
  // follow that value rather than a state of their own.
  form->HoldButtClick();
  if (GAOnHold.load()) {
    GrPauseButt->setText("Unfreeze");
    // End is off while the run is frozen. Its former state is kept because it may not have been
    // enabled yet, and unfreezing must not enable it early.
    endwasenabled_ = GrEndButt->isEnabled();
    GrStopButt->setEnabled(false);
    GrEndButt->setEnabled(false);
    GrPauseButt->setFocus();
  } else {
    GrPauseButt->setText("Freeze");
    GrStopButt->setEnabled(true);
    GrEndButt->setEnabled(endwasenabled_);
    if (endwasenabled_)
      GrEndButt->setFocus();
  }
}

// Stops the run, waits for its thread, then closes the main form. If the planner says no or the
// form refuses to close, the stopped run is continued and End is enabled again.
void Tgraphwin::GrEndButtClick()
{
  TForm1* form = Form1.load();
  if (form == nullptr)
    return;
  NotEndedPanel->hide();
  bool stopped = false;
  if (form->stopenabled()) {
    form->StopButtClick();
    GrEndButt->setEnabled(false);
    stopped = true;
    // The wait comes before linebalanced(), so the answer is not taken while the run thread may
    // still change it.
    form->waitrunthread();
  }
  // Stopped before a first line exists, the run has nothing to hand back:
  // the planner decides whether it ends so. Agreed, the close asks the
  // engine nothing more (its population may be complete a moment before
  // its first line is out).
  bool ended = false;
  const bool balanced = linebalanced();
  if (balanced || ShowBox(BoxKind::confirmation, "No line has been balanced yet.\rEnd without a result?",
                          ButtonYes | ButtonNo) == ButtonYes) {
    // The former value is kept so that a refused close can put it back; otherwise a later close
    // would skip its questions. With a balanced line the flag is left at its former value.
    const bool unasked = CloseWithoutAsking.load();
    CloseWithoutAsking = unasked || !balanced;
    // Lets closeEvent() accept the close of the control window, which it otherwise ignores.
    closing = true;
    ended = form->close();
    if (!ended)
      CloseWithoutAsking = unasked;
  }
  if (ended)
    return;
  // The run goes on as if End had not been pressed, and End can be pressed
  // again.
  closing = false;
  if (stopped)
    continuerun();
  // continuerun() enables End by itself when it starts an initialised run. This covers the other
  // cases, except a frozen run, where End has to stay off, and a shutdown.
  if (!GrEndButt->isEnabled() && !GAOnHold.load() && !ShuttingDown.load())
    enableend();
}

bool Tgraphwin::linebalanced()
{
  // The generation count is -1 from the load of a line until its
  // population is built.
  int32_t generation = -1, age = 0;
  // Both conditions are needed: the call must succeed and the count must be 0 or more. Generation
  // 0, a population just built, already counts as balanced.
  return getgenandage(&generation, &age) != 0 && generation >= 0;
}

// Shared by the Continue button and by an End that was not carried through. Does nothing when the
// main form does not allow a start.
void Tgraphwin::continuerun()
{
  TForm1* form = Form1.load();
  if (form == nullptr || !form->goenabled())
    return;
  // "Continue" shows once the run has ended, while its thread still
  // finishes its last steps; the next run starts once that thread is gone.
  if (form->runthreadbusy())
    form->waitrunthread();
  // The first search of a line loads it into the population before the
  // building begins, and a new line starts without a stop request: End
  // comes on with the building (a stop asked earlier would be dropped).
  runstart(OptimisedOnce.load());
  form->GoButtClick();
}

void Tgraphwin::GrRestartButtClick() { continuerun(); }

// Continue takes the place of Stop at once, before the run has really ended. A quick click on it
// is harmless to the order of runs because continuerun() waits for the thread.
void Tgraphwin::GrStopButtClick()
{
  TForm1* form = Form1.load();
  if (form == nullptr || !GARunning.load())
    return;
  GrStopButt->hide();
  GrRestartButt->show();
  form->StopButtClick();
}

// Unlike End, this neither stops the run first nor sets closing or CloseWithoutAsking; the main
// form's own close handling decides.
void Tgraphwin::GrAbortButtClick()
{
  NotEndedPanel->hide();
  if (TForm1* form = Form1.load())
    form->close();
}

void Tgraphwin::InitFailOkButClick() { GrAbortButtClick(); }

void Tgraphwin::GAEndOkButtClick()
{
  GAEndPanel->hide();
  GrEndButt->setFocus();
}

void Tgraphwin::NotEndedOkButtClick()
{
  NotEndedPanel->hide();
  if (GrEndButt->isEnabled())
    GrEndButt->setFocus();
}

// Index 0 is the best solution so far, and 1 to viewtotal_ are the members of the population.
// viewtotal_ must be set beforehand, as the caption shows it.
void Tgraphwin::showmember(int index)
{
  viewindex_ = index;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  bitmap_.fill(Qt::white);
  // The fill goes straight to the bitmap, past the surface. Marking the surface as touched makes
  // the later repaintnow() paint even if the engine draws nothing.
  surface_.touch();
  const QString caption = index == 0 ? QString("Population view: Best solution so far. ESC to quit")
                                     : QString("Population view: %1 of %2. ESC to quit").arg(index).arg(viewtotal_);
  setWindowTitle(caption + " loading ...");
  graphdisplayindi(index);
  setWindowTitle(caption);
  repaintnow();
  QGuiApplication::restoreOverrideCursor();
  PushCurrentGrEnv();
}

// Returns only when the view has ended: a local event loop keeps menus, keys and painting alive
// meanwhile. A total of 0 or less, or a view already open, is ignored.
void Tgraphwin::populationview(int total)
{
  if (total <= 0 || inpopulationview())
    return;
  for (QAction* view : viewitems_)
    view->setVisible(true);
  const QString caption = windowTitle();
  // The engine changes pen and brush while drawing members, so they are saved here and put back
  // after the loop.
  const QColor pen = surface_.pencolour();
  const QBrush brush = surface_.brushstyle();
  const int32_t code = surface_.brushcode();
  raise();
  // Total and end code are set before the first member is shown: showmember() needs the total, and
  // an end code left from the last view would finish this one at once.
  viewtotal_ = total;
  viewend_ = 0;
  showmember(1);
  TForm1* form = Form1.load();
  if (form != nullptr)
    form->DisableCommands();
  QEventLoop wait;
  QTimer poll;
  // populationend() just stores a code, and this poll notices it, so the view ends up to about 100
  // ms after the request.
  connect(&poll, &QTimer::timeout, &wait, [this, &wait] {
    if (viewend_ != 0)
      wait.quit();
  });
  poll.start(100);
  wait.exec();
  if (form != nullptr)
    form->EnableCommands();
  surface_.restore(pen, brush, code);
  for (QAction* view : viewitems_)
    view->setVisible(false);
  // Copied before the view's fields are cleared, since the code decides what follows. Code 3
  // closes the main form and leaves the caption alone; the other codes restore the caption.
  const int end = viewend_;
  viewtotal_ = 0;
  viewindex_ = 0;
  if (end == 3 && form != nullptr) {
    form->close();
    return;
  }
  setWindowTitle(caption);
}

void Tgraphwin::setsavesolutionshown(bool shown) { savesolution_->setVisible(shown); }

void Tgraphwin::savedisplayedsolution()
{
  TForm1* form = Form1.load();
  if (form == nullptr || !inpopulationview())
    return;
  FileRequest request;
  request.mode = FileRequest::Mode::save;
  request.title = "Save Currently Displayed Solution";
  request.filter = qtfilefilter(getsavefilefilter());
  const std::optional<QStringList> chosen = prompts().file(request);
  if (!chosen || chosen->isEmpty())
    return;
  // The file name and the index must both be in place before startrun(), which is given just the
  // run code. Index 0 means the best solution.
  RunFileName = EnginePath(chosen->front()).toStdString();
  DisplayedSolution = viewindex_;
  form->startrun(rcSaveDisplayedSolution);
}

void Tgraphwin::populationnext()
{
  if (inpopulationview())
    showmember(viewindex_ >= viewtotal_ ? 1 : viewindex_ + 1);
}

void Tgraphwin::populationprevious()
{
  if (inpopulationview())
    showmember(viewindex_ <= 1 ? viewtotal_ : viewindex_ - 1);
}

void Tgraphwin::populationbest()
{
  if (inpopulationview())
    showmember(0);
}

void Tgraphwin::populationend(int code) { viewend_ = code; }

// Fits the window to its bitmap but keeps it 40 pixels narrower and 60 lower than the free screen
// area. With 1024 x 768 free, a bitmap of 1200 x 500 gives a window of 984 x 500 when there is no
// button bar.
void Tgraphwin::resizewindow()
{
  // While this is set, resizeEvent() neither changes the bitmap nor reports a size. The engine is
  // told once, below, and recorded_ keeps a later event of the same size from reporting it again.
  inresizewindow_ = true;
  QSize wanted = bitmap_.size() + buttonbarsize();
  if (const QScreen* screen = this->screen()) {
    const QSize room = screen->availableGeometry().size() - QSize(40, 60);
    wanted = wanted.boundedTo(room);
  }
  resize(wanted);
  inresizewindow_ = false;
  const QSize client = clientsize();
  recorded_ = client;
  grsetwinsize(client.width(), client.height(), number_, 0);
}

void Tgraphwin::copyimagetoclipboard()
{
  const QSize visible = scroller_->viewport()->size();
  const bool scrolling = scroller_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  // The question is asked only when scroll bars are in use and part of the bitmap lies outside the
  // view; otherwise the whole bitmap is copied.
  const bool larger = bitmap_.width() > visible.width() || bitmap_.height() > visible.height();
  QImage copy = bitmap_;
  if (scrolling && larger &&
      ShowBox(BoxKind::confirmation, "Copy the visible area only?", ButtonYes | ButtonNo) == ButtonYes)
    copy = bitmap_.copy(scroller_->horizontalScrollBar()->value(), scroller_->verticalScrollBar()->value(),
                        visible.width(), visible.height());
  QGuiApplication::clipboard()->setImage(copy);
}

void Tgraphwin::saveimagearea()
{
  FileRequest request;
  request.mode = FileRequest::Mode::save;
  request.filter = "PNG images (*.png)";
  request.defaultextension = "png";
  request.initial = PicturesFolder();
  const auto chosen = prompts().file(request);
  if (!chosen || chosen->isEmpty())
    return;
  // The format is given explicitly, so the file is a PNG whatever extension was typed. The whole
  // bitmap is saved, including what is scrolled out of view.
  if (!bitmap_.save(chosen->front(), "PNG"))
    ShowBox(BoxKind::error, "The image could not be saved to \"" + chosen->front() + "\".", ButtonOk);
}

void Tgraphwin::keyPressEvent(QKeyEvent* event)
{
  if (!input_->key(event))
    QWidget::keyPressEvent(event);
}

// Adapts the bitmap first, so that the engine has room to draw when it hears of the new size. The
// report then goes to the window object of a dialog or to the graph window calls, and is left out
// when the size equals recorded_.
void Tgraphwin::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  if (inresizewindow_ || isMinimized())
    return;
  const QSize client = clientsize();
  if (client.height() <= 0) {
    // The same value that savestate() gets for a minimised window; GrWinState is not changed here.
    statebyte = 1;
    return;
  }
  // The bitmap grows ahead of the window and shrinks only well behind it.
  int width = bitmap_.width(), height = bitmap_.height();
  // With a bitmap 800 wide, a client of 850 makes it 950, one of 750 leaves it at 800, and one of
  // 650 cuts it to 690. The slack avoids a new bitmap for each small step of a drag.
  if (width < client.width())
    width = client.width() + 100;
  else if (width > client.width() + 100)
    width = client.width() + 40;
  if (height < client.height())
    height = client.height() + 100;
  else if (height > client.height() + 100)
    height = client.height() + 40;
  if (width != bitmap_.width() || height != bitmap_.height())
    replacebitmap(width, height);
  if (dialog.active) {
    // The object hears of the user's resizing once it was shown, live,
    // with the final size from the resize timer.
    if (dialog.formed && client != recorded_) {
      recorded_ = client;
      dynwinResize(dialog.object, client.width(), client.height(), 1);
      resizepending_ = true;
      // Each further resize sets this again, which keeps putting off the final report from the
      // timer.
      skiptick_ = true;
    }
    return;
  }
  // A size met before startup is complete is not recorded, so it still counts as new in a later
  // event.
  if (!StartupComplete.load() || client == recorded_)
    return;
  if (notapplicable_) {
    centre(NAPanel, 0);
    return;
  }
  recorded_ = client;
  if (liveresize_) {
    // The last argument is 1 during live resizing and 0 for a final size; the timer sends the 0
    // that belongs to this call.
    grsetwinsize(client.width(), client.height(), number_, 1);
    resizepending_ = true;
    skiptick_ = true;
  } else {
    grsetwinsize(client.width(), client.height(), number_, 0);
  }
}

void Tgraphwin::GrResizeTimerTimer()
{
  if (QuitRequested.load() || ShuttingDown.load() || isMinimized() || !resizepending_ || inresizewindow_)
    return;
  // The first tick after a resize only clears the mark and the next one reports. With ticks 250 ms
  // apart, the final size goes out 250 to 500 ms after the last change.
  if (std::exchange(skiptick_, false))
    return;
  resizepending_ = false;
  const QSize client = clientsize();
  if (dialog.active)
    dynwinResize(dialog.object, client.width(), client.height(), 0);
  else
    grsetwinsize(client.width(), client.height(), number_, 0);
}

// The states are 0 hidden, 1 minimised and 2 shown. statebyte is updated in any case, but the
// shared string GrWinState only when the program is not changing windows itself.
void Tgraphwin::savestate(uint8_t state)
{
  statebyte = state;
  if (GrWinsChanging)
    return;
  const size_t at = static_cast<size_t>(number_);
  // The string is indexed by the window number itself, not one below it as in GrWins. State 2 of
  // window 3 becomes the character '2' at index 3, and places added on the way are filled with
  // '0'.
  if (GrWinState.size() <= at)
    GrWinState.resize(at + 1, '0');
  GrWinState[at] = static_cast<char>('0' + state);
}

void Tgraphwin::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  hiddenbyprogram = false;
  // The scroll ranges are known once the shown window is laid out.
  if (std::exchange(scrollpending_, false))
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Queued with this window as context, the call runs after the layout is done and is
          // dropped if the window is destroyed first.
          scroller_->horizontalScrollBar()->setValue(savedscroll_.x());
          scroller_->verticalScrollBar()->setValue(savedscroll_.y());
        },
        Qt::QueuedConnection);
  savestate(isMinimized() ? 1 : 2);
  if (menuentry != nullptr)
    menuentry->setChecked(true);
  // The only secondary window shown: the others count as hidden.
  if (number_ == 0 || GrWinsChanging)
    return;
  // A single other visible window is enough to leave the recorded states alone.
  for (Tgraphwin* other : GrWins)
    if (other != nullptr && other != this && other->isVisible())
      return;
  for (Tgraphwin* other : GrWins)
    if (other != nullptr && other != this)
      other->savestate(0);
}

void Tgraphwin::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  // A window hidden while minimised keeps its recorded state 1 and its menu tick.
  if (isMinimized())
    return;
  savestate(0);
  if (menuentry != nullptr)
    menuentry->setChecked(false);
}

void Tgraphwin::closeEvent(QCloseEvent* event)
{
  // A dialog window closes by ending its modal show, when its object lets it.
  if (dialog.active) {
    event->ignore();
    // The close event is ignored first, so the window stays until the dialog's own ending decides
    // about it.
    UserClosesDialog(*this, mrCancel);
    return;
  }
  // The user cannot close the control window; the program can.
  if (control_ && !closing && !ShuttingDown.load()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

// Goes through GrWins, whose places may be null; window 0, kept in MainGrWin, is not covered.
void HideGraphLabels()
{
  for (Tgraphwin* window : GrWins)
    if (window != nullptr) {
      window->GrHintPanel->hide();
      window->GrWinLabel->hide();
    }
}
