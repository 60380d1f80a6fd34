#include "platform/prompts/displayprobe.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

std::string quoted(const std::string& text)
{
  return '"' + text + '"';
}

// The platforms the toolkit tries, by name, in its order: it takes the first
// of them that it can open, and ends the process when it can open none.
std::vector<std::string> platformstotry()
{
  std::vector<std::string> names;
  const char* listed = std::getenv("QT_QPA_PLATFORM");
  const std::string chosen = listed ? listed : "";
  if (chosen.empty()) {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    if (std::getenv("WAYLAND_DISPLAY") || (session && std::string(session) == "wayland"))
      names.emplace_back("wayland");
    names.emplace_back("xcb");
    return names;
  }
  size_t start = 0;
  while (start <= chosen.size()) {
    const size_t end = std::min(chosen.find(';', start), chosen.size());
    std::string name = chosen.substr(start, end - start);
    name = name.substr(0, name.find(':'));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!name.empty())
      names.push_back(name);
    start = end + 1;
  }
  return names;
}

// The X display that DISPLAY names, opened with the connection the toolkit
// makes: its parsing of the name, its sockets and its authorisation. Empty
// when it opens, else why not; the open connection goes to `keep` when given.
std::string xdisplayproblem(XConnection* keep)
{
  const char* display = std::getenv("DISPLAY");
  if (!display)
    return "X display: DISPLAY is not set";
  int screen = 0;
  XConnection connection(xcb_connect(nullptr, &screen));
  int error = xcb_connection_has_error(connection.get());
  // The connection does not check the screen the name asks for; the toolkit does.
  if (!error && (screen < 0 || screen >= xcb_setup_roots_length(xcb_get_setup(connection.get()))))
    error = XCB_CONN_CLOSED_INVALID_SCREEN;
  switch (error) {
  case 0:
    if (keep)
      *keep = std::move(connection);
    return {};
  case XCB_CONN_CLOSED_PARSE_ERR:
    return "X display " + quoted(display) + " is not a display name";
  case XCB_CONN_CLOSED_INVALID_SCREEN:
    return "X display " + quoted(display) + " has no such screen";
  default:
    return "X display " + quoted(display) + " cannot be opened";
  }
}

// A stream socket at `path` accepts a connection.
bool socketanswers(const std::string& path)
{
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path)
    return false;
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answered;
}

// The Wayland compositor the toolkit's Wayland platform would connect to.
// Empty when it answers, else why not.
std::string waylandproblem()
{
  // A compositor that starts its client hands it a connected socket.
  if (const char* handed = std::getenv("WAYLAND_SOCKET")) {
    const std::string number = handed;
    int fd = -1;
    const auto [end, failed] = std::from_chars(number.data(), number.data() + number.size(), fd);
    struct stat info{};
    if (failed == std::errc() && end == number.data() + number.size() && fstat(fd, &info) == 0 &&
        S_ISSOCK(info.st_mode))
      return {};
    return "Wayland socket " + quoted(number) + " is not an open socket";
  }
  const char* named = std::getenv("WAYLAND_DISPLAY");
  const std::string name = named ? named : "wayland-0";
  std::string path = name;
  if (name.empty() || name.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
      return "Wayland display " + quoted(name) + ": XDG_RUNTIME_DIR is not set";
    path = std::string(runtime) + "/" + name;
  }
  if (!socketanswers(path))
    return "Wayland display " + quoted(path) + " cannot be opened";
  return {};
}

} // namespace

void XDisconnect::operator()(xcb_connection_t* connection) const
{
  xcb_disconnect(connection);
}

std::string displayproblem(XConnection* keep)
{
  const std::vector<std::string> names = platformstotry();
  if (names.empty())
    return "no display for the user interface: QT_QPA_PLATFORM names no platform";
  std::string reasons;
  for (const std::string& name : names) {
    std::string reason;
    if (name == "xcb")
      reason = xdisplayproblem(keep);
    else if (name.starts_with("wayland"))
      reason = waylandproblem();
    // Any other platform, "offscreen" and "minimal" among them, needs no
    // display that could be tried here.
    if (reason.empty())
      return {};
    reasons += (reasons.empty() ? "" : "; ") + reason;
  }
  return "no display for the user interface: " + reasons;
}

