/*
 * Stands in for the user by answering prompts from a script. The constructor parses the script
 * into lines_; each prompt method then asks take for the next line, logs the exchange through
 * record and turns the answer field into its return value. next_ moves on only when a line
 * matches, so after an unexpected prompt the same line is still the one waited for. failed_ stays
 * set once a prompt or answer did not fit.
 */
#include "platform/prompts/scriptedprompts.h"

#include <QPrinter>

#include <cstdio>

namespace {

// Splits a script line at its unescaped bars and resolves the escapes.
QStringList splitfields(const QString& line)
{
  QStringList fields{QString()};
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c == '|') {
      fields.append(QString());
    } else if (c == '\\' && i + 1 < line.size()) {
      // Stepping past the escaped character keeps an escaped bar from splitting the line: "a\|b |
      // c" gives "a|b" and "c". A backslash at the very end of the line is kept as it is.
      const QChar e = line[++i];
      fields.last() += e == 'r' ? QChar('\r') : e == 'n' ? QChar('\n') : e;
    } else {
      fields.last() += c;
    }
  }
  for (QString& field : fields)
    field = field.trimmed();
  return fields;
}

QString escaped(const QString& text)
{
  QString out;
  for (QChar c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '|' || c == '\\')
      out += QString('\\') + c;
    else
      out += c;
  }
  return out;
}

const char* kindname(BoxKind kind)
{
  switch (kind) {
  case BoxKind::error:
    return "error";
  case BoxKind::information:
    return "information";
  case BoxKind::confirmation:
    return "confirmation";
  case BoxKind::warning:
    break;
  }
  return "warning";
}

const std::pair<PromptButton, const char*> buttonnames[] = {
    {ButtonOk, "ok"}, {ButtonYes, "yes"}, {ButtonNo, "no"}, {ButtonCancel, "cancel"}};

} // namespace

ScriptedPrompts::ScriptedPrompts(const QString& script)
{
  for (const QString& raw : script.split('\n')) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#'))
      continue;
    const QStringList fields = splitfields(line);
    // value() answers an empty string for a missing field, so a line may stop after its kind or
    // answer. An empty text matches any prompt of that kind; fields after the third are ignored.
    lines_.push_back({fields.value(0), fields.value(1), fields.value(2)});
  }
}

std::unique_ptr<ScriptedPrompts> ScriptedPrompts::fromfile(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    auto empty = std::make_unique<ScriptedPrompts>(QString());
    empty->record("unreadable script | " + escaped(path));
    return empty;
  }
  return std::make_unique<ScriptedPrompts>(QString::fromUtf8(file.readAll()));
}

void ScriptedPrompts::settranscriptfile(const QString& path)
{
  transcriptfile_.setFileName(path);
  if (!transcriptfile_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
    return;
  // Lines recorded before the file was opened, such as the note fromfile makes of an unreadable
  // script, are caught up here.
  for (const QString& line : transcript_)
    transcriptfile_.write((line + '\n').toUtf8());
  transcriptfile_.flush();
}

void ScriptedPrompts::record(const QString& line)
{
  transcript_.append(line);
  if (transcriptfile_.isOpen()) {
    transcriptfile_.write((line + '\n').toUtf8());
    transcriptfile_.flush();
  }
}

const ScriptedPrompts::Line* ScriptedPrompts::take(const QString& kind, const QString& text)
{
  if (next_ < lines_.size()) {
    const Line& line = lines_[next_];
    if (line.kind == kind && text.contains(line.text)) {
      ++next_;
      // Points into lines_, which does not change after the constructor, so the pointer stays
      // valid as long as the object.
      return &line;
    }
  }
  failed_ = true;
  const QString note = "unexpected " + kind + " | " + escaped(text);
  record(note);
  std::fprintf(stderr, "%s\n", note.toUtf8().constData());
  return nullptr;
}

PromptButton ScriptedPrompts::message(BoxKind kind, const QString& text, unsigned buttons)
{
  const Line* line = take(kindname(kind), text);
  if (!line)
    return closedanswer(buttons);
  // The answer must name a button the box offers: "yes" for a box with only ButtonOk leaves the
  // loop and is unexpected, although take has already used up the script line.
  for (auto [button, name] : buttonnames)
    if (line->answer == name && (buttons & button)) {
      record(QString(kindname(kind)) + " | " + name + " | " + escaped(text));
      return button;
    }
  failed_ = true;
  record(QString("unexpected answer ") + kindname(kind) + " | " + escaped(line->answer) + " | " + escaped(text));
  return closedanswer(buttons);
}

std::optional<QString> ScriptedPrompts::text(const QString&, const QString& label, const QString&, int maxlength)
{
  const Line* line = take("text", label);
  if (!line)
    return std::nullopt;
  record("text | " + escaped(line->answer) + " | " + escaped(label));
  if (!line->answer.startsWith('='))
    return std::nullopt;
  // "=" alone enters an empty text, which is not a cancel; "=abcd" with a maxlength of 3 gives
  // "abc".
  return line->answer.mid(1).left(maxlength);
}

std::optional<QStringList> ScriptedPrompts::file(const FileRequest& request)
{
  const char* kind = request.mode == FileRequest::Mode::open       ? "open"
                     : request.mode == FileRequest::Mode::openmany ? "openmany"
                     : request.mode == FileRequest::Mode::save     ? "save"
                                                                   : "folder";
  const Line* line = take(kind, request.title);
  if (!line)
    return std::nullopt;
  record(QString(kind) + " | " + escaped(line->answer) + " | " + escaped(request.title) +
         (request.initial.isEmpty() ? QString() : " | " + escaped(request.initial)));
  if (!line->answer.startsWith('='))
    return std::nullopt;
  const QString value = line->answer.mid(1);
  // Only openmany splits at ";": "=a;b" gives two paths there and the single path "a;b" in the
  // other modes.
  return request.mode == FileRequest::Mode::openmany ? value.split(';') : QStringList{value};
}

std::optional<QColor> ScriptedPrompts::colour(const QColor& initial)
{
  // Matched against an empty text, so a script line for a colour must leave its text field empty.
  const Line* line = take("colour", QString());
  if (!line)
    return std::nullopt;
  record("colour | " + escaped(line->answer) + " | " + initial.name());
  const QColor chosen(line->answer.mid(1));
  if (!line->answer.startsWith('=') || !chosen.isValid())
    return std::nullopt;
  return chosen;
}

bool ScriptedPrompts::print(QPrinter& printer, const QString& title)
{
  const Line* line = take("print", title);
  if (!line)
    return false;
  record("print | " + escaped(line->answer) + " | " + escaped(title));
  // A bare "=" counts as a cancel, because an empty output file name would turn printing to a file
  // off.
  if (!line->answer.startsWith('=') || line->answer.size() < 2)
    return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(line->answer.mid(1));
  return true;
}

int32_t ScriptedPrompts::menu(const QString& caption, const QStringList& items, int32_t)
{
  const Line* line = take("menu", caption);
  if (!line)
    return -1;
  const QString itemlist = escaped(items.join(';'));
  bool number = false;
  const int index = line->answer.mid(1).toInt(&number);
  // With three items "=2" picks the last one, while "=3" and "=x" are unexpected. The test for "="
  // comes first, so "cancel", which is no number either, passes on to the normal record and gives
  // -1.
  if (line->answer.startsWith('=') && (!number || index < 0 || index >= items.size())) {
    failed_ = true;
    record("unexpected answer menu | " + escaped(line->answer) + " | " + escaped(caption) + " | " + itemlist);
    return -1;
  }
  record("menu | " + escaped(line->answer) + " | " + escaped(caption) + " | " + itemlist);
  return line->answer.startsWith('=') ? index : -1;
}
