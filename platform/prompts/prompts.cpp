#include "platform/prompts/prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/prompts/scriptedprompts.h"

namespace {

// Window thread only, like every prompt.
std::unique_ptr<PromptService> installed;

std::unique_ptr<PromptService> chooseprompts()
{
  const QString script = qEnvironmentVariable("KV_PROMPT_SCRIPT");
  // A variable that is set but empty counts as unset, for the script and for the transcript alike.
  if (script.isEmpty())
    return std::make_unique<QtPrompts>();
  auto scripted = ScriptedPrompts::fromfile(script);
  const QString transcript = qEnvironmentVariable("KV_PROMPT_TRANSCRIPT");
  if (!transcript.isEmpty())
    scripted->settranscriptfile(transcript);
  return scripted;
}

QMessageBox::Icon iconof(BoxKind kind)
{
  switch (kind) {
  case BoxKind::error:
    return QMessageBox::Critical;
  case BoxKind::information:
    return QMessageBox::Information;
  case BoxKind::confirmation:
    return QMessageBox::Question;
  case BoxKind::warning:
    break;
  }
  // Warnings arrive here through the `break`, as would a value outside the enumeration.
  return QMessageBox::Warning;
}

// A box sized to its text alone has its caption cut by the window
// manager's title bar. The bar's font is the window manager's own: the
// application's font in bold stands for it, with room beside it for the
// bar's icon and buttons.
void fitcaption(QMessageBox& box)
{
  constexpr int titlebarroom = 120;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr)
    return;
  QFont font = box.font();
  font.setBold(true);
  const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + titlebarroom;
  // The spacer has no height and spans every column of a new last row, so it forces the width
  // without moving the text or buttons. A caption 200 pixels wide asks for 320. The layout takes
  // ownership of it.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

} // namespace

PromptButton closedanswer(unsigned buttons)
{
  // The order of this list is the preference. A Yes/No mask is 6, and 6 & 4 gives `ButtonNo`; a
  // mask of Yes alone matches nothing and gives `ButtonNone`.
  for (PromptButton button : {ButtonNo, ButtonCancel, ButtonOk})
    if (buttons & button)
      return button;
  return ButtonNone;
}

QString qtfilefilter(const char* filter)
{
  if (!filter)
    return {};
  const QStringList parts = QString::fromLatin1(filter).split('|');
  QStringList filters;
  // Steps over description and pattern pairs; the bound `i + 1` drops a last description that has
  // no pattern and keeps `parts[i + 1]` in range.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // The toolkit takes the patterns from the last parentheses, separated
    // by blanks; the engine separates them by ';' and often repeats them
    // in the description, which then keeps them once.
    const QString patterns = "(" + QString(parts[i + 1]).replace(';', ' ') + ")";
    // "Images (*.bmp;*.png)" with "*.bmp;*.png" loses 11 + 2 characters, leaving "Images " before
    // "(*.bmp *.png)". "Text" with "*.txt" gains a blank and becomes "Text (*.txt)".
    QString description = parts[i];
    if (description.endsWith("(" + parts[i + 1] + ")"))
      description.chop(parts[i + 1].size() + 2);
    else
      description += ' ';
    filters.append(description + patterns);
  }
  return filters.join(";;");
}

PromptService& prompts()
{
  if (!installed)
    installed = chooseprompts();
  return *installed;
}

// The caller owns the replaced service, so a reference got earlier from `prompts` lasts only as
// long as the returned pointer is kept.
std::unique_ptr<PromptService> installprompts(std::unique_ptr<PromptService> service)
{
  return std::exchange(installed, std::move(service));
}

PromptButton QtPrompts::message(BoxKind kind, const QString& text, unsigned buttons)
{
  return captionedmessage(kind, QApplication::applicationName(), text, buttons);
}

PromptButton QtPrompts::captionedmessage(BoxKind kind, const QString& caption, const QString& text, unsigned buttons)
{
  // The engine's texts break their lines with carriage returns.
  QString shown = text;
  // The pairs must go first: replacing single carriage returns before them would turn one "\r\n"
  // into two line breaks.
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
  QMessageBox box(iconof(kind), caption, shown);
  fitcaption(box);
  const std::pair<PromptButton, QMessageBox::StandardButton> map[] = {
      {ButtonOk, QMessageBox::Ok}, {ButtonYes, QMessageBox::Yes}, {ButtonNo, QMessageBox::No},
      {ButtonCancel, QMessageBox::Cancel}};
  for (auto [ours, theirs] : map)
    if (buttons & ours)
      box.addButton(theirs);
  const int pressed = box.exec();
  // `exec` answers with a toolkit button, so the same table is read backwards; a result that
  // matches no entry falls through to `closedanswer`.
  for (auto [ours, theirs] : map)
    if (pressed == theirs)
      return ours;
  return closedanswer(buttons);
}

std::optional<QString> QtPrompts::text(const QString& caption, const QString& label, const QString& initial,
                                       int maxlength)
{
  QInputDialog dialog;
  dialog.setWindowTitle(caption);
  dialog.setLabelText(label);
  dialog.setTextValue(initial.left(maxlength));
  // The line edit is the dialog's own child and is reached by searching for it. Should none be
  // found, the cut on return still keeps the limit.
  if (auto* edit = dialog.findChild<QLineEdit*>())
    edit->setMaxLength(maxlength);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  return dialog.textValue().left(maxlength);
}

std::optional<QStringList> QtPrompts::file(const FileRequest& request)
{
  QFileDialog dialog(nullptr, request.title, request.initial, request.filter);
  switch (request.mode) {
  case FileRequest::Mode::open:
    dialog.setFileMode(QFileDialog::ExistingFile);
    break;
  case FileRequest::Mode::openmany:
    dialog.setFileMode(QFileDialog::ExistingFiles);
    break;
  case FileRequest::Mode::save:
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Lets the user name a file that does not exist yet, which the two open modes refuse.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultextension);
    break;
  case FileRequest::Mode::folder:
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    break;
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return dialog.selectedFiles();
}

std::optional<QColor> QtPrompts::colour(const QColor& initial)
{
  const QColor chosen = QColorDialog::getColor(initial);
  // The static dialog reports a cancel as an invalid colour, not through a separate result.
  if (!chosen.isValid())
    return std::nullopt;
  return chosen;
}

bool QtPrompts::print(QPrinter& printer, const QString& title)
{
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  dialog.setWindowTitle(title);
  return dialog.exec() == QDialog::Accepted;
}

namespace {

// The user menu's list: Enter chooses, Escape takes the last item, Ctrl+Q
// asks to abort.
class MenuList : public QListWidget {
public:
  explicit MenuList(QDialog& dialog) : QListWidget(&dialog), dialog_(dialog) {}
  int32_t answer = -1;

  // Closes the dialog as accepted even for an abort, so `answer` alone tells a choice from -1 and
  // `menu` can treat a rejected dialog as closed by its window button.
  void choose(int32_t index)
  {
    answer = index;
    dialog_.accept();
  }

protected:
  void keyPressEvent(QKeyEvent* event) override
  {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      choose(currentRow());
    } else if (event->key() == Qt::Key_Escape) {
      choose(count() - 1);
    } else if (event->key() == Qt::Key_Q && (event->modifiers() & Qt::ControlModifier)) {
      // Asks through the installed service, which need not be this `QtPrompts`. Any answer but Yes
      // leaves the menu open with nothing chosen.
      if (prompts().message(BoxKind::warning, "Abort immediately and lose all data?", ButtonYes | ButtonNo) ==
          ButtonYes)
        choose(-1);
    } else {
      // Other keys, the arrows among them, keep the list's normal navigation.
      QListWidget::keyPressEvent(event);
    }
  }

private:
  QDialog& dialog_;
};

} // namespace

int32_t QtPrompts::menu(const QString& caption, const QStringList& items, int32_t selected)
{
  QDialog dialog;
  dialog.setWindowTitle(caption);
  // The layout and the list are children of the dialog on the stack, which deletes them when this
  // method returns.
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new MenuList(dialog);
  list->addItems(items);
  // With three items, a `selected` of 5 or -1 falls back to row 0.
  list->setCurrentRow(selected >= 0 && selected < items.size() ? selected : 0);
  layout->addWidget(list);
  QObject::connect(list, &QListWidget::itemDoubleClicked, list, [list] { list->choose(list->currentRow()); });
  // The window's close button counts as Escape.
  if (dialog.exec() != QDialog::Accepted)
    return static_cast<int32_t>(items.size()) - 1;
  return list->answer;
}
