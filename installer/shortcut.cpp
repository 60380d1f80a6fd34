/*
 * Builds the text of a desktop entry and puts it on disk through a temporary file. All values are
 * escaped first, so a text that cannot be held ends the work with EINVAL before any file is
 * touched. After that the first error is kept, and the temporary file is removed if any step
 * fails.
 */
#include "installer/shortcut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

bool hascontrol(const std::string& text)
{
  // Unsigned, since the bytes of UTF-8 letters would be negative as signed char and pass for
  // control characters.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f)
      return true;
  return false;
}

bool writeall(int fd, const std::string& text)
{
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

} // namespace

std::optional<std::string> desktopstring(const std::string& text)
{
  if (hascontrol(text))
    return std::nullopt;
  std::string value;
  for (char c : text) {
    if (c == '\\')
      value.push_back('\\');
    value.push_back(c);
  }
  return value;
}

std::optional<std::string> desktopexecargument(const std::string& argument)
{
  if (hascontrol(argument))
    return std::nullopt;
  const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  // An empty argument is quoted so that it still stands as an argument.
  const bool quote = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
  std::string text;
  if (quote)
    text.push_back('"');
  for (char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
      text.push_back('\\');
    // A single '%' would start a field code; "50%" becomes "50%%", without quotes as '%' is not in
    // the reserved list.
    if (c == '%')
      text.push_back('%');
    text.push_back(c);
  }
  if (quote)
    text.push_back('"');
  // The second escaping doubles the backslashes of the first: a$b becomes "a\$b" and then "a\\$b"
  // in the file.
  return desktopstring(text);
}

int makeshortcut(const std::string& target, const std::string& linkfile, const std::string& description,
                 const std::string& workingfolder, const std::string& iconfile, mode_t mode)
{
  const auto exec = desktopexecargument(target);
  const auto path = desktopstring(workingfolder);
  const auto icon = desktopstring(iconfile);
  const auto comment = desktopstring(description);
  if (!exec || !path || !icon || !comment)
    return EINVAL;
  std::string entry = "[Desktop Entry]\nType=Application\nName=Kestrava\n";
  if (!comment->empty())
    entry += "Comment=" + *comment + "\n";
  entry += "Exec=" + *exec + "\n";
  if (!path->empty())
    entry += "Path=" + *path + "\n";
  if (!icon->empty())
    entry += "Icon=" + *icon + "\n";
  entry += "Terminal=false\n";

  const std::string temporary = linkfile + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return errno;
  int error = 0;
  // The content is flushed before the rename, so that after a crash the final name does not stand
  // for unwritten data.
  if (!writeall(fd, entry) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
    error = errno != 0 ? errno : EIO;
  if (::close(fd) != 0 && error == 0)
    error = errno;
  if (error == 0 && std::rename(temporary.c_str(), linkfile.c_str()) != 0)
    error = errno;
  if (error != 0)
    ::unlink(temporary.c_str());
  return error;
}
