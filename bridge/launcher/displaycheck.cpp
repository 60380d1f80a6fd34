/*
 * Predicts whether a message box can be shown by turning the environment into an ordered list of
 * platform names and probing these until one succeeds. A probe that connects closes its connection
 * again before it returns, and the environment is read anew at each call, so no state is kept.
 */
#include "bridge/launcher/displaycheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace kvlauncher {

namespace {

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
  // Each pass takes the piece up to the next ';' or the end: "xcb;offscreen" gives 0 to 3, then 4
  // to 13, and start = 14 ends the loop.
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

bool xdisplayopens()
{
  if (!std::getenv("DISPLAY"))
    return false;
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen);
  // The error test must come first, as a failed connection has no setup to read. The screen
  // number, 1 for ":0.1", must also exist on the server.
  const bool opened = xcb_connection_has_error(connection) == 0 && screen >= 0 &&
                      screen < xcb_setup_roots_length(xcb_get_setup(connection));
  xcb_disconnect(connection);
  return opened;
}

bool waylandanswers()
{
  // This variable hands over an already connected descriptor, so there is no path to try.
  if (std::getenv("WAYLAND_SOCKET"))
    return true;
  const char* named = std::getenv("WAYLAND_DISPLAY");
  std::string path = named && *named ? named : "wayland-0";
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
      return false;
    path = std::string(runtime) + "/" + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that fills sun_path exactly is refused too, so a terminating zero remains after the
  // copy.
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

} // namespace

bool displayavailable()
{
  for (const std::string& name : platformstotry()) {
    if (name == "xcb" ? xdisplayopens() : name.starts_with("wayland") ? waylandanswers() : true)
      return true;
  }
  return false;
}

} // namespace kvlauncher
