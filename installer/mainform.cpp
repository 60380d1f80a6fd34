/*
 * Drives the installer's four-page wizard: welcome, target folder, desktop icon and report. The
 * Next and Back buttons move between the first three pages; the third page's Next reads the
 * widgets into a request and runs the installation on a worker thread. That thread never touches a
 * widget: it leaves report pieces and at last the outcome in members guarded by a mutex, and posts
 * an event. The window's thread takes them out on that event, fills the memo and, once an outcome
 * is there, joins the thread and tells the user how it ended.
 */
#include "installer/mainform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "installer/jpegimage.h"
#include "installer/message.h"
#include "installer/xdgfolders.h"
#include "platform/prompts/prompts.h"

namespace {

// The notice that the installation's thread has handed something over.
const QEvent::Type progressevent = static_cast<QEvent::Type>(QEvent::User + 31);

QLabel* label(const QString& text, QWidget* parent, bool heading = false)
{
  auto* result = new QLabel(text, parent);
  result->setWordWrap(true);
  if (heading) {
    QFont font = result->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    result->setFont(font);
  }
  return result;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
  auto* result = new QPushButton(text, parent);
  result->setObjectName(name);
  return result;
}

// The stretch goes in before the buttons, so they sit at the right edge. The row has no parent
// until the page's addLayout takes it over.
QHBoxLayout* buttonrow(std::initializer_list<QPushButton*> buttons)
{
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* b : buttons)
    row->addWidget(b);
  return row;
}

// Gives the folder edit box its first text: a data folder of /data gives /data/Quellmark/Kestrava.
// Without a data folder the box starts empty.
QString defaulttarget()
{
  const auto data = datafolder();
  return data ? QString::fromStdString((*data / "Quellmark" / "Kestrava").string()) : QString();
}

} // namespace

// The order of the addTab calls fixes the page numbers used by moveto and by the loops over pages:
// 0 is the welcome page, 3 the report. A page inserted between them shifts all the later numbers.
TMForm::TMForm(QWidget* mainform) : mainform_(mainform)
{
  std::error_code error;
  // The overloads taking an error code yield an empty path on failure instead of throwing out of
  // the constructor.
  const std::filesystem::path current = std::filesystem::current_path(error);
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  startfolder_ = installationset(current, program);
  setObjectName("TMForm");
  setWindowTitle("Quellmark Kestrava Installer");
  MainCtrl = new QTabWidget(this);
  MainCtrl->setObjectName("MainCtrl");
  MainCtrl->addTab(makestep1(), "Welcome");
  MainCtrl->addTab(makestep2(), "Folder");
  MainCtrl->addTab(makestep3(), "Desktop Icon");
  MainCtrl->addTab(makestep4(), "Report");
  // Pages 1 to 3 start hidden; moveto reveals each when the user reaches it, so no page can be
  // picked from the tabs ahead of its turn.
  for (int page = 1; page < 4; ++page)
    MainCtrl->setTabVisible(page, false);
  VersionText = new QLabel("v 1.0.9", this);
  VersionText->setObjectName("VersionText");
  QuitButton = button("Quit", "QuitButton", this);
  QuitButton->setShortcut(Qt::Key_Escape);
  // Closes the main form rather than this window, since it is the main form's closing that ends
  // the program.
  connect(QuitButton, &QPushButton::clicked, this, [this] { mainform_->close(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MainCtrl);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(VersionText);
  bottom->addStretch();
  bottom->addWidget(QuitButton);
  layout->addLayout(bottom);
  resize(560, 420);
}

// Waits for a running installation to end. The thread calls handover on this object, and
// destroying a std::thread that is still joinable would terminate the process.
TMForm::~TMForm()
{
  if (worker_.joinable())
    worker_.join();
}

// The page is made without a parent; addTab in the constructor gives it to the tab widget, which
// then owns it. The other three pages work the same way.
QWidget* TMForm::makestep1()
{
  Step1 = new QWidget;
  Step1->setObjectName("Step1");
  Picture = new QLabel(Step1);
  Picture->setObjectName("Picture");
  Picture->setAlignment(Qt::AlignCenter);
  QFile picture(":/installer/welcome.jpg");
  if (picture.open(QIODevice::ReadOnly)) {
    // Reads up to one byte more than the limit, 8388609 bytes, so that decodejpeg refuses a larger
    // picture by its size instead of being handed one cut off at the limit. A null image leaves
    // the label empty.
    const QImage image = decodejpeg(picture.read(jpegmaxbytes + 1));
    if (!image.isNull())
      Picture->setPixmap(QPixmap::fromImage(image));
  }
  NextStep1 = button("Next", "NextStep1", Step1);
  connect(NextStep1, &QPushButton::clicked, this, [this] { moveto(1); });
  auto* layout = new QVBoxLayout(Step1);
  layout->addWidget(label("Welcome to Kestrava Installer", Step1, true));
  layout->addWidget(label("This wizard will help you installing Kestrava", Step1));
  layout->addWidget(Picture, 1);
  layout->addLayout(buttonrow({NextStep1}));
  return Step1;
}

QWidget* TMForm::makestep2()
{
  Step2 = new QWidget;
  Step2->setObjectName("Step2");
  QMPathEdit = new QLineEdit(defaulttarget(), Step2);
  QMPathEdit->setObjectName("QMPathEdit");
  QMPathEdit->setToolTip("Folder to contain the Virelmax program and data files");
  Step2Browse = button("...", "Step2Browse", Step2);
  Step2Browse->setToolTip("Browse");
  BackStep2 = button("Back", "BackStep2", Step2);
  NextStep2 = button("Next", "NextStep2", Step2);
  connect(Step2Browse, &QPushButton::clicked, this, &TMForm::browse);
  connect(BackStep2, &QPushButton::clicked, this, [this] { moveto(0); });
  connect(NextStep2, &QPushButton::clicked, this, [this] { moveto(2); });
  auto* layout = new QVBoxLayout(Step2);
  layout->addWidget(label("Select Kestrava Folder", Step2, true));
  layout->addWidget(label("Type the name of the folder where you want to install Kestrava", Step2));
  layout->addWidget(label("If the directory don't exist, it will be created", Step2));
  auto* path = new QHBoxLayout;
  path->addWidget(QMPathEdit, 1);
  path->addWidget(Step2Browse);
  layout->addLayout(path);
  layout->addWidget(label("OR", Step2));
  layout->addWidget(label("Use the browse button to select an existing folder", Step2));
  layout->addStretch();
  layout->addLayout(buttonrow({BackStep2, NextStep2}));
  return Step2;
}

QWidget* TMForm::makestep3()
{
  Step3 = new QWidget;
  Step3->setObjectName("Step3");
  DeskIconCheckBox = new QCheckBox("Check this box if you want an Kestrava icon on your Desktop", Step3);
  DeskIconCheckBox->setObjectName("DeskIconCheckBox");
  DeskIconCheckBox->setChecked(true);
  BackStep3 = button("Back", "BackStep3", Step3);
  NextStep3 = button("Next", "NextStep3", Step3);
  connect(BackStep3, &QPushButton::clicked, this, [this] { moveto(1); });
  // Unlike the other Next buttons this one doesn't call moveto itself: startinstallation shows the
  // report page once it has made sure that no run is under way.
  connect(NextStep3, &QPushButton::clicked, this, &TMForm::startinstallation);
  auto* layout = new QVBoxLayout(Step3);
  layout->addWidget(label("Desktop Icon", Step3, true));
  layout->addWidget(DeskIconCheckBox);
  layout->addStretch();
  layout->addLayout(buttonrow({BackStep3, NextStep3}));
  return Step3;
}

QWidget* TMForm::makestep4()
{
  Step4 = new QWidget;
  Step4->setObjectName("Step4");
  MemoLog = new QPlainTextEdit(Step4);
  MemoLog->setObjectName("MemoLog");
  MemoLog->setReadOnly(true);
  MemoLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Long lines (paths) wrap, anywhere when they must, so that what follows
  // them shows.
  MemoLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  MemoLog->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  MemoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* layout = new QVBoxLayout(Step4);
  layout->addWidget(MemoLog);
  return Step4;
}

// A page once shown stays visible, so the user can also go back to it through its tab.
void TMForm::moveto(int page)
{
  MainCtrl->setTabVisible(page, true);
  MainCtrl->setCurrentIndex(page);
}

void TMForm::browse()
{
  FileRequest request;
  request.mode = FileRequest::Mode::folder;
  request.title = "Select Kestrava's Programs folder";
  request.initial = QMPathEdit->text();
  // A cancelled or empty choice leaves the typed folder as it was.
  if (const auto chosen = prompts().file(request); chosen && !chosen->isEmpty())
    QMPathEdit->setText(chosen->front());
}

QString TMForm::report() const
{
  return MemoLog->toPlainText();
}

// Moves the cursor to the end first, because text is inserted at the cursor and the user may have
// clicked elsewhere in the memo.
void TMForm::addreport(const QString& piece)
{
  QString shown = piece;
  shown.remove('\r');
  MemoLog->moveCursor(QTextCursor::End);
  MemoLog->insertPlainText(shown);
  MemoLog->ensureCursorVisible();
}

void TMForm::startinstallation()
{
  // The thread stays joinable from its start until finished joins it, so a second call during a
  // run does nothing.
  if (worker_.joinable())
    return;
  moveto(3);
  // Tabs and buttons stay disabled until finished enables them again, which keeps the user on the
  // report page during the run.
  MainCtrl->tabBar()->setEnabled(false);
  for (QPushButton* b : {NextStep1, BackStep2, NextStep2, Step2Browse, BackStep3, NextStep3})
    b->setEnabled(false);
  MemoLog->clear();

  InstallRequest request;
  request.startfolder = startfolder_;
  request.target = QMPathEdit->text().toStdString();
  request.desktopicon = DeskIconCheckBox->isChecked();
  const DesktopFolder desktop = desktopfolder();
  request.desktop = desktop.folder;
  request.desktopunknown = desktop.unknown;
  request.programs = programsfolder();
  // The request is captured by value, as the local one is gone when this function returns while
  // the thread still runs. The widgets were read before this point, on the window's own thread.
  worker_ = std::thread([this, request] {
    Installation installation([this](const std::string& piece) { handover(piece, std::nullopt); });
    handover({}, installation.run(request));
  });
}

// Runs on the installation's thread. Pieces are appended, so "a" and "b" handed over before the
// window's thread gets to them arrive as "ab", and the second notice then finds nothing left. The
// data is stored before the notice is posted; postEvent may be called from any thread and takes
// ownership of the event.
void TMForm::handover(const std::string& piece, const std::optional<InstallOutcome>& outcome)
{
  std::lock_guard lock(handovermutex_);
  handedreport_ += piece;
  if (outcome)
    handedoutcome_ = outcome;
  QCoreApplication::postEvent(this, new QEvent(progressevent));
}

bool TMForm::event(QEvent* event)
{
  // A notice is made under the hand-over lock. Taking that lock before the
  // notice is read orders its making before the read also for the thread
  // sanitizer, which does not see the toolkit's own lock around its events.
  { std::lock_guard lock(handovermutex_); }
  if (event->type() != progressevent)
    return QWidget::event(event);
  takeprogress();
  return true;
}

// Swaps the handed-over data for empty values under the lock and works on it after releasing it,
// so the installation isn't held up while the memo is updated. Emptying the outcome also makes
// finished run once for each installation.
void TMForm::takeprogress()
{
  std::string piece;
  std::optional<InstallOutcome> outcome;
  {
    std::lock_guard lock(handovermutex_);
    piece.swap(handedreport_);
    outcome.swap(handedoutcome_);
  }
  if (!piece.empty())
    addreport(QString::fromStdString(piece));
  if (outcome)
    finished(*outcome);
}

void TMForm::finished(const InstallOutcome& outcome)
{
  // Returns quickly, because the outcome is the last thing the thread hands over. The join must
  // come before the buttons are enabled: it makes the thread unjoinable, which startinstallation
  // requires for a new run.
  worker_.join();
  // The memo ends showing the whole report, as the installation made it.
  QString report = QString::fromStdString(outcome.report);
  report.remove('\r');
  MemoLog->setPlainText(report);
  MemoLog->moveCursor(QTextCursor::End);
  // A failed run that has a title shows two boxes, the failing step's and then the general error
  // below. A successful one shows a single box: the shortcut warning if there is a title, else the
  // success message.
  if (!outcome.title.empty())
    showmessage(QString::fromStdString(outcome.title), QString::fromStdString(outcome.text));
  if (outcome.success) {
    // A shortcut that could not be made has said so instead.
    if (outcome.title.empty())
      showmessage("Sucess", "Kestrava install success.\r\n");
    // After a success just the report page is left; after a failure the earlier pages stay, so the
    // user can change the folder and try again.
    for (int page = 0; page < 3; ++page)
      MainCtrl->setTabVisible(page, false);
  } else {
    showmessage("Error", "Kestrava did not install properly. Check all the previous steps.");
  }
  MainCtrl->tabBar()->setEnabled(true);
  for (QPushButton* b : {NextStep1, BackStep2, NextStep2, Step2Browse, BackStep3, NextStep3})
    b->setEnabled(true);
}

// Closing the wizard by its window frame acts like the Quit button.
void TMForm::closeEvent(QCloseEvent* event)
{
  event->accept();
  mainform_->close();
}
