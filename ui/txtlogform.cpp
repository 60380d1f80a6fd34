/*
 * Registers the window's pane as the text log's target for as long as the window lives, and offers
 * single-character keys to the wizard panel before the default handling.
 */
#include "ui/txtlogform.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "ui/mainform.h"
#include "ui/txtlog.h"
#include "ui/wizardpanel.h"

TTxtLogForm* TxtLogForm = nullptr;

TTxtLogForm::TTxtLogForm(QWidget* parent) : QWidget(parent, Qt::Window), pane_(new TxtLogPane(this))
{
  setObjectName("TxtLogForm");
  setWindowTitle("KesvaMEP Text Log");
  // Wide enough for the engine's tables, until the planner sizes it.
  resize(689, 199);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pane_);
  SetTxtLogPane(pane_);
  TxtLogForm = this;
}

TTxtLogForm::~TTxtLogForm()
{
  // The pane is a child, deleted after this body, so the log writer must let go first.
  SetTxtLogPane(nullptr);
  if (TxtLogForm == this)
    TxtLogForm = nullptr;
}

void TTxtLogForm::keyPressEvent(QKeyEvent* event)
{
  const QString text = event->text();
  if (TForm1* form = Form1.load(); form != nullptr && text.size() == 1 && form->wizard().FormKeyPress(text.front()))
    return;
  QWidget::keyPressEvent(event);
}
