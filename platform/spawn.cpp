/*
 * Starts programs with posix_spawn and turns their end into a shell-like exit code. spawnprocess
 * has SpawnSetup::prepare describe the child's signals, descriptors and folder, builds the
 * argument and environment arrays and starts the child; runprocess adds the wait through waitexit.
 * Whoever calls spawnprocess directly has to reap the child.
 */
#include "platform/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace kvp {

namespace {

// The caller's environment with the request's entries replacing those of
// the same name.
std::vector<std::string> childenvironment(const std::vector<std::string>& overrides)
{
  std::vector<std::string> result;
  auto nameof = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string text = *entry;
    bool replaced = false;
    for (const std::string& over : overrides)
      replaced = replaced || nameof(over) == nameof(text);
    // Dropping the old entry avoids a name that occurs twice: LANG=C with the override LANG=de
    // leaves only LANG=de.
    if (!replaced)
      result.push_back(std::move(text));
  }
  result.insert(result.end(), overrides.begin(), overrides.end());
  return result;
}

// The result points into texts, which must outlive it and stay unchanged while it is used. The
// closing null marks the end of the array for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
  std::vector<char*> result;
  for (std::string& text : texts)
    result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Owns the attributes and file actions of one start.
class SpawnSetup {
public:
  SpawnSetup()
  {
    ::posix_spawnattr_init(&attributes_);
    ::posix_spawn_file_actions_init(&actions_);
  }
  ~SpawnSetup()
  {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attributes_);
    // The child has its own duplicates by now, so the caller's copies can go.
    if (passcopy_ >= 0)
      ::close(passcopy_);
    if (outputcopy_ >= 0)
      ::close(outputcopy_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Answers 0 or an errno value. The child carries out the file actions in the order they are
  // added here, so that order matters.
  int prepare(const SpawnRequest& request)
  {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Without these flags posix_spawn ignores the mask and the default set stored below.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (request.detached)
      flags |= POSIX_SPAWN_SETSID;
    int error = ::posix_spawnattr_setflags(&attributes_, flags);
    if (error == 0)
      error = ::posix_spawnattr_setsigmask(&attributes_, &none);
    if (error == 0)
      error = ::posix_spawnattr_setsigdefault(&attributes_, &all);
    if (error == 0 && request.passfd >= 0) {
      // A copy above 3, so that the duplication onto 3 always happens
      // (a descriptor that already is 3 would keep its close-on-exec flag).
      passcopy_ = ::fcntl(request.passfd, F_DUPFD_CLOEXEC, 10);
      // fcntl reports through errno, unlike the posix_spawn calls, which return their error.
      if (passcopy_ < 0)
        return errno;
      error = ::posix_spawn_file_actions_adddup2(&actions_, passcopy_, 3);
    }
    for (int fd = 0; error == 0 && request.silent && fd <= 2; ++fd)
      error = ::posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    if (error == 0 && request.outputfd >= 0) {
      // A copy above 3 as well, out of the way of the descriptor passed as 3.
      outputcopy_ = ::fcntl(request.outputfd, F_DUPFD_CLOEXEC, 10);
      if (outputcopy_ < 0)
        return errno;
      // Added after the /dev/null actions, so that with silent the output still reaches outputfd.
      error = ::posix_spawn_file_actions_adddup2(&actions_, outputcopy_, 1);
    }
    // Has to follow both duplications, since it closes the copies they read from (numbered 10 or
    // higher). It starts at 4 when descriptor 3 is passed on.
    if (error == 0)
      error = ::posix_spawn_file_actions_addclosefrom_np(&actions_, request.passfd >= 0 ? 4 : 3);
    if (error == 0 && !request.folder.empty())
      error = ::posix_spawn_file_actions_addchdir_np(&actions_, request.folder.c_str());
    return error;
  }

  posix_spawnattr_t* attributes() { return &attributes_; }
  posix_spawn_file_actions_t* actions() { return &actions_; }

private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
  int passcopy_ = -1;
  int outputcopy_ = -1;
};

} // namespace

Spawned spawnprocess(const SpawnRequest& request)
{
  Spawned result;
  if (request.argv.empty() || request.argv.front().empty()) {
    // Makes runprocess answer 127 for an empty command, as for a program that is not found.
    result.error = ENOENT;
    return result;
  }
  SpawnSetup setup;
  if (int error = setup.prepare(request); error != 0) {
    result.error = error;
    return result;
  }
  // Copies, because the pointer arrays need writable text; they must live until posix_spawn
  // returns.
  std::vector<std::string> arguments = request.argv;
  std::vector<std::string> environment = childenvironment(request.environment);
  std::vector<char*> argv = pointers(arguments);
  std::vector<char*> envp = pointers(environment);
  pid_t pid = -1;
  int error = request.searchpath
                  ? ::posix_spawnp(&pid, argv[0], setup.actions(), setup.attributes(), argv.data(), envp.data())
                  : ::posix_spawn(&pid, argv[0], setup.actions(), setup.attributes(), argv.data(), envp.data());
  if (error != 0) {
    result.error = error;
    return result;
  }
  result.pid = pid;
  return result;
}

int waitexit(pid_t pid)
{
  int status = 0;
  pid_t done;
  // A signal handled in the caller may interrupt the wait, which is then simply taken up again.
  do
    done = ::waitpid(pid, &status, 0);
  while (done < 0 && errno == EINTR);
  if (done < 0)
    return 126;
  // A child ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

int runprocess(const SpawnRequest& request)
{
  Spawned started = spawnprocess(request);
  if (started.pid < 0)
    return started.error == ENOENT ? 127 : 126;
  return waitexit(started.pid);
}

} // namespace kvp
