/*
 * Starts a help browser as a child process and hands it page addresses over a socket pair. show()
 * drives the rest: it reaps old children, keeps, replaces or starts a browser, then sends one
 * packet. Public methods take the mutex and private helpers rely on it being held, because it is
 * not recursive. start() sets socket_ and pid_ together; letgo() clears both and parks the pid in
 * ending_ until reap() collects it.
 */
#include "bridge/helpclient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/spawn.h"

namespace {

// The largest packet the browser takes: the mode byte and the text.
constexpr size_t maxpacket = 64 * 1024;

void say(const char* line)
{
  std::fputs(line, stdout);
  std::fflush(stdout);
}

bool beginswith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

HelpClient::HelpClient(std::string home)
    : home_(std::move(home)), browser_("KestravaHelp/qmhelp"), folder_("KestravaHelp/"), toppage_("index.htm")
{
}

HelpClient::~HelpClient() { quit(); }

std::string HelpClient::resolved(const std::string& path) const
{
  // An empty setting stays empty rather than becoming the home folder.
  if (path.empty() || path.front() == '/')
    return path;
  return home_ + "/" + path;
}

void HelpClient::setup(int32_t reuse, const std::string& browser, const std::string& folder,
                       const std::string& toppage)
{
  std::lock_guard lock(mutex_);
  reuse_ = reuse;
  browser_ = browser;
  folder_ = folder;
  toppage_ = toppage;
}

std::vector<std::string> HelpClient::commandlinelocked() const
{
  std::vector<std::string> argv{resolved(browser_)};
  if (!toppage_.empty())
    argv.push_back(resolved(folder_) + toppage_);
  return argv;
}

std::vector<std::string> HelpClient::commandline() const
{
  std::lock_guard lock(mutex_);
  return commandlinelocked();
}

pid_t HelpClient::browser() const
{
  std::lock_guard lock(mutex_);
  return pid_;
}

bool HelpClient::running() const
{
  if (socket_ < 0)
    return false;
  pollfd state{socket_, POLLOUT, 0};
  const int ready = ::poll(&state, 1, 0);
  // A result of 0 means the send buffer is full without a hang-up, so the browser still counts as
  // running.
  return ready >= 0 && (ready == 0 || (state.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0);
}

bool HelpClient::start()
{
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
    return false;
  kvp::SpawnRequest request;
  request.argv = commandlinelocked();
  request.detached = true;
  request.passfd = ends[1];
  request.environment = {"QMHELP_IPC_FD=3"};
  const kvp::Spawned started = kvp::spawnprocess(request);
  ::close(ends[1]);
  // The browser's end is already closed here; a copy kept open would hide the hang-up that
  // running() looks for.
  if (started.pid < 0) {
    ::close(ends[0]);
    return false;
  }
  socket_ = ends[0];
  pid_ = started.pid;
  return true;
}

bool HelpClient::send(const std::string& text)
{
  std::string packet(1, '\0');
  packet += text;
  // The mode byte counts, so the longest text is 65535 bytes.
  if (packet.size() > maxpacket)
    return false;
  ssize_t sent;
  do
    sent = ::send(socket_, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(packet.size());
}

void HelpClient::letgo()
{
  if (socket_ >= 0)
    ::close(socket_);
  socket_ = -1;
  if (pid_ > 0)
    ending_.push_back(pid_);
  pid_ = -1;
  reap();
}

void HelpClient::reap()
{
  std::erase_if(ending_, [](pid_t pid) {
    int status = 0;
    pid_t done;
    do
      done = ::waitpid(pid, &status, WNOHANG);
    while (done < 0 && errno == EINTR);
    // 0 means still running, so the pid stays; a reaped pid or an error such as ECHILD drops it.
    return done != 0;
  });
}

void HelpClient::show(const std::string& page)
{
  std::lock_guard lock(mutex_);
  reap();
  if (reuse_ != 0 && pid_ > 0) {
    if (!running()) {
      letgo();
      if (!start()) {
        say("Cannot recreate Help process.\n");
        return;
      }
    }
  } else {
    // With reuse on, this branch runs only when no browser is held, so start() overwrites no open
    // socket.
    if (reuse_ == 0)
      letgo();
    if (!start()) {
      say("Cannot create Help process.\n");
      return;
    }
  }
  const bool whole = beginswith(page, "http:/") || beginswith(page, "file:/");
  // With home "/opt/kv" and the default folder, "a.htm" goes out as "/opt/kv/KestravaHelp/a.htm".
  if (!send(whole ? page : resolved(folder_) + page))
    say("Cannot send the page to Help.\n");
}

void HelpClient::quit()
{
  std::lock_guard lock(mutex_);
  letgo();
}
