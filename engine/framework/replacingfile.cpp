#include "engine/framework/replacingfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <exception>
#include <random>

namespace {

// Names tried before giving up when every one is taken.
constexpr int namestried = 64;

// A name in the target's folder that no other save picks at the same time:
// the process, a count and a random draw, mixed into 16 hex digits, so that
// it stays short whatever the target's name. Exclusive creation catches
// what it misses.
std::string temporaryname()
{
  static std::atomic<uint32_t> count{0};
  uint64_t draw = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  draw ^= (static_cast<uint64_t>(::getpid()) << 32) ^ count.fetch_add(1);
  try {
    std::random_device device;
    draw ^= (static_cast<uint64_t>(device()) << 32) | device();
  } catch (const std::exception&) {
    // The clock, the process and the count alone.
  }
  // The finaliser of splitmix64: every bit of the draw moves every digit.
  draw = (draw ^ (draw >> 30)) * 0xBF58476D1CE4E5B9u;
  draw = (draw ^ (draw >> 27)) * 0x94D049BB133111EBu;
  draw ^= draw >> 31;
  char name[32];
  std::snprintf(name, sizeof name, ".%016" PRIx64 ".part", draw);
  return name;
}

// Closes `fd` and keeps the errno of the failure that made it go.
void closekeepingerrno(int fd)
{
  const int error = errno;
  ::close(fd);
  errno = error;
}

} // namespace

replacingfile::~replacingfile() { discard(); }

replacingfile::opening replacingfile::open(const std::string& target)
{
  discard();
  // The folder and the name in it: the temporary file is made through the
  // folder, so that neither its name nor its path outgrows the target's.
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  struct stat status {};
  if (name.empty())
    return ::stat(target.c_str(), &status) == 0 ? opening::notregular : opening::failed;
  const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return opening::failed;

  // The target as it is now: absent, or a regular file whose rights the
  // replacement takes over.
  mode_t rights = 0666;
  bool existing = false;
  if (::fstatat(dir, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(status.st_mode)) {
      ::close(dir);
      return opening::notregular;
    }
    rights = status.st_mode & 0777;
    existing = true;
  } else if (errno != ENOENT) {
    closekeepingerrno(dir);
    return opening::failed;
  }

  // A new name beside the target, never one that exists (a link planted
  // under it included).
  int fd = -1;
  std::string temporary;
  for (int attempt = 0; attempt < namestried && fd < 0; ++attempt) {
    temporary = temporaryname();
    fd = ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, rights);
    if (fd < 0 && errno != EEXIST)
      break;
  }
  if (fd < 0) {
    closekeepingerrno(dir);
    return opening::failed;
  }
  // The creation mask may have narrowed the rights of an existing target.
  std::FILE* stream = existing && ::fchmod(fd, rights) != 0 ? nullptr : ::fdopen(fd, "w");
  if (stream == nullptr) {
    closekeepingerrno(fd);
    ::unlinkat(dir, temporary.c_str(), 0);
    closekeepingerrno(dir);
    return opening::failed;
  }
  folder_ = dir;
  name_ = std::move(name);
  temporary_ = std::move(temporary);
  stream_ = stream;
  return opening::opened;
}

bool replacingfile::commit()
{
  if (stream_ == nullptr)
    return false;
  bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
  written = written && ::fsync(::fileno(stream_)) == 0;
  written = std::fclose(stream_) == 0 && written;
  stream_ = nullptr;
  written = written && ::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) == 0;
  if (!written)
    ::unlinkat(folder_, temporary_.c_str(), 0);
  closekeepingerrno(folder_);
  folder_ = -1;
  temporary_.clear();
  return written;
}

void replacingfile::discard()
{
  if (stream_ == nullptr)
    return;
  std::fclose(stream_);
  stream_ = nullptr;
  ::unlinkat(folder_, temporary_.c_str(), 0);
  ::close(folder_);
  folder_ = -1;
  temporary_.clear();
}
