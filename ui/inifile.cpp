#include "ui/inifile.h"

#include <QFile>
#include <QSaveFile>

#include <charconv>

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// The integer a line holds; false when it holds anything else.
bool parseinteger(std::string_view text, int32_t& value)
{
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  // from_chars takes a minus sign but no plus sign.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-')
    text.remove_prefix(1);
  if (text.empty())
    return false;
  int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size())
    return false;
  value = number;
  return true;
}

} // namespace

inireader::inireader(std::string_view bytes)
{
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines_.emplace_back(line);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
}

bool inireader::open(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return false;
  *this = inireader(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  return true;
}

bool inireader::seek(std::string_view header)
{
  if (failed_)
    return false;
  for (next_ = 0; next_ < lines_.size();)
    if (lines_[next_++] == header)
      return true;
  return false;
}

bool inireader::line(std::string& text)
{
  if (!peek(text))
    return false;
  ++next_;
  return true;
}

bool inireader::peek(std::string& text) const
{
  if (failed_ || next_ >= lines_.size())
    return false;
  text = lines_[next_];
  return true;
}

bool inireader::integers(std::initializer_list<int32_t*> targets)
{
  for (int32_t* target : targets) {
    if (failed_)
      return false;
    if (next_ >= lines_.size())
      continue;
    if (!parseinteger(lines_[next_++], *target)) {
      failed_ = true;
      return false;
    }
  }
  return !failed_;
}

bool oneline(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

void iniwriter::header(std::string_view name)
{
  text_ += name;
  text_ += '\n';
}

void iniwriter::integer(int32_t value)
{
  text_ += std::to_string(value);
  text_ += '\n';
}

bool iniwriter::line(std::string_view text)
{
  if (!oneline(text))
    return false;
  text_ += text;
  text_ += '\n';
  return true;
}

bool iniwriter::commit(const QString& path) const
{
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  const auto size = static_cast<qint64>(text_.size());
  if (file.write(text_.data(), size) != size) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
