#ifndef KV_TESTS_UI_OWNXSERVER_H
#define KV_TESTS_UI_OWNXSERVER_H

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

/// An X server of the test's own (Xvfb) with one screen of `size`
/// ("1280x1024"): a key the test holds down there reaches no other test;
/// its display becomes the process's while it runs.
class OwnXServer {
public:
  explicit OwnXServer(const std::string& size = "1280x1024")
  {
    int ends[2];
    if (pipe(ends) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The reading end goes first: it may be descriptor 3 itself.
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    // -displayfd: the server takes a free display number and writes it, a
    // line, once it accepts connections. -noreset: it does not start afresh
    // between the test's two runs.
    std::string program = "Xvfb", fd = "-displayfd", three = "3", tcp = "-nolisten", none = "tcp",
                noreset = "-noreset", screen = "-screen", zero = "0", geometry = size + "x24";
    char* argv[] = {program.data(), fd.data(),      three.data(), tcp.data(),      none.data(),
                    noreset.data(), screen.data(), zero.data(),  geometry.data(), nullptr};
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv, environ) != 0)
      pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    // The number comes within seconds, or the server is not usable.
    std::string number;
    char c = 0;
    pollfd ready{ends[0], POLLIN, 0};
    while (pid_ != 0 && poll(&ready, 1, 10000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(ends[0]);
    if (number.empty())
      return;
    const char* old = std::getenv("DISPLAY");
    olddisplay_ = old != nullptr ? old : "";
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
  }
  ~OwnXServer()
  {
    if (!display_.empty())
      setenv("DISPLAY", olddisplay_.c_str(), 1);
    if (pid_ != 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;

  bool running() const { return !display_.empty(); }

private:
  pid_t pid_ = 0;
  std::string display_, olddisplay_;
};

#endif
