/*
 * Copies single files and whole folder trees, making each copy or link under a hidden temporary
 * name in the destination's own folder and then renaming it to its final name. The shared folder
 * matters because rename cannot move a file between file systems. The folder walk recurses into
 * real folders and hands every other entry to the file routine. The first failure ends the walk
 * and is passed up unchanged, so files placed before it stay in place.
 */
#include "installer/placefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

PlaceFailure systemfailure(const fs::path& path, int error)
{
  return {path, std::strerror(error)};
}

// Writes the whole of `size` bytes from `data`.
bool writeblock(int fd, const char* data, size_t size)
{
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR)
      continue;
    // A result of 0 counts as failure too, or the loop could spin without progress.
    if (written <= 0)
      return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Copies what `from` reads to `to`; 0 or the errno value of the failure.
int copycontent(int from, int to)
{
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return errno;
    if (got == 0)
      return 0;
    // A write of 0 bytes sets no errno, so EIO stands in when errno is 0; returning 0 here would
    // read as success.
    if (!writeblock(to, buffer.data(), static_cast<size_t>(got)))
      return errno != 0 ? errno : EIO;
  }
}

// The new file's name beside the destination, one the folder does not hold.
std::string newname(const fs::path& destination)
{
  // For "lib/a.so" this gives "lib/.a.so.new-XXXXXX"; mkostemp needs the six X at the end and
  // replaces them in place.
  return (destination.parent_path() / ("." + destination.filename().string() + ".new-XXXXXX")).string();
}

// Writes a copy of the regular file `source` (opened as `from`, its status
// `info`) under a new name beside `destination`; the name, or the failure.
std::optional<PlaceFailure> writecopy(int from, const struct stat& info, const fs::path& destination,
                                      std::string& written)
{
  std::string name = newname(destination);
  const int to = ::mkostemp(name.data(), O_CLOEXEC);
  if (to < 0)
    return systemfailure(destination, errno);
  int error = copycontent(from, to);
  // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100755 becomes
  // 0755. Unlike a mode given at creation, fchmod is not cut by the umask.
  if (error == 0 && ::fchmod(to, info.st_mode & 07777) != 0)
    error = errno;
  // Some file systems report a failed write only on close; an earlier error takes precedence.
  if (::close(to) != 0 && error == 0)
    error = errno;
  if (error != 0) {
    ::unlink(name.c_str());
    return systemfailure(destination, error);
  }
  // Set only on success; from here the caller has to rename or remove the file.
  written = name;
  return std::nullopt;
}

} // namespace

std::optional<PlaceFailure> placefile(const fs::path& source, const fs::path& destination)
{
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0)
    return systemfailure(source, errno);
  std::string written;
  if (S_ISLNK(info.st_mode)) {
    std::error_code error;
    // The link's text is taken over as it stands, so a relative target is resolved from the
    // destination's folder afterwards.
    const fs::path target = fs::read_symlink(source, error);
    if (error)
      return PlaceFailure{source, error.message()};
    written = newname(destination);
    // A free name: made unique as a file, then replaced by the link.
    const int fd = ::mkostemp(written.data(), O_CLOEXEC);
    if (fd < 0)
      return systemfailure(destination, errno);
    ::close(fd);
    ::unlink(written.c_str());
    if (::symlink(target.c_str(), written.c_str()) != 0)
      return systemfailure(destination, errno);
  } else if (S_ISDIR(info.st_mode)) {
    return PlaceFailure{source, "it is a folder, not a file"};
  } else if (!S_ISREG(info.st_mode)) {
    return PlaceFailure{source, "it is not a regular file"};
  } else {
    // O_NOFOLLOW makes the open fail if a link has taken the file's place since the lstat.
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (from < 0)
      return systemfailure(source, errno);
    const auto failed = writecopy(from, info, destination, written);
    ::close(from);
    if (failed)
      return failed;
  }
  if (::rename(written.c_str(), destination.c_str()) != 0) {
    // Saved first, because unlink may overwrite errno.
    const int error = errno;
    ::unlink(written.c_str());
    return systemfailure(destination, error);
  }
  return std::nullopt;
}

std::optional<PlaceFailure> placefolder(const fs::path& source, const fs::path& destination, int& placed)
{
  struct stat info {};
  if (::lstat(destination.c_str(), &info) == 0) {
    // lstat does not follow links, so a link to a folder is refused here as well.
    if (!S_ISDIR(info.st_mode))
      return PlaceFailure{destination, "it is a file, not a folder"};
  } else if (errno != ENOENT || ::mkdir(destination.c_str(), 0755) != 0) {
    return systemfailure(destination, errno);
  }
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  // The list is complete before anything is placed, so a failure to read this folder leaves none
  // of its entries half done.
  for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error))
    entries.push_back(*it);
  if (error)
    return PlaceFailure{source, error.message()};
  std::sort(entries.begin(), entries.end());
  for (const fs::directory_entry& entry : entries) {
    const fs::path into = destination / entry.path().filename();
    std::optional<PlaceFailure> failed;
    // is_directory follows links; the second test sends a link to a folder to `placefile`, which
    // copies it as a link instead of walking its target.
    if (entry.is_directory(error) && !entry.is_symlink(error)) {
      failed = placefolder(entry.path(), into, placed);
    } else {
      failed = placefile(entry.path(), into);
      if (!failed)
        ++placed;
    }
    if (failed)
      return failed;
  }
  return std::nullopt;
}
