/*
 * Shows the progress of an engine task and passes the user's keys and stop requests on. `progress`
 * sets the bar, the panels and the task name, then refits the window, since panels come and go
 * between calls. Stop requests go to the main form, and other keys may go to the engine as chart
 * commands.
 */
#include "ui/dialogs/thtaskfm.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/graphs/graphevents.h"
#include "ui/graphs/keytable.h"
#include "ui/mainform.h"
#include "ui/uiglobals.h"

TThTaskForm* ThTaskForm = nullptr;

namespace {

// Keys below this code are no chart commands.
constexpr uint8_t firstcommandkey = 19;

} // namespace

TThTaskForm::TThTaskForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      task_(new QLabel("A task", this)),
      progresspanel_(new QWidget(this)),
      stoppanel_(new QWidget(this)),
      bar_(new QProgressBar(progresspanel_)),
      stop_(new QPushButton("Stop the task (ESC)", stoppanel_))
{
  setObjectName("ThTaskForm");
  setWindowTitle("Task running");
  task_->setObjectName("TaskLabel");
  task_->setAlignment(Qt::AlignCenter);
  auto* waiting = new QLabel("is in progress, please wait.", this);
  waiting->setObjectName("WaitLabel");
  waiting->setAlignment(Qt::AlignCenter);
  progresspanel_->setObjectName("ProgressPanel");
  bar_->setObjectName("ProgressBar1");
  auto* progresslayout = new QVBoxLayout(progresspanel_);
  progresslayout->addWidget(bar_);
  stoppanel_->setObjectName("StopPanel");
  stop_->setObjectName("StopBtn");
  // Without focus the button cannot take key presses, so they reach the window's own handler.
  stop_->setFocusPolicy(Qt::NoFocus);
  auto* stoplayout = new QHBoxLayout(stoppanel_);
  stoplayout->addStretch();
  stoplayout->addWidget(stop_);
  stoplayout->addStretch();
  progresspanel_->hide();
  stoppanel_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(task_);
  layout->addWidget(waiting);
  layout->addWidget(progresspanel_);
  layout->addWidget(stoppanel_);
  setMinimumWidth(300);
  connect(stop_, &QPushButton::clicked, this, &TThTaskForm::StopBtnClick);
  ThTaskForm = this;
}

TThTaskForm::~TThTaskForm()
{
  if (ThTaskForm == this)
    ThTaskForm = nullptr;
}

void TThTaskForm::progress(int32_t a, int32_t b, uint8_t stop, const QString& text)
{
  // With both at 0 the bar is hidden and keeps its old range. Otherwise a = 30 and b = 120 show a
  // quarter; b = 0 with another `a` gives the range 0 to 0, which Qt draws as a busy indicator.
  const bool bar = a != 0 || b != 0;
  if (bar) {
    bar_->setRange(0, b);
    bar_->setValue(a);
  }
  progresspanel_->setVisible(bar);
  stoppanel_->setVisible(stop != 0);
  task_->setText(text.isEmpty() ? QString("A task") : text);
  fitheight();
}

void TThTaskForm::fitheight()
{
  // Activating the layout first makes the size hint count the panels just shown or hidden.
  if (QLayout* box = layout())
    box->activate();
  adjustSize();
}

void TThTaskForm::showEvent(QShowEvent* event)
{
  setWindowTitle(QString(TForm1::producttitle) + "Task in Progress");
  fitheight();
  QWidget::showEvent(event);
}

void TThTaskForm::closeEvent(QCloseEvent* event)
{
  if (ShuttingDown.load())
    event->accept();
  else
    event->ignore();
}

void TThTaskForm::StopBtnClick()
{
  if (TForm1* form = Form1.load())
    form->StopButtClick();
}

void TThTaskForm::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    // Escape ends here with or without a run, so it is never offered as a chart command.
    if (GARunning.load())
      StopBtnClick();
    return;
  }
  const uint8_t key = keytable::virtualkey(event->key());
  // The test on the code comes first, so the engine is not asked about lower ones. A key it does
  // not take falls through to the default handling.
  if (key >= firstcommandkey && graphevents().cmdkeydn(key, keytable::shiftbits(event->modifiers()), 0, 0))
    return;
  QWidget::keyPressEvent(event);
}
