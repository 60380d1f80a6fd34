/*
 * Checks the text that says why no user interface can be shown, over rows of environment
 * variables: empty when nothing stands in the way, otherwise one prefix and the reasons found. The
 * fixture supplies a folder with a listening socket for the Wayland rows, and a real X server is
 * started for the rows in which an X display opens. Those rows also receive the open connection,
 * which stays null in the others.
 */
#include "ui/uiapplication.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/ui/displayvariables.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string nodisplay = "no display for the user interface: ";

// A private X server on a display of its own, which does not reset when its
// last client leaves; absent when the program Xvfb cannot be started.
class XServer {
public:
  XServer()
  {
    int ends[2];
    if (pipe(ends) != 0)
      return;
    // The child finds the pipe's write end by this number. pipe() sets no close-on-exec flag, so
    // the descriptor stays open across the spawn.
    const std::string fd = std::to_string(ends[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0", "64x64x24",
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const bool spawned =
        posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before reading: while it is open, a server that
    // dies without writing would never bring the end of the pipe, and read() would block for good.
    close(ends[1]);
    // A failed spawn leaves the process number unspecified, and the destructor must not signal it.
    if (!spawned)
      pid_ = 0;
    // The server writes its display number once it accepts clients; the pipe
    // ends empty when it cannot start.
    std::string number;
    char c;
    while (spawned && read(ends[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(ends[0]);
    if (!number.empty())
      display_ = ":" + number;
  }
  ~XServer()
  {
    // Zero means no server was started, and kill() with 0 would signal the test's own process
    // group.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  /// The server's display name, empty when it did not start.
  const std::string& display() const { return display_; }

private:
  pid_t pid_ = 0;
  std::string display_;
};

// A folder serves as the runtime folder, with a listening socket in it that
// plays a Wayland compositor and a file that is no socket.
class DisplayProblem : public testing::Test {
protected:
  void SetUp() override
  {
    // mkdtemp() writes the folder's name over the X's, so the pattern is a writable array.
    char pattern[] = "/tmp/kvdisplayXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    runtime_ = pattern;
    compositor_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = runtime_ + "/kv-wayland";
    // copy() adds no terminator; the zeroed address and the byte held back supply it.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(compositor_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Nothing here accepts: a connect to a listening Unix socket succeeds while its queue has
    // room, which is enough to pass for a compositor.
    ASSERT_EQ(listen(compositor_, 8), 0);
    std::ofstream(runtime_ + "/kv-plain") << "not a socket";
  }

  void TearDown() override
  {
    close(compositor_);
    fs::remove_all(runtime_);
  }

  std::string runtime_;
  int compositor_ = -1;
};

TEST_F(DisplayProblem, ThePlatformsTheToolkitWouldTryInItsOrder)
{
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  // The row for a socket handed over names this descriptor, so the pair is closed only after the
  // loop.
  const std::string handed = std::to_string(pair[0]);
  const std::string wayland = runtime_ + "/kv-wayland";
  struct Case {
    const char* name;
    std::map<std::string, std::string> variables;
    std::string problem; // empty: a platform can be opened
  } cases[] = {
      {"nothing set: X, without a display name", {}, nodisplay + "X display: DISPLAY is not set"},
      {"an X display that no server serves", {{"DISPLAY", ":77"}}, nodisplay + "X display \":77\" cannot be opened"},
      {"not a display name", {{"DISPLAY", "nohost"}}, nodisplay + "X display \"nohost\" is not a display name"},
      {"offscreen needs no display", {{"QT_QPA_PLATFORM", "offscreen"}}, ""},
      {"minimal, in capitals and with arguments", {{"QT_QPA_PLATFORM", "Minimal:enable_fonts"}}, ""},
      {"X alone by name", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":77"}}, nodisplay + "X display \":77\" cannot be opened"},
      {"the toolkit falls back to the next platform listed",
       {{"QT_QPA_PLATFORM", "xcb;offscreen"}, {"DISPLAY", ":77"}},
       ""},
      {"a list of nothing", {{"QT_QPA_PLATFORM", ";"}}, nodisplay + "QT_QPA_PLATFORM names no platform"},
      {"a platform that cannot be tried here is left to the toolkit", {{"QT_QPA_PLATFORM", "vnc"}}, ""},
      {"a compositor in the runtime folder", {{"WAYLAND_DISPLAY", "kv-wayland"}, {"XDG_RUNTIME_DIR", runtime_}}, ""},
      {"a compositor by its full path", {{"WAYLAND_DISPLAY", wayland}}, ""},
      {"a Wayland display without a compositor, then X",
       {{"WAYLAND_DISPLAY", "kv-none"}, {"XDG_RUNTIME_DIR", runtime_}, {"DISPLAY", ":77"}},
       nodisplay + "Wayland display \"" + runtime_ + "/kv-none\" cannot be opened; X display \":77\" cannot be opened"},
      {"a Wayland session asks for wayland-0", {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_RUNTIME_DIR", runtime_}},
       nodisplay + "Wayland display \"" + runtime_ + "/wayland-0\" cannot be opened; X display: DISPLAY is not set"},
      {"an X session does not", {{"XDG_SESSION_TYPE", "x11"}, {"XDG_RUNTIME_DIR", runtime_}},
       nodisplay + "X display: DISPLAY is not set"},
      {"Wayland without a runtime folder", {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "kv-wayland"}},
       nodisplay + "Wayland display \"kv-wayland\": XDG_RUNTIME_DIR is not set"},
      {"a file that is no socket", {{"QT_QPA_PLATFORM", "wayland-egl"}, {"WAYLAND_DISPLAY", runtime_ + "/kv-plain"}},
       nodisplay + "Wayland display \"" + runtime_ + "/kv-plain\" cannot be opened"},
      {"a socket handed over", {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_SOCKET", handed}}, ""},
      {"a handed-over number that is no socket", {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_SOCKET", "0x"}},
       nodisplay + "Wayland socket \"0x\" is not an open socket"},
  };
  // One platform that opens is enough: "xcb;offscreen" with display :77 unserved gives no problem,
  // while kv-none and then :77 gives both reasons, joined by a semicolon. The rows with :77 need a
  // machine on which no server has that display.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DisplayVariables variables(c.variables);
    UIApplication::XConnection kept;
    EXPECT_EQ(UIApplication::displayproblem(&kept), c.problem);
    // Even the rows without a problem keep nothing, as none of them gets there through an X
    // display.
    EXPECT_EQ(kept, nullptr) << "a connection kept though no X display opened";
  }
  close(pair[0]);
  close(pair[1]);
}

TEST_F(DisplayProblem, AnXDisplayThatAServerServesOpensOnItsScreensOnly)
{
  // Declared outside the loop, the server outlives the connections of all rows. Each closes at the
  // end of its row, which may leave the server without a client until the next.
  const XServer server;
  if (server.display().empty())
    GTEST_SKIP() << "Xvfb cannot be started";
  struct Case {
    const char* name;
    std::map<std::string, std::string> variables;
    std::string problem;
  } cases[] = {
      {"its display", {{"DISPLAY", server.display()}}, ""},
      {"its first screen, named", {{"DISPLAY", server.display() + ".0"}}, ""},
      {"a screen it lacks", {{"DISPLAY", server.display() + ".1"}},
       nodisplay + "X display \"" + server.display() + ".1\" has no such screen"},
      {"after a Wayland display without a compositor",
       {{"WAYLAND_DISPLAY", "kv-none"}, {"XDG_RUNTIME_DIR", runtime_}, {"DISPLAY", server.display()}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DisplayVariables variables(c.variables);
    UIApplication::XConnection kept;
    EXPECT_EQ(UIApplication::displayproblem(&kept), c.problem);
    // The connection that opened is handed over, still open.
    ASSERT_EQ(kept != nullptr, c.problem.empty());
    if (kept) {
      EXPECT_EQ(xcb_connection_has_error(kept.get()), 0);
    }
  }
}

} // namespace
