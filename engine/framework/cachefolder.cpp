/*
 * Picks a base folder from the environment, creates the path below it one level at a time, then
 * opens the result and checks ownership and rights on the open descriptor. `folder` is set only
 * when every step succeeded; otherwise `failure` says why.
 */
#include "engine/framework/cachefolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The value of an environment variable that names an absolute path.
const char* absolutepath(const char* name)
{
  const char* value = std::getenv(name);
  // A relative value counts as unset, so a relative XDG_CACHE_HOME falls through to HOME.
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

// Makes every missing folder of `path` for the owner alone.
bool makefolders(const std::string& path, std::string& failure)
{
  // The search starts at 1 to skip the root slash: "/a/b" makes "/a", then "/a/b", where `end` is
  // npos.
  for (size_t end = path.find('/', 1); ; end = path.find('/', end + 1)) {
    const std::string prefix = path.substr(0, end);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      failure = "The folder " + prefix + " cannot be made: " + std::strerror(errno) + ".";
      return false;
    }
    if (end == std::string::npos)
      return true;
  }
}

} // namespace

bool cachefolder(std::string& folder, std::string& failure)
{
  std::string base;
  if (const char* cache = absolutepath("XDG_CACHE_HOME"); cache != nullptr)
    base = cache;
  else if (const char* home = absolutepath("HOME"); home != nullptr)
    base = std::string(home) + "/.cache";
  else {
    failure = "Neither XDG_CACHE_HOME nor HOME names a folder for the engine's own files.";
    return false;
  }
  // "/c//" becomes "/c", while a lone "/" is kept.
  while (base.size() > 1 && base.back() == '/')
    base.pop_back();
  const std::string made = base + "/Kestrava";
  if (!makefolders(made, failure))
    return false;

  // The folder itself, never through a link: ours, and ours alone.
  const int fd = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat status {};
  // Checked through the descriptor, not the path, so the tests and the `fchmod` below concern the
  // same folder even if the name changes meanwhile.
  bool own = fd >= 0 && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
  // 0755 becomes 0700; the owner's own bits stay as they are.
  if (own && (status.st_mode & 077) != 0)
    own = ::fchmod(fd, status.st_mode & 0700) == 0;
  if (fd >= 0)
    ::close(fd);
  if (!own) {
    failure = "The folder " + made + " is not a folder of this user's own.";
    return false;
  }
  folder = made;
  return true;
}
