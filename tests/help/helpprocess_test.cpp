#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bridge/helpclient.h"
#include "platform/spawn.h"
#include "tests/support/waitfor.h"

// The real help browser on the offscreen platform, driven by the help
// client and by raw packets. What it shows is read from the history it
// publishes after every page.

namespace {

namespace fs = std::filesystem;

// The folder of the JNI library, which holds the browser and its pages in
// KestravaHelp/.
const fs::path programs = fs::path(KV_QMHELP).parent_path().parent_path();
const fs::path pages = programs / "KestravaHelp";

std::string readfile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The history text of a single page of the help set, as the browser shows
// it from its absolute path.
std::string entry(const std::string& name, const std::string& title)
{
  const std::string url = "file://" + (pages / name).string();
  return url + "\r" + title + "\r" + url + "\r";
}

// The state letter of a process ('Z' for ended and not yet reaped), or 0
// when there is no such process any more.
char processstate(pid_t pid)
{
  const std::string stat = readfile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

bool ended(pid_t pid)
{
  const char state = processstate(pid);
  return state == 0 || state == 'Z';
}

class HelpProcessTest : public testing::Test {
protected:
  void SetUp() override
  {
    runtime_ = fs::temp_directory_path() /
               ("kvhelp-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(runtime_);
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    ::setenv("KV_URL_OPENER", KV_FAKE_OPENER, 1);
    ::setenv("KV_FAKE_OPENER_LOG", opened().c_str(), 1);
  }
  void TearDown() override { fs::remove_all(runtime_); }

  fs::path historyfile(pid_t pid) const { return runtime_ / "qmhelp" / ("history-" + std::to_string(pid)); }
  fs::path opened() const { return runtime_ / "opened"; }

  // Waits until the browser has published `text`; on a timeout the
  // comparison shows what it published instead.
  void expecthistory(pid_t pid, const std::string& text) const
  {
    waitfor([&] { return readfile(historyfile(pid)) == text; });
    EXPECT_EQ(readfile(historyfile(pid)), text);
  }

  fs::path runtime_;
};

// The client's side of the help set beside the browser.
class HelpClientTest : public HelpProcessTest {
protected:
  void TearDown() override
  {
    const pid_t pid = client_.browser();
    client_.quit();
    if (pid > 0)
      waitfor([pid] { return ended(pid); });
    HelpProcessTest::TearDown();
  }
  HelpClient client_{programs.string()};
};

TEST_F(HelpClientTest, CommandLines)
{
  const std::string home = programs.string();
  EXPECT_EQ(client_.commandline(),
            (std::vector<std::string>{home + "/KestravaHelp/qmhelp", home + "/KestravaHelp/index.htm"}));
  client_.setup(1, "/opt/x y/qmhelp", "/opt/help \"q\"/", "top.htm");
  EXPECT_EQ(client_.commandline(), (std::vector<std::string>{"/opt/x y/qmhelp", "/opt/help \"q\"/top.htm"}));
  client_.setup(1, "bin/qmhelp", "pages/", "");
  EXPECT_EQ(client_.commandline(), (std::vector<std::string>{home + "/bin/qmhelp"}));
}

TEST_F(HelpClientTest, StartsReusesAndRestartsTheBrowser)
{
  client_.setup(1, "KestravaHelp/qmhelp", "KestravaHelp/", "index.htm");
  client_.show("mainwindow.htm");
  const pid_t first = client_.browser();
  ASSERT_GT(first, 0);
  const std::string main = entry("mainwindow.htm", "The main window");
  expecthistory(first, "1\r" + main);

  client_.show("linechart.htm");
  EXPECT_EQ(client_.browser(), first);
  const std::string chart = entry("linechart.htm", "The line chart");
  expecthistory(first, "2\r" + main + chart);

  // Killed, it is started again for the next page, and the ended one is reaped.
  ASSERT_EQ(::kill(first, SIGKILL), 0);
  ASSERT_TRUE(waitfor([first] { return ended(first); }));
  client_.show("textlog.htm");
  const pid_t second = client_.browser();
  ASSERT_GT(second, 0);
  EXPECT_NE(second, first);
  expecthistory(second, "1\r" + entry("textlog.htm", "The text log"));
  EXPECT_EQ(processstate(first), 0);

  // Let go, it ends.
  client_.quit();
  EXPECT_EQ(client_.browser(), -1);
  EXPECT_TRUE(waitfor([second] { return ended(second); }));
}

TEST_F(HelpClientTest, WithoutReuseEveryPageHasABrowserOfItsOwn)
{
  client_.setup(0, "KestravaHelp/qmhelp", "KestravaHelp/", "index.htm");
  client_.show("mainwindow.htm");
  const pid_t first = client_.browser();
  expecthistory(first, "1\r" + entry("mainwindow.htm", "The main window"));
  client_.show("progress.htm");
  const pid_t second = client_.browser();
  EXPECT_NE(second, first);
  EXPECT_TRUE(waitfor([first] { return ended(first); }));
  expecthistory(second, "1\r" + entry("progress.htm", "The progress window"));
}

TEST_F(HelpClientTest, AddressesAreSentWithoutTheHelpFolder)
{
  client_.setup(1, "KestravaHelp/qmhelp", "KestravaHelp/", "index.htm");
  const std::string file = "file://" + (pages / "linechart.htm").string();
  client_.show("http://example.org/?127.0.0.1");
  client_.show(file);
  const std::string expected = "http://example.org/?127.0.0.1\n" + file + "\n";
  waitfor([&] { return readfile(opened()) == expected; });
  EXPECT_EQ(readfile(opened()), expected);
}

TEST_F(HelpClientTest, AMissingBrowserIsReported)
{
  client_.setup(1, "nothing-here/qmhelp", "KestravaHelp/", "index.htm");
  testing::internal::CaptureStdout();
  client_.show("mainwindow.htm");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot create Help process.\n");
  EXPECT_EQ(client_.browser(), -1);
}

TEST_F(HelpClientTest, TheBrowserHoldsOnlyItsSocket)
{
  // A descriptor of the client that is not close-on-exec must not reach it.
  const fs::path marker = runtime_ / "marker";
  std::ofstream(marker) << "x";
  const int leak = ::open(marker.c_str(), O_RDONLY);
  ASSERT_GE(leak, 0);
  client_.show("mainwindow.htm");
  ::close(leak);
  const pid_t pid = client_.browser();
  expecthistory(pid, "1\r" + entry("mainwindow.htm", "The main window"));

  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  std::vector<std::string> sockets;
  for (const auto& fd : fs::directory_iterator(fds)) {
    const std::string target = fs::read_symlink(fd.path()).string();
    EXPECT_NE(target, marker.string()) << "fd " << fd.path().filename();
    if (target.rfind("socket:", 0) == 0)
      sockets.push_back(fd.path().filename().string());
  }
  EXPECT_EQ(sockets, std::vector<std::string>{"3"});
  for (int fd : {0, 1, 2})
    EXPECT_TRUE(fs::exists(fds / std::to_string(fd)));
}

// The browser driven by raw packets on a socket of the test's own.
class HelpPacketTest : public HelpProcessTest {
protected:
  void SetUp() override
  {
    HelpProcessTest::SetUp();
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    kvp::SpawnRequest request;
    request.argv = {KV_QMHELP};
    request.passfd = ends[1];
    request.environment = {"QMHELP_IPC_FD=3"};
    pid_ = kvp::spawnprocess(request).pid;
    ::close(ends[1]);
    socket_ = ends[0];
    ASSERT_GT(pid_, 0);
  }
  void TearDown() override
  {
    if (socket_ >= 0)
      ::close(socket_);
    if (pid_ > 0)
      ::waitpid(pid_, nullptr, 0);
    HelpProcessTest::TearDown();
  }

  void sendpacket(const std::string& packet) const
  {
    EXPECT_EQ(::send(socket_, packet.data(), packet.size(), MSG_NOSIGNAL), static_cast<ssize_t>(packet.size()));
  }
  void showpage(const std::string& text) const { sendpacket(std::string(1, '\0') + text); }
  std::string path(const std::string& name) const { return (pages / name).string(); }

  pid_t pid_ = -1;
  int socket_ = -1;
};

TEST_F(HelpPacketTest, ABadIndexLeavesTheHistory)
{
  const std::string main = entry("mainwindow.htm", "The main window");
  const std::string chart = entry("linechart.htm", "The line chart");
  const std::string log = entry("textlog.htm", "The text log");
  showpage(path("mainwindow.htm"));
  expecthistory(pid_, "1\r" + main);
  // An index above the one entry that follows.
  showpage(path("linechart.htm") + "\r2\rx\rTx\rLx\r");
  expecthistory(pid_, "2\r" + main + chart);
  // A valid one replaces the history; the page by request comes after it.
  showpage(path("textlog.htm") + "\r1\rx\rTx\rLx\r");
  expecthistory(pid_, "2\rx\rTx\rLx\r" + log);
}

TEST_F(HelpPacketTest, AnOversizedPacketIsDropped)
{
  showpage(path("mainwindow.htm"));
  const std::string main = entry("mainwindow.htm", "The main window");
  expecthistory(pid_, "1\r" + main);
  std::string oversized = std::string(1, '\0') + path("linechart.htm");
  oversized.resize(64 * 1024 + 1, '\0');
  sendpacket(oversized);
  std::string largest = std::string(1, '\0') + path("textlog.htm");
  largest.resize(64 * 1024, '\0');
  sendpacket(largest);
  expecthistory(pid_, "2\r" + main + entry("textlog.htm", "The text log"));
}

TEST_F(HelpPacketTest, ExternalAddressesGoToTheDesktop)
{
  const std::vector<std::string> external = {"http://example.org/?127.0.0.1", "https://127.0.0.1/x.htm",
                                             "mailto:someone@example.org", "file://" + path("linechart.htm")};
  std::string expected;
  for (const std::string& url : external) {
    showpage(url);
    expected += url + "\n";
  }
  waitfor([&] { return readfile(opened()) == expected; });
  EXPECT_EQ(readfile(opened()), expected);
  // The opener did not learn the name of the browser's socket.
  EXPECT_FALSE(fs::exists(opened().string() + ".ipc"));
  // None entered the history, and none was taken for a page still to come.
  showpage(path("mainwindow.htm"));
  expecthistory(pid_, "1\r" + entry("mainwindow.htm", "The main window"));
}

TEST_F(HelpPacketTest, TheEndOfTheSocketEndsTheBrowser)
{
  showpage(path("mainwindow.htm"));
  expecthistory(pid_, "1\r" + entry("mainwindow.htm", "The main window"));
  ::close(socket_);
  socket_ = -1;
  int status = -1;
  ASSERT_TRUE(waitfor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }));
  pid_ = -1;
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
