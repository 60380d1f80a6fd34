/*
 * Runs a modal picker over the labels that a history gives. `choose` fills the list through the
 * virtual `choices`, which a subclass overrides to list other pages, and turns the dialog's result
 * into a row number.
 */
#include "help/histchce.h"

#include <algorithm>

#include <QCursor>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "help/history.h"

THistChoiceBackForm::THistChoiceBackForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), list_(new QListWidget(this)),
      cancel_(new QPushButton(tr("Cancel"), this))
{
  setObjectName(QStringLiteral("HistChoiceBackForm"));
  list_->setObjectName(QStringLiteral("ListBox1"));
  cancel_->setObjectName(QStringLiteral("Button1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(cancel_);
  layout->addWidget(list_);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { done(Accepted); });
}

std::vector<std::string> THistChoiceBackForm::choices(const HelpHistory& history) const
{
  return history.backchoices();
}

int THistChoiceBackForm::choose(const HelpHistory& history)
{
  list_->clear();
  for (const std::string& label : choices(history))
    list_->addItem(QString::fromStdString(label));
  if (list_->count() > 0)
    list_->setCurrentRow(0);
  // The height grows by 18 pixels a row up to 16 rows: 3 labels give 94, 20 labels give 328.
  resize(320, 40 + 18 * std::min(list_->count(), 16));
  move(QCursor::pos());
  if (exec() != Accepted)
    return -1;
  // The double click has already made its row current.
  return list_->currentRow();
}
