#include "ui/dialogs/gettxt.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/modalresult.h"

TGetTxtForm* GetTxtForm = nullptr;

TGetTxtForm::TGetTxtForm(QWidget* parent) : QDialog(parent), label_(new QLabel(this)), edit_(new QLineEdit(this))
{
  setObjectName("GetTxtForm");
  setWindowTitle("User input");
  label_->setObjectName("PromptLabel");
  label_->setWordWrap(true);
  edit_->setObjectName("TextEdit");
  edit_->setMaxLength(maxbytes);
  edit_->setMinimumWidth(320);
  auto* ok = new QPushButton("Ok", this);
  ok->setObjectName("OkBtn");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelBtn");
  connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(edit_);
  layout->addLayout(buttons);
  GetTxtForm = this;
}

TGetTxtForm::~TGetTxtForm()
{
  if (GetTxtForm == this)
    GetTxtForm = nullptr;
}

std::optional<QString> TGetTxtForm::ask(const QString& caption, const QString& label, const QString& initial)
{
  setWindowTitle(caption);
  label_->setText(label);
  edit_->setText(initial);
  edit_->selectAll();
  edit_->setFocus();
  if (exec() != mrOk)
    return std::nullopt;
  // Characters outside Latin-1 become one byte each too.
  return QString::fromLatin1(edit_->text().toLatin1().left(maxbytes));
}
