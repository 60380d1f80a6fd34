#ifndef KV_TESTS_LAUNCHER_FAKEJAVA_H
#define KV_TESTS_LAUNCHER_FAKEJAVA_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace kvtest {

/// Writes a program `java` into `folder` that appends to `record`, for each
/// run, a line "java" followed by "arg <text>" for each argument and
/// "cwd <folder>"; it answers `versionexit` to "-version" and 0 otherwise.
inline void writefakejava(const std::filesystem::path& folder, const std::filesystem::path& record,
                          int versionexit = 0)
{
  const std::filesystem::path java = folder / "java";
  {
    std::ofstream script(java);
    script << "#!/bin/sh\n"
           << "{ echo java; for a in \"$@\"; do echo \"arg $a\"; done; echo \"cwd $(pwd -P)\"; } >> '"
           << record.string() << "'\n"
           << "[ \"$1\" = -version ] && exit " << versionexit << "\nexit 0\n";
  }
  std::filesystem::permissions(java, std::filesystem::perms::owner_all);
}

/// The lines of a text file.
inline std::vector<std::string> filelines(const std::filesystem::path& path)
{
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

struct Captured {
  int exitcode = -1;  // the exit status, or 128 + the signal that ended it
  int signal = 0;     // the signal that ended it, 0 when it exited
  std::string output; // the standard output
};

/// Runs `argv` (argv[0] a path) in `folder` with `environment` ("NAME=value"
/// entries replacing the caller's of the same name, a "NAME" alone removing
/// it) and captures its standard
/// output; its standard error goes to the file `errors` when one is named.
inline Captured runcaptured(const std::vector<std::string>& argv, const std::string& folder,
                            const std::vector<std::string>& environment, const std::filesystem::path& errors = {})
{
  std::vector<std::string> envtexts;
  auto nameof = [](const std::string& e) { return e.substr(0, e.find('=')); };
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    for (const std::string& over : environment)
      replaced = replaced || nameof(over) == nameof(*e);
    if (!replaced)
      envtexts.emplace_back(*e);
  }
  for (const std::string& over : environment)
    if (over.find('=') != std::string::npos)
      envtexts.push_back(over);
  std::vector<std::string> args = argv;
  std::vector<char*> argp, envp;
  for (std::string& a : args)
    argp.push_back(a.data());
  argp.push_back(nullptr);
  for (std::string& e : envtexts)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  Captured result;
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0)
    return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  if (!errors.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  if (error == 0) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipefd[0], buffer, sizeof buffer)) > 0;)
      result.output.append(buffer, static_cast<size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  ::close(pipefd[0]);
  return result;
}

} // namespace kvtest

#endif
