#ifndef KV_HELP_HELPIPC_H
#define KV_HELP_HELPIPC_H

#include <QObject>

#include <string>

class QSocketNotifier;

/// The browser's end of the help IPC: a sequenced-packet socket inherited
/// from the client. A packet is a mode byte (0: show the page, 1: only set
/// the top page) and the request text, at most `maxpacket` bytes in all;
/// a longer packet or one of another mode is dropped. The end of the
/// stream, or a failure of the socket, means quit.
class HelpIpc : public QObject {
  Q_OBJECT
public:
  static constexpr size_t maxpacket = 64 * 1024;
  /// The environment variable that names the inherited descriptor.
  static constexpr const char* variable = "QMHELP_IPC_FD";

  /// Takes the descriptor the environment names, removes the name from the
  /// environment at once (children of the browser must not see it) and
  /// keeps the descriptor from them (close on exec). -1 when no socket is
  /// named.
  static int takefromenvironment();

  /// Listens on `fd` (not owned) through the event loop.
  HelpIpc(int fd, QObject* parent = nullptr);

  /// Reads every packet that is waiting, without waiting for more. The
  /// event loop calls it whenever the socket is readable; the program also
  /// calls it once at its start, so that a request sent before the window
  /// existed comes before the first-page timer.
  void readpending();

signals:
  void request(int mode, const std::string& text);
  void closed();

private:

  int fd_;
  QSocketNotifier* notifier_;
};

#endif
