/*
 * Publishes a text as a file of this process. The path is fixed at construction from the
 * environment; `write` then checks the folder, fills a temporary file beside the target and
 * renames it over the target. A failure on the way answers false and leaves the file published
 * earlier as it was.
 */
#include "help/historyfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// The folder exists, or is made, as a real folder of this user that no one
// else may enter.
bool ownfolder(const std::string& folder)
{
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return false;
  // `lstat` does not follow a symbolic link, so a link in the folder's place fails the directory
  // test even when it leads to a folder of this user.
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
    return false;
  return (status.st_mode & 0077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

bool writeall(int fd, const std::string& text)
{
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    // A signal that came before a byte was written is no failure: the same part is tried again.
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0)
      return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

} // namespace

std::string HistoryFile::pathfor(long pid)
{
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime != '/')
    return {};
  return std::string(runtime) + "/qmhelp/history-" + std::to_string(pid);
}

HistoryFile::HistoryFile() : path_(pathfor(static_cast<long>(::getpid()))) {}

bool HistoryFile::write(const std::string& text) const
{
  if (path_.empty())
    return false;
  const std::string folder = path_.substr(0, path_.rfind('/'));
  if (!ownfolder(folder))
    return false;
  const std::string temporary = path_ + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  const bool written = writeall(fd, text);
  // `close` comes first so that it runs even after a failed write; the rename is reached only with
  // the whole text written.
  if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), path_.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}
