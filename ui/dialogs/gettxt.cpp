/*
 * Asks for one line of text in a modal form that is built once and refilled by each ask(). The
 * buttons end exec() with a modal result, which ask() turns into a text or none.
 */
#include "ui/dialogs/gettxt.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/modalresult.h"
#include "ui/dialogs/okcancel.h"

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
  const OkCancelRow buttons = okcancelrow(this);
  connect(buttons.ok, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(buttons.cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(edit_);
  layout->addLayout(buttons.row);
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
  // Selected after the text is set, since setText() clears the selection.
  edit_->selectAll();
  edit_->setFocus();
  // Escape ends with QDialog's 0 and so counts as Cancel. An empty text confirmed with Ok is still
  // an answer, distinct from none.
  if (exec() != mrOk)
    return std::nullopt;
  // Characters outside Latin-1 become one byte each too.
  return QString::fromLatin1(edit_->text().toLatin1().left(maxbytes));
}
