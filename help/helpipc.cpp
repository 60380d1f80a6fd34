/*
 * Takes over an inherited socket and turns its packets into signals. takefromenvironment yields
 * the checked descriptor, the constructor ties it to a notifier, and readpending drains it,
 * emitting request for each valid packet and closed once the socket ends or fails.
 */
#include "help/helpipc.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <QSocketNotifier>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

int HelpIpc::takefromenvironment()
{
  const char* named = std::getenv(variable);
  const std::string text = named != nullptr ? named : "";
  ::unsetenv(variable);
  int fd = -1;
  // The whole text must be one number: "7" gives 7, while "7x", " 7" and "-1" are refused.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || fd < 0)
    return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode))
    return -1;
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags < 0 || ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) != 0)
    return -1;
  return fd;
}

HelpIpc::HelpIpc(int fd, QObject* parent)
    : QObject(parent), fd_(fd), notifier_(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
  connect(notifier_, &QSocketNotifier::activated, this, &HelpIpc::readpending);
}

void HelpIpc::readpending()
{
  // One byte more than a packet may hold, so that a longer one is seen
  // (MSG_TRUNC answers its real length) and dropped whole.
  std::vector<char> buffer(maxpacket + 1);
  for (;;) {
    const ssize_t size = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (size < 0 && errno == EINTR)
      continue;
    if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return;
    // An ended socket stays readable, so without disabling the notifier the event loop would call
    // this again and again.
    if (size <= 0) {
      notifier_->setEnabled(false);
      emit closed();
      return;
    }
    if (static_cast<size_t>(size) > maxpacket)
      continue;
    // At least one byte was received here, so the mode byte exists and size - 1 below cannot wrap.
    const int mode = static_cast<unsigned char>(buffer[0]);
    if (mode != 0 && mode != 1)
      continue;
    // The text ends at its first NUL, if any.
    std::string_view text(buffer.data() + 1, static_cast<size_t>(size) - 1);
    text = text.substr(0, text.find('\0'));
    emit request(mode, std::string(text));
  }
}
