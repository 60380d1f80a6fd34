/*
 * Keeps a text pane as a bounded log: each write uses the shared pane pointer, drops whole blocks
 * from the top to make room, then appends its line.
 */
#include "ui/worktext.h"

#include <QTextBlock>
#include <QTextCursor>

namespace {

QPlainTextEdit* workpane = nullptr;

} // namespace

void SetWorkTextPane(QPlainTextEdit* pane)
{
  workpane = pane;
}

void WriteWorkText(const char* text)
{
  if (!workpane || !workpane->window()->isVisible())
    return;
  const QString line = text ? QString::fromLatin1(text) : QString();
  QTextDocument* document = workpane->document();
  // Every line counts with its break.
  int length = document->isEmpty() ? 0 : document->characterCount();
  const int added = static_cast<int>(line.size()) + 1;
  // With 31990 characters held, a 20-character line counts 21 and makes 32011, so blocks go until
  // at least 11 characters are freed.
  while (length + added > WorkTextLimit && !document->isEmpty()) {
    QTextCursor first(document->firstBlock());
    const int removed = first.block().length();
    // A sole block has no next block for the selection to reach, so it is cleared whole.
    if (document->blockCount() == 1) {
      document->clear();
      length = 0;
      break;
    }
    first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    first.removeSelectedText();
    length -= removed;
  }
  workpane->appendPlainText(line);
  workpane->viewport()->update();
}
