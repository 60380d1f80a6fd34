#include "ui/inifile.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

inireader::opening inireader::open(const QString& path)
{
  *this = inireader();
  const QByteArray name = QFile::encodeName(path);
  // What the name is, before it is opened: opening a fifo waits for a
  // writer, and opening a device may act on it.
  struct stat status {};
  if (::stat(name.constData(), &status) != 0)
    return errno == ENOENT ? opening::missing : opening::failed;
  if (!S_ISREG(status.st_mode))
    return opening::notregular;
  if (status.st_size > largest)
    return opening::toolarge;
  // The name may have changed since: the open does not wait, and what is
  // read is what was opened.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT ? opening::missing : opening::failed;
  opening found = opening::opened;
  std::string bytes;
  if (::fstat(fd, &status) != 0) {
    found = opening::failed;
  } else if (!S_ISREG(status.st_mode)) {
    found = opening::notregular;
  } else {
    // One byte beyond the limit tells a file that has grown past it.
    char buffer[16384];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR)
        continue;
      if (got < 0) {
        found = opening::failed;
        break;
      }
      if (got == 0)
        break;
      bytes.append(buffer, static_cast<size_t>(got));
      if (static_cast<int64_t>(bytes.size()) > largest) {
        found = opening::toolarge;
        break;
      }
    }
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  if (found == opening::opened)
    *this = inireader(bytes);
  return found;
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
  // A name that is there and is no regular file is not replaced.
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode))
    return false;
  // Unbuffered, so that the write goes to the system at once and its
  // failure shows in its result: a buffered write reports success, and the
  // flush at the commit fails without stopping the replacement.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return false;
  const auto size = static_cast<qint64>(text_.size());
  // The text on the disk before it replaces the old file: the toolkit's
  // own sync at the commit goes unchecked, and a file system may report a
  // lack of room only there.
  if (file.write(text_.data(), size) != size || file.error() != QFileDevice::NoError || !file.flush() ||
      ::fsync(file.handle()) != 0) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
