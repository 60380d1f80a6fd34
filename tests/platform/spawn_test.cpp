/*
 * Starts real child processes through runprocess or spawnprocess and checks what reached them.
 * Most tests run the probe program, which writes its arguments, folder, descriptors, signal masks
 * and session into a report in the fixture's folder; the test reads it back through lines(), has()
 * and usersignals(). Each probe run overwrites the report, so one run's results must be checked
 * before the next run starts.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/spawn.h"
#include "platform/urlopener.h"

namespace {

namespace fs = std::filesystem;

const std::string probe = KV_SPAWNPROBE;

class SpawnTest : public testing::Test {
protected:
  void SetUp() override
  {
    folder_ = fs::temp_directory_path() / ("kvspawn-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string report() const { return (folder_ / "report").string(); }
  std::vector<std::string> lines() const
  {
    std::ifstream in(report());
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);)
      result.push_back(line);
    return result;
  }
  // The mask of a "blocked" or "ignored" line, without the signals that
  // the C library keeps for itself (32 up to SIGRTMIN).
  unsigned long long usersignals(const std::string& name) const
  {
    for (const std::string& line : lines())
      if (line.rfind(name + " ", 0) == 0) {
        unsigned long long mask = std::stoull(line.substr(name.size() + 1), nullptr, 16);
        // Signal n is bit n - 1 of the mask: where SIGRTMIN is 34, signals 32 and 33 clear bits 31
        // and 32.
        for (int signal = 32; signal < SIGRTMIN; ++signal)
          mask &= ~(1ull << (signal - 1));
        return mask;
      }
    // Without such a line every bit is set, so a missing report cannot pass for an empty mask.
    return ~0ull;
  }
  bool has(const std::string& line) const
  {
    auto all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }

  fs::path folder_;
};

TEST_F(SpawnTest, ArgumentsArriveAsGivenAndNoShellRuns)
{
  fs::path marker = folder_ / "X";
  kvp::SpawnRequest request;
  // A shell would split at the blank, run touch and so create the marker, strip the quotes and
  // expand $HOME. The empty last argument must arrive too.
  request.argv = {probe, report(), "a b", "c;touch " + marker.string(), "\"q\"", "$HOME", ""};
  ASSERT_EQ(kvp::runprocess(request), 0);
  std::vector<std::string> args;
  for (const std::string& line : lines())
    if (line.rfind("arg ", 0) == 0)
      args.push_back(line.substr(4));
  EXPECT_EQ(args, (std::vector<std::string>{"a b", "c;touch " + marker.string(), "\"q\"", "$HOME", ""}));
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(SpawnTest, ExitCodes)
{
  struct Case {
    std::vector<std::string> argv;
    std::string exitvalue;
    int expected;
  };
  // An exit code comes back as it is; a program that cannot be started and an empty argv both give
  // 127; death by a signal gives 128 plus its number, so 137 for signal 9.
  const std::vector<Case> cases = {
      {{probe, report()}, "0", 0},
      {{probe, report()}, "3", 3},
      {{(folder_ / "missing").string()}, "", 127},
      {{"/bin/sh", "-c", "kill -9 $$"}, "", 128 + 9},
      {{}, "", 127},
  };
  for (const Case& c : cases) {
    kvp::SpawnRequest request;
    request.argv = c.argv;
    request.environment = {"KV_PROBE_EXIT=" + c.exitvalue};
    EXPECT_EQ(kvp::runprocess(request), c.expected) << (c.argv.empty() ? "(no program)" : c.argv.front());
  }
}

TEST_F(SpawnTest, FolderEnvironmentAndSession)
{
  kvp::SpawnRequest request;
  request.argv = {probe, report()};
  request.folder = folder_.string();
  request.environment = {"KV_PROBE=given value"};
  request.detached = true;
  ASSERT_EQ(kvp::runprocess(request), 0);
  EXPECT_TRUE(has("cwd " + fs::canonical(folder_).string()));
  EXPECT_TRUE(has("env given value"));
  EXPECT_TRUE(has("session 1"));

  // This run replaces the report. With an empty folder the child stays in the caller's.
  request.detached = false;
  request.folder.clear();
  ASSERT_EQ(kvp::runprocess(request), 0);
  EXPECT_TRUE(has("session 0"));
  EXPECT_TRUE(has("cwd " + fs::current_path().string()));
}

TEST_F(SpawnTest, SearchesPathOnlyWhenAsked)
{
  // The copy's bare name can be found only through PATH, so the same request gives 127 until
  // searchpath is set.
  fs::copy_file(probe, folder_ / "kvprobe-on-path");
  std::string oldpath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (folder_.string() + ":" + oldpath).c_str(), 1);
  kvp::SpawnRequest request;
  request.argv = {"kvprobe-on-path", report()};
  EXPECT_EQ(kvp::runprocess(request), 127);
  request.searchpath = true;
  EXPECT_EQ(kvp::runprocess(request), 0);
  ::setenv("PATH", oldpath.c_str(), 1);
}

// The child starts with no blocked or ignored signal and with only the
// descriptors 0 to 2 and the one passed as 3, whatever the caller holds.
TEST_F(SpawnTest, SignalsAndDescriptorsStartClean)
{
  // A blocked mask and ignored signals survive an exec, so the child would inherit both of these
  // unless the spawn resets them.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &block, &old), 0);
  struct sigaction ignore {}, oldint {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &oldint);
  int leaked = ::dup(1); // no close-on-exec
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);

  kvp::SpawnRequest request;
  request.argv = {probe, report()};
  request.passfd = pair[1];
  int code = kvp::runprocess(request);

  ::sigaction(SIGINT, &oldint, nullptr);
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::close(leaked);
  // Asserted only after the caller's signal state is back: a failed assertion leaves the test at
  // once and would pass the altered state on to later tests.
  ASSERT_EQ(code, 0);
  EXPECT_EQ(usersignals("blocked"), 0u);
  EXPECT_EQ(usersignals("ignored"), 0u);
  std::vector<std::string> fds;
  for (const std::string& line : lines())
    if (line.rfind("fd ", 0) == 0)
      fds.push_back(line.substr(3));
  std::sort(fds.begin(), fds.end());
  EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2", "3"}));
  char got[8] = {};
  // The probe has exited by now, so its message is already queued. MSG_DONTWAIT turns a missing
  // one into a failure instead of a hang.
  EXPECT_EQ(::recv(pair[0], got, sizeof got, MSG_DONTWAIT), 5);
  EXPECT_STREQ(got, "probe");
  ::close(pair[0]);
  ::close(pair[1]);
}

// The child's standard output goes to the descriptor named, also beside a
// passed one, and no other descriptor of the caller reaches the child.
TEST_F(SpawnTest, OutputGoesToTheDescriptorNamed)
{
  for (const bool pass : {false, true}) {
    SCOPED_TRACE(pass ? "with a passed descriptor" : "alone");
    int out[2], pair[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    kvp::SpawnRequest request;
    request.argv = {"/bin/sh", "-c", "echo said; ls /proc/self/fd"};
    request.outputfd = out[1];
    request.passfd = pass ? pair[1] : -1;
    const kvp::Spawned started = kvp::spawnprocess(request);
    ::close(out[1]);
    ASSERT_GT(started.pid, 0);
    std::string output;
    char buffer[256];
    // The loop ends once every write end is closed, which is why the caller closes its own right
    // after the spawn. Reading before waitexit keeps a child with much output from blocking on a
    // full pipe.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
      output.append(buffer, static_cast<size_t>(n));
    EXPECT_EQ(kvp::waitexit(started.pid), 0);
    // The listing's own descriptor is the one above those the shell has.
    const std::string descriptors = pass ? "0\n1\n2\n3\n4\n" : "0\n1\n2\n3\n";
    EXPECT_EQ(output, "said\n" + descriptors);
    ::close(out[0]);
    ::close(pair[0]);
    ::close(pair[1]);
  }
}

TEST_F(SpawnTest, UrlOpenerRunsTheNamedProgramOrFails)
{
  fs::path opener = folder_ / "opener";
  {
    // The inner scope closes the script before it is run: its text must be written out, and Linux
    // refuses to execute a file that is open for writing.
    std::ofstream script(opener);
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << report() << "'\n";
  }
  fs::permissions(opener, fs::perms::owner_all);
  ::setenv("KV_URL_OPENER", opener.c_str(), 1);
  // A split address would give more than one line. The report is read at once, so the opener must
  // have finished when open returns.
  EXPECT_TRUE(kvp::urlopener().open("https://example.org/a b?x=1;y"));
  EXPECT_EQ(lines(), (std::vector<std::string>{"https://example.org/a b?x=1;y"}));
  ::setenv("KV_URL_OPENER", (folder_ / "absent").c_str(), 1);
  EXPECT_FALSE(kvp::urlopener().open("https://example.org/"));
  ::unsetenv("KV_URL_OPENER");
}

} // namespace
