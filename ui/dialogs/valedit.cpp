/*
 * Asks for one value as text and reports how the dialog ended: mrOk, mrCancel or mrAbort. `ask`
 * loads the label and the edit box and blocks in `exec`; the caller then fetches the entry with
 * `text`, which stays readable after closing. Ctrl+F replaces the entry with a chosen file's name,
 * and Ctrl+Q ends with mrAbort.
 */
#include "ui/dialogs/valedit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/prompts/prompts.h"
#include "ui/dialogs/modalresult.h"
#include "ui/dialogs/okcancel.h"
#include "ui/uiglobals.h"

TValueEditForm* ValueEditForm = nullptr;

TValueEditForm::TValueEditForm(QWidget* parent)
    : QDialog(parent), current_(new QLabel(this)), edit_(new QLineEdit(this))
{
  setObjectName("ValueEditForm");
  setWindowTitle("Parameter Value Modification");
  current_->setObjectName("CurrentValueLabel");
  edit_->setObjectName("ValueEdit");
  edit_->setMinimumWidth(320);
  edit_->installEventFilter(this);
  const OkCancelRow buttons = okcancelrow(this);
  connect(buttons.ok, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(buttons.cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(current_);
  layout->addWidget(edit_);
  layout->addLayout(buttons.row);
  ValueEditForm = this;
}

TValueEditForm::~TValueEditForm()
{
  if (ValueEditForm == this)
    ValueEditForm = nullptr;
}

int TValueEditForm::ask(const QString& name, const QString& current, const QString& initial)
{
  setWindowTitle(name);
  current_->setText("Current value: " + current);
  edit_->setText(initial);
  // With the whole text selected, the first character typed replaces it.
  edit_->selectAll();
  edit_->setFocus();
  return exec();
}

QString TValueEditForm::text() const
{
  return edit_->text();
}

void TValueEditForm::choosefile()
{
  FlagRaised dialogopen(HostDialogOpen);
  FileRequest request;
  request.initial = edit_->text();
  // When no file is chosen the edit box keeps its text; otherwise the first name is taken.
  if (const auto chosen = prompts().file(request))
    edit_->setText(chosen->front());
}

void TValueEditForm::reject()
{
  // Escape and the close box come through here, so they give the same result as the Cancel button.
  done(mrCancel);
}

bool TValueEditForm::eventFilter(QObject* watched, QEvent* event)
{
  // The edit box would take Ctrl+F and Ctrl+Q as its own.
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & Qt::ControlModifier) && (key->key() == Qt::Key_F || key->key() == Qt::Key_Q)) {
      keyPressEvent(key);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TValueEditForm::keyPressEvent(QKeyEvent* event)
{
  // Other Ctrl combinations fall through to the tests below, so Ctrl+Enter accepts just as Enter
  // does.
  if (event->modifiers() & Qt::ControlModifier) {
    if (event->key() == Qt::Key_F) {
      choosefile();
      return;
    }
    if (event->key() == Qt::Key_Q) {
      done(mrAbort);
      return;
    }
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    done(mrOk);
    return;
  }
  QDialog::keyPressEvent(event);
}
