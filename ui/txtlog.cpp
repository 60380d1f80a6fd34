#include "ui/txtlog.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

#include "ui/colorref.h"
#include "ui/uiglobals.h"

namespace {

QPointer<TxtLogPane> logpane;

QTextCharFormat plainformat()
{
  QTextCharFormat format;
  format.setForeground(Qt::black);
  format.setFontWeight(QFont::Normal);
  return format;
}

QTextCharFormat runformat(uint32_t style)
{
  QTextCharFormat format;
  format.setForeground(colorrefcolour(style));
  if ((style >> 24) == 1)
    format.setFontWeight(QFont::Bold);
  return format;
}

// Engine bytes as document text: each byte one Latin-1 character, a line
// break inside the text one block break.
QString documenttext(const std::string& bytes)
{
  QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QChar('\r'), QChar('\n'));
  return text;
}

bool isbreak(char c)
{
  return c == '\r' || c == '\n';
}

} // namespace

TxtLogPane::TxtLogPane(QWidget* parent) : QTextEdit(parent)
{
  setReadOnly(true);
  setUndoRedoEnabled(false);
  for (Run& run : runs_)
    run.start = -1;
}

int TxtLogPane::linecount() const
{
  return haslines_ ? document()->blockCount() : 0;
}

int TxtLogPane::loglength() const
{
  // Every block holds its text and one separator; the log counts two.
  return haslines_ ? document()->characterCount() + document()->blockCount() : 0;
}

int TxtLogPane::documentposition(int offset) const
{
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const int length = block.length() - 1;
    if (offset <= length || !block.next().isValid())
      return block.position() + std::clamp(offset, 0, length);
    offset -= length + 2;
    if (offset < 0)
      return block.position() + length;
  }
  return 0;
}

void TxtLogPane::addline(int k, const QString& text)
{
  QTextCursor cursor(document());
  if (k >= linecount()) {
    dropped_ += linecount();
    document()->clear();
    haslines_ = false;
  } else if (k > 0) {
    dropped_ += k;
    cursor.setPosition(0);
    cursor.setPosition(document()->findBlockByNumber(k).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.movePosition(QTextCursor::End);
  if (haslines_)
    cursor.insertBlock(QTextBlockFormat(), plainformat());
  cursor.insertText(text, plainformat());
  haslines_ = true;
}

int64_t TxtLogPane::mark() const
{
  // An unfinished last line is still being written: it belongs to what
  // comes after the mark.
  const int lines = linecount();
  return dropped_ + (atlinestart_ || lines == 0 ? lines : lines - 1);
}

QString TxtLogPane::since(int64_t mark) const
{
  QStringList lines;
  const int first = static_cast<int>(std::max<int64_t>(0, mark - dropped_));
  for (QTextBlock block = document()->findBlockByNumber(first); haslines_ && block.isValid();
       block = block.next())
    lines << block.text();
  return lines.join('\n');
}

void TxtLogPane::applyruns()
{
  const int end = document()->characterCount() - 1;
  for (const Run& run : runs_) {
    if (run.start == -1)
      break;
    const int from = documentposition(run.start);
    const int to = std::clamp(documentposition(run.start + run.length), from, end);
    QTextCursor cursor(document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(runformat(run.style));
  }
}

void TxtLogPane::write(uint32_t style, const char* text)
{
  // Work on a copy: the engine's text may be read-only and is never changed.
  std::string line = text ? text : "";
  const bool began = !line.empty() && isbreak(line.front());
  const bool replace = !line.empty() && line.front() == '\r';
  if (replace)
    line.erase(0, 1);

  // A final line feed completes the line, a final carriage return does not;
  // a line-break pair before the end goes with it.
  const size_t n = line.size();
  const bool completes = n > 0 && line[n - 1] == '\n';
  const bool ended = n > 0 && isbreak(line[n - 1]);
  if (ended)
    line.resize(n >= 2 && isbreak(line[n - 2]) ? n - 2 : n - 1);
  const QString body = documenttext(line);
  const int L = static_cast<int>(line.size());

  // Where the text goes, and how many old lines make room for it.
  int k = 0;
  if (atlinestart_) {
    for (Run& run : runs_)
      run.start = -1;
    runcount_ = 0;
    const int total = loglength();
    if (total + L > loglimit) {
      // Never more lines than the log has: a line longer than the limit
      // takes every old line with it and is kept whole.
      int remainder = total + L;
      const int lines = linecount();
      while (remainder >= loglimit && k < lines) {
        remainder -= document()->findBlockByNumber(k).length() - 1;
        ++k;
      }
      position_ = std::max(0, remainder - L - 2 * k);
    } else {
      position_ = total;
    }
  } else if (replace) {
    position_ = std::max(0, loglength() - 2 - (document()->lastBlock().length() - 1));
  }

  if (style != 0) {
    Run* last = runcount_ > 0 ? &runs_[runcount_ - 1] : nullptr;
    if (last && last->style == style && last->start + last->length == position_)
      last->length += L;
    else if (runcount_ < maxruns)
      runs_[runcount_++] = {position_, L, style};
  }
  position_ += L;

  if (atlinestart_) {
    addline(k, body);
  } else if (L > 0) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (replace)
      cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(body, plainformat());
  }
  atlinestart_ = completes;

  if (completes && runs_[0].start != -1)
    applyruns();
  if (began || ended)
    runcount_ = 0;
}

void SetTxtLogPane(TxtLogPane* pane)
{
  logpane = pane;
}

void WriteTxtLog(uint32_t style, const char* text)
{
  if (ShuttingDown.load() || !logpane)
    return;
  logpane->write(style, text);
}

void WriteTxtLogStr(uint32_t style, const std::string& text)
{
  WriteTxtLog(style, text.c_str());
}

int64_t TxtLogMark()
{
  return logpane ? logpane->mark() : 0;
}

QString TxtLogSince(int64_t mark, int lines)
{
  if (!logpane)
    return {};
  QStringList all = logpane->since(mark).split('\n');
  if (all.size() > lines)
    all = all.mid(all.size() - lines);
  return all.join('\n').trimmed();
}

QString WithLogReason(const QString& text, int64_t mark)
{
  // A box holds about a dozen lines of the engine's.
  constexpr int reasonlines = 12;
  QString reason = TxtLogSince(mark, reasonlines);
  if (reason.isEmpty())
    return text;
  return text + "\r\r" + reason.replace('\n', '\r');
}
