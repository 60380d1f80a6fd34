/*
 * Runs the engine's parameter editor as one modal session: edit() keeps a pointer to the request,
 * setup() fills the window from it, and exec() runs until a button, a key or an abandoned choice
 * ends it with a modal result. Each list row carries its entry number and a changed mark. The
 * engine judges a changed value through paramentryinput() and the whole set through
 * paramfullcheck() before Ok goes through. The request pointer is null outside edit(), so code
 * that may run then tests it first.
 */
#include "ui/dialogs/paramedt.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "platform/prompts/prompts.h"
#include "ui/dialogs/copyrght.h"
#include "ui/dialogs/dialogengine.h"
#include "ui/dialogs/modalresult.h"
#include "ui/dialogs/valedit.h"
#include "ui/enginetext.h"
#include "ui/hostcallbacks.h"
#include "ui/mainform.h"

TParamEditForm* ParamEditForm = nullptr;

namespace {

// Data kept on a row's first column: its entry number in the request and its changed mark. The
// row's position will not do as the number, because the context filter can leave entries out.
constexpr int entryrole = Qt::UserRole;
constexpr int markrole = Qt::UserRole + 1;
// The initial context that names the first.
constexpr int32_t firstcontext = 255;
// The width of the button panel, centred below the list.
constexpr int buttonpanelwidth = 281;

QPushButton* button(const char* caption, const char* name, QWidget* parent)
{
  auto* made = new QPushButton(caption, parent);
  made->setObjectName(name);
  // Push buttons in a dialog are auto-default otherwise, and Enter elsewhere in the form could
  // press one.
  made->setAutoDefault(false);
  return made;
}

// The engine's choices: texts one after the other, each ended by its zero,
// the list by an empty one; at most `most` of them.
QStringList choicetexts(const char* texts, int most)
{
  QStringList items;
  while (texts && *texts && items.size() < most) {
    const QString item = EngineText(texts);
    items.append(item);
    // Steps over the text and its zero, counting on one character per byte: "Low", zero, "High",
    // zero, zero moves on by 4, then by 5, and stops at the empty text.
    texts += item.size() + 1;
  }
  return items;
}

} // namespace

TParamEditForm::TParamEditForm(QWidget* parent)
    : QDialog(parent),
      contextpanel_(new QWidget(this)),
      contextlabel_(new QLabel(contextpanel_)),
      help_(new QLabel(this)),
      combo_(new QComboBox(contextpanel_)),
      list_(new QTreeWidget(this)),
      buttonpanel_(new QWidget(this))
{
  setObjectName("ParamEditForm");
  setWindowTitle("Parameters");
  resize(460, 360);

  contextpanel_->setObjectName("ContextPanel");
  contextlabel_->setObjectName("ContextLabel");
  combo_->setObjectName("ContextCombo");
  // Label and combo box centred as a pair, 10 pixels apart.
  auto* context = new QHBoxLayout(contextpanel_);
  context->setSpacing(10);
  context->addStretch();
  context->addWidget(contextlabel_);
  context->addWidget(combo_);
  context->addStretch();

  list_->setObjectName("ParamList");
  list_->setColumnCount(3);
  list_->setHeaderLabels({"Item", "Current value", "New value"});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->installEventFilter(this);

  help_->setObjectName("HelpPanel");
  help_->setWordWrap(true);
  help_->setFrameShape(QFrame::StyledPanel);
  help_->setMinimumHeight(48);
  help_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  buttonpanel_->setObjectName("ButtonPanel");
  buttonpanel_->setFixedWidth(buttonpanelwidth);
  ok_ = button("Ok", "OkBtn", buttonpanel_);
  reset_ = button("Reset", "ResetBtn", buttonpanel_);
  cancel_ = button("Cancel", "CancelBtn", buttonpanel_);
  abort_ = button("Abort", "AbortBtn", buttonpanel_);
  helpbutton_ = button("Help", "HelpBtn", buttonpanel_);
  auto* buttons = new QHBoxLayout(buttonpanel_);
  buttons->setContentsMargins(0, 0, 0, 0);
  for (QPushButton* b : {ok_, reset_, cancel_, abort_, helpbutton_})
    buttons->addWidget(b);
  auto* buttonrow = new QHBoxLayout;
  buttonrow->addStretch();
  buttonrow->addWidget(buttonpanel_);
  buttonrow->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(contextpanel_);
  layout->addWidget(list_, 1);
  layout->addWidget(help_);
  layout->addLayout(buttonrow);

  connect(ok_, &QPushButton::clicked, this, &TParamEditForm::OkBtnClick);
  connect(reset_, &QPushButton::clicked, this, &TParamEditForm::ResetBtnClick);
  connect(cancel_, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(abort_, &QPushButton::clicked, this, [this] { done(mrAbort); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &TParamEditForm::editrow);
  connect(list_, &QTreeWidget::currentItemChanged, this, &TParamEditForm::showhelp);
  connect(combo_, &QComboBox::currentIndexChanged, this, &TParamEditForm::fill);
  ParamEditForm = this;
}

TParamEditForm::~TParamEditForm()
{
  if (ParamEditForm == this)
    ParamEditForm = nullptr;
}

int TParamEditForm::edit(const ParamEditInput& input)
{
  // Borrowed, not copied: the request must outlive exec(). setup() reads it, so it is set first.
  input_ = &input;
  setup();
  const int result = exec();
  input_ = nullptr;
  return result;
}

void TParamEditForm::waitforsplash()
{
  // The splash goes first: the main form's timer hides it.
  TCopyRightForm* box = CopyRightForm;
  // There is nothing to wait for without a visible splash, and no main form means no timer that
  // would hide it.
  TForm1* form = Form1.load();
  if (box == nullptr || !box->isVisible() || form == nullptr || form->splashdone())
    return;
  form->startsplashtimer();
  QEventLoop wait;
  connect(box, &TCopyRightForm::hidden, &wait, &QEventLoop::quit);
  // Destroying the box does not run its hideEvent, so `hidden` alone could leave this loop waiting
  // for ever.
  connect(box, &QObject::destroyed, &wait, &QEventLoop::quit);
  wait.exec();
}

void TParamEditForm::setup()
{
  // Just one of Cancel and Abort is offered; reject() follows the same flag.
  const bool cancancel = input_->flag2 != 0;
  cancel_->setVisible(cancancel);
  abort_->setVisible(!cancancel);
  helpbutton_->setVisible(false);
  setWindowTitle(EngineText(input_->title));
  waitforsplash();

  modified_ = 0;
  reset_->setEnabled(false);
  contextpanel_->setVisible(input_->hascontext);
  {
    // Filling the combo box would emit currentIndexChanged and run fill() on a half-made choice;
    // it is called once below instead.
    const QSignalBlocker quiet(combo_);
    combo_->clear();
    if (input_->hascontext) {
      for (const char* name : input_->contexts)
        if (name)
          combo_->addItem(EngineText(name));
      const int32_t initial = input_->contextindex;
      // An index outside the list falls back to the first: with three contexts, 2 picks the third,
      // while 7 and 255 pick the first.
      combo_->setCurrentIndex(initial != firstcontext && initial >= 0 && initial < combo_->count() ? initial : 0);
    }
  }
  contextlabel_->setText(EngineText(input_->contextlabel));
  // Comes after the combo box is set, because fill() filters by the context chosen there.
  fill();
  // A nonzero flag makes the editor view-only: Ok is disabled here and editrow() returns at once.
  ok_->setEnabled(input_->flag == 0);
  ok_->setFocus();
}

bool TParamEditForm::contextshown() const
{
  // After edit() the request is gone, but the panel keeps the hide state setup() gave it;
  // MMIParamEdit asks at that point.
  return input_ != nullptr ? input_->hascontext : !contextpanel_->isHidden();
}

int32_t TParamEditForm::contextindex() const
{
  // An empty combo box has index -1, which is raised to 0.
  return contextpanel_->isHidden() ? 0 : std::max(combo_->currentIndex(), 0);
}

void TParamEditForm::fill()
{
  if (!input_)
    return;
  list_->clear();
  const bool bycontext = input_->hascontext && input_->contextbytes != nullptr;
  const int context = contextindex();
  for (int entry = 0; entry < input_->count(); ++entry) {
    // One byte per entry names its context. The cast keeps a byte such as 200 from reading as -56
    // where char is signed.
    if (bycontext && static_cast<uint8_t>(input_->contextbytes[entry]) != context)
      continue;
    const QString value = EngineText(input_->values[entry]);
    // Both value columns start with the current value; the list owns the row.
    auto* row = new QTreeWidgetItem(list_, {EngineText(input_->names[entry]), value, value});
    row->setData(0, entryrole, entry);
    row->setData(0, markrole, false);
  }
  for (int column = 0; column < list_->columnCount(); ++column)
    list_->resizeColumnToContents(column);
  // With no rows topLevelItem(0) is null, no row becomes current and showhelp() empties the help
  // text.
  list_->setCurrentItem(list_->topLevelItem(0));
  showhelp();
}

void TParamEditForm::showhelp()
{
  const QTreeWidgetItem* row = list_->currentItem();
  help_->setText(row != nullptr && input_ ? EngineText(input_->helps[entryof(row)]) : QString());
}

int32_t TParamEditForm::entryof(const QTreeWidgetItem* row) const
{
  return row->data(0, entryrole).toInt();
}

QString TParamEditForm::currentof(int32_t entry) const
{
  return EngineText(input_->values[entry]);
}

bool TParamEditForm::marked(int row) const
{
  const QTreeWidgetItem* item = list_->topLevelItem(row);
  // A row number outside the list counts as unmarked.
  return item != nullptr && item->data(0, markrole).toBool();
}

void TParamEditForm::setmark(QTreeWidgetItem* row, bool mark)
{
  const bool was = row->data(0, markrole).toBool();
  // Keeps the count right when a row is changed twice: the second accepted value must not add
  // another 1.
  if (was == mark)
    return;
  row->setData(0, markrole, mark);
  QFont font = row->font(2);
  font.setBold(mark);
  row->setFont(2, font);
  modified_ += mark ? 1 : -1;
  reset_->setEnabled(modified_ > 0);
}

// Answers true with the new text in `value`. False means there is none, and `result` tells
// editrow() what to do: mrAbort ends the whole editor, anything else leaves the row as it was.
// Kind 1 picks from a menu, kind 2 toggles, and the rest are typed.
bool TParamEditForm::askvalue(QTreeWidgetItem* row, int32_t entry, int32_t& kind, QString& value, int& result)
{
  char* choices = nullptr;
  char* values = nullptr;
  kind = dialogengine().paramentrytype(entry, &choices, &values);
  const QString name = row->text(0);
  const QString current = currentof(entry);
  switch (kind) {
  case 1: {
    const QStringList items = choicetexts(choices, 32);
    // indexOf() gives -1 when the current value is not among the choices.
    const int32_t chosen = prompts().menu(name, items, static_cast<int32_t>(items.indexOf(current)));
    // No valid choice gives mrAbort, which closes the editor and not just the menu.
    if (chosen < 0 || chosen >= items.size()) {
      result = mrAbort;
      return false;
    }
    value = items[chosen];
    return true;
  }
  case 2:
    // Goes by the first letter of the new value, not the current one: "Yes" becomes "No", and
    // anything else, even an empty text, becomes "Yes".
    value = row->text(2).startsWith('Y') ? "No" : "Yes";
    return true;
  default:
    break;
  }
  TValueEditForm* dialog = ValueEditForm;
  std::unique_ptr<TValueEditForm> own;
  if (dialog == nullptr) {
    own = std::make_unique<TValueEditForm>(this);
    dialog = own.get();
  }
  const QString shown = row->text(2);
  // The box starts from the last accepted new value, or from the current one if that is empty.
  result = dialog->ask(name, current, shown.isEmpty() ? current : shown);
  value = dialog->text();
  return result == mrOk;
}

void TParamEditForm::editrow()
{
  if (!input_ || input_->flag != 0)
    return;
  QTreeWidgetItem* row = list_->currentItem();
  if (row == nullptr)
    return;
  const int32_t entry = entryof(row);
  const QString current = currentof(entry);
  // Asks again after each refusal until the engine takes the value or the user gives up.
  for (;;) {
    int32_t kind = 0;
    QString value;
    int result = mrOk;
    if (!askvalue(row, entry, kind, value, result)) {
      if (result == mrAbort)
        done(mrAbort);
      return;
    }
    // Named so that the bytes outlive the engine calls that get a pointer to them.
    const QByteArray bytes = value.toLatin1();
    // Entering the current value undoes a change: with "10" current, 12 marks the row and 10
    // clears the mark. The text goes to the engine with 1 and its answer is not read.
    if (value == current) {
      setmark(row, false);
      row->setText(2, value);
      dialogengine().paramentryinput(entry, bytes.constData(), 1);
      return;
    }
    // With 0 the engine judges the value: null accepts it, a text says why not. The row is changed
    // only after acceptance.
    const char* refusal = dialogengine().paramentryinput(entry, bytes.constData(), 0);
    if (refusal == nullptr) {
      row->setText(2, value);
      setmark(row, true);
      return;
    }
    ShowBox(BoxKind::error, "Error: Invalid Value", EngineText(refusal), ButtonOk);
    // A toggle asked again would only toggle back.
    if (kind == 2)
      return;
  }
}

void TParamEditForm::OkBtnClick()
{
  // F5 calls this too, so the disabled button has to be honoured here.
  if (!ok_->isEnabled())
    return;
  // Checks the parameters for the chosen context; a refusal keeps the editor open.
  if (const char* refusal = dialogengine().paramfullcheck(contextindex())) {
    ShowBox(BoxKind::error, EngineText(refusal), ButtonOk);
    return;
  }
  done(mrOk);
}

void TParamEditForm::ResetBtnClick()
{
  // Ctrl+Backspace also comes here, past the disabled button.
  if (!input_ || !reset_->isEnabled())
    return;
  if (ShowBox(BoxKind::warning, "O.k. to discard the modifications?", ButtonYes | ButtonNo) != ButtonYes)
    return;
  // Goes through every listed row, marked or not, and hands each current value back to the engine.
  for (int k = 0; k < list_->topLevelItemCount(); ++k) {
    QTreeWidgetItem* row = list_->topLevelItem(k);
    const int32_t entry = entryof(row);
    const QString current = currentof(entry);
    row->setText(2, current);
    setmark(row, false);
    dialogengine().paramentryinput(entry, current.toLatin1().constData(), 1);
  }
  reset_->setEnabled(false);
}

void TParamEditForm::revertrow()
{
  QTreeWidgetItem* row = list_->currentItem();
  // Backspace on an unmarked row does nothing.
  if (!input_ || row == nullptr || !row->data(0, markrole).toBool())
    return;
  row->setText(2, currentof(entryof(row)));
  setmark(row, false);
}

// The base version would end with 0, which is not among the answers the engine reads.
void TParamEditForm::reject()
{
  // The close box and Escape cancel only where cancelling is allowed.
  if (input_ && input_->flag2 != 0)
    done(mrCancel);
}

bool TParamEditForm::eventFilter(QObject* watched, QEvent* event)
{
  // The list would take Enter, Backspace and the letters as its own.
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers() & Qt::ControlModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      editrow();
      return true;
    case Qt::Key_Backspace:
    case Qt::Key_F5:
      // Passed straight to the form's handler; returning true keeps the list from acting on the
      // key as well.
      keyPressEvent(key);
      return true;
    case Qt::Key_Q:
      // A plain Q is left to the list, like other letters.
      if (control) {
        keyPressEvent(key);
        return true;
      }
      break;
    default:
      break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TParamEditForm::keyPressEvent(QKeyEvent* event)
{
  const bool control = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
  case Qt::Key_F5:
    OkBtnClick();
    return;
  case Qt::Key_Backspace:
    if (control)
      ResetBtnClick();
    else
      revertrow();
    return;
  case Qt::Key_Q:
    if (control) {
      done(mrAbort);
      return;
    }
    break;
  default:
    break;
  }
  // Escape ends up here, and QDialog turns it into a call of reject().
  QDialog::keyPressEvent(event);
}
