/*
 * Runs a modal choice among a list of texts and returns an index. `ask` fills and places the
 * window, then blocks in `exec` until `choose` stores the answer and ends the dialog. Keys pressed
 * in the list are routed by the event filter to the form's key handler, so they act the same
 * wherever the focus is.
 */
#include "ui/dialogs/usrmenu.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/prompts/prompts.h"
#include "ui/dialogs/modalresult.h"
#include "ui/layoutini.h"
#include "ui/runglobals.h"

TUserMenuForm* UserMenuForm = nullptr;

TUserMenuForm::TUserMenuForm(QWidget* parent) : QDialog(parent), list_(new QListWidget(this))
{
  setObjectName("UserMenuForm");
  setWindowTitle("User Menu");
  list_->setObjectName("MenuList");
  // The list takes Enter and Escape to the form.
  list_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  connect(list_, &QListWidget::itemDoubleClicked, this, &TUserMenuForm::chooseselected);
  UserMenuForm = this;
}

TUserMenuForm::~TUserMenuForm()
{
  if (UserMenuForm == this)
    UserMenuForm = nullptr;
}

int32_t TUserMenuForm::ask(const QString& caption, const QStringList& items, int32_t selected)
{
  if (QuitRequested.load() || items.isEmpty())
    return -1;
  setWindowTitle(caption);
  list_->clear();
  // Items past the limit are cut off, so the last item means the last one listed: with 40 given,
  // Escape answers 31.
  list_->addItems(items.mid(0, maxitems));
  // An index outside the list falls back to the first item; with 5 items, 7 selects row 0.
  list_->setCurrentRow(selected >= 0 && selected < list_->count() ? selected : 0);
  // The height fits the items.
  const int rows = list_->count();
  // Measured after the items are in; the floor of 1 covers the hint of -1 that Qt gives for a
  // missing row.
  const int rowheight = std::max(list_->sizeHintForRow(0), 1);
  list_->setFixedHeight(rows * rowheight + 2 * list_->frameWidth());
  adjustSize();
  // Clears the answer of the previous use, as the form can be asked again.
  answer_ = -1;
  list_->setFocus();
  // Both at 0 counts as no saved position, and Qt then places the window.
  if (SavedUsrMenuTop != 0 || SavedUsrMenuLeft != 0)
    PlaceOnScreens(*this, SavedUsrMenuLeft, SavedUsrMenuTop, width(), height());
  exec();
  SavedUsrMenuTop = y();
  SavedUsrMenuLeft = x();
  return answer_;
}

void TUserMenuForm::choose(int32_t index)
{
  answer_ = index;
  done(mrOk);
}

void TUserMenuForm::chooseselected()
{
  const int row = list_->currentRow();
  if (row >= 0)
    choose(row);
}

void TUserMenuForm::reject()
{
  // Replaces the default so that Escape and the close box still give a menu answer.
  choose(list_->count() - 1);
}

bool TUserMenuForm::formkey(const QKeyEvent& event)
{
  const int key = event.key();
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
         (key == Qt::Key_Q && (event.modifiers() & Qt::ControlModifier));
}

bool TUserMenuForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (formkey(*key)) {
      keyPressEvent(key);
      // Stops the list from handling the same key a second time.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TUserMenuForm::keyPressEvent(QKeyEvent* event)
{
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    chooseselected();
    return;
  case Qt::Key_Escape:
    reject();
    return;
  case Qt::Key_Q:
    if (event->modifiers() & Qt::ControlModifier) {
      if (prompts().message(BoxKind::warning, "Abort immediately and lose all data?", ButtonYes | ButtonNo) ==
          ButtonYes)
        choose(-1);
      // Consumed after a No too, so the menu stays open.
      return;
    }
    break;
  default:
    break;
  }
  QDialog::keyPressEvent(event);
}
