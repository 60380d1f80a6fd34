/*
 * Makes both buttons and lines them up behind a stretch; the row has no parent until the form adds
 * it to a layout.
 */
#include "ui/dialogs/okcancel.h"

#include <QHBoxLayout>
#include <QPushButton>

OkCancelRow okcancelrow(QWidget* form)
{
  auto* ok = new QPushButton("Ok", form);
  ok->setObjectName("OkBtn");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", form);
  cancel->setObjectName("CancelBtn");
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return {row, ok, cancel};
}
