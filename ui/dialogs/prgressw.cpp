/*
 * Wraps the work-text pane in a window and hands that pane to the writer for as long as the window
 * lives. Show and hide events switch the engine's monitor output on and off, and hiding also
 * stores the window's geometry.
 */
#include "ui/dialogs/prgressw.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/dialogs/dialogengine.h"
#include "ui/layoutini.h"
#include "ui/mainform.h"
#include "ui/uiglobals.h"
#include "ui/worktext.h"

TProgressWindow* ProgressWindow = nullptr;

TProgressWindow::TProgressWindow(QWidget* parent) : QWidget(parent, Qt::Window), pane_(new QPlainTextEdit(this))
{
  setObjectName("ProgressWindow");
  setWindowTitle("Progress Monitor");
  pane_->setObjectName("Memo1");
  pane_->setReadOnly(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pane_);
  resize(400, 200);
  SetWorkTextPane(pane_);
  ProgressWindow = this;
}

TProgressWindow::~TProgressWindow()
{
  // Qt deletes the child pane after this body, so the writer lets go of it first.
  SetWorkTextPane(nullptr);
  if (ProgressWindow == this)
    ProgressWindow = nullptr;
}

void TProgressWindow::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  dialogengine().setmonitoravailable(1);
}

void TProgressWindow::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  SavedMonitorWin = geometryof(*this);
  dialogengine().setmonitoravailable(0);
}

void TProgressWindow::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    // Escape is consumed even when no run is in progress.
    if (TForm1* form = Form1.load(); form != nullptr && GARunning.load())
      form->StopButtClick();
    return;
  }
  QWidget::keyPressEvent(event);
}
