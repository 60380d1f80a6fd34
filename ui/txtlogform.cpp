#include "ui/txtlogform.h"

#include <QVBoxLayout>

#include "ui/txtlog.h"

TTxtLogForm* TxtLogForm = nullptr;

TTxtLogForm::TTxtLogForm(QWidget* parent) : QWidget(parent, Qt::Window), pane_(new TxtLogPane(this))
{
  setObjectName("TxtLogForm");
  setWindowTitle("KesvaMEP  Text Log");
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
  SetTxtLogPane(nullptr);
  if (TxtLogForm == this)
    TxtLogForm = nullptr;
}
