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

// A suffix that no other save picks at the same time: the process, a
// count and a random draw. Exclusive creation catches what it misses.
std::string temporarysuffix()
{
  static std::atomic<uint32_t> count{0};
  uint64_t draw = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    draw ^= (static_cast<uint64_t>(device()) << 32) | device();
  } catch (const std::exception&) {
    // The clock and the count alone.
  }
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%ld-%" PRIu32 "-%016" PRIx64 ".part", static_cast<long>(::getpid()),
                count.fetch_add(1), draw);
  return suffix;
}

} // namespace

replacingfile::~replacingfile() { discard(); }

replacingfile::opening replacingfile::open(const std::string& target)
{
  discard();
  // The target as it is now: absent, or a regular file whose rights the
  // replacement takes over.
  mode_t rights = 0666;
  bool existing = false;
  struct stat status {};
  if (::lstat(target.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode))
      return opening::notregular;
    rights = status.st_mode & 0777;
    existing = true;
  } else if (errno != ENOENT) {
    return opening::failed;
  }

  // A new name beside the target, never one that exists (a link planted
  // under it included).
  int fd = -1;
  std::string name;
  for (int attempt = 0; attempt < namestried && fd < 0; ++attempt) {
    name = target + temporarysuffix();
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, rights);
    if (fd < 0 && errno != EEXIST)
      return opening::failed;
  }
  if (fd < 0)
    return opening::failed;
  // The creation mask may have narrowed the rights of an existing target.
  if (existing && ::fchmod(fd, rights) != 0) {
    ::close(fd);
    ::unlink(name.c_str());
    return opening::failed;
  }
  std::FILE* stream = ::fdopen(fd, "w");
  if (stream == nullptr) {
    ::close(fd);
    ::unlink(name.c_str());
    return opening::failed;
  }
  target_ = target;
  temporary_ = std::move(name);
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
  written = written && ::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!written)
    ::unlink(temporary_.c_str());
  temporary_.clear();
  return written;
}

void replacingfile::discard()
{
  if (stream_ == nullptr)
    return;
  std::fclose(stream_);
  stream_ = nullptr;
  ::unlink(temporary_.c_str());
  temporary_.clear();
}
