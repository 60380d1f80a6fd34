#ifndef KV_BRIDGE_HELPCLIENT_H
#define KV_BRIDGE_HELPCLIENT_H

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

/// The client of the help browser `qmhelp`: it keeps the browser's
/// settings, starts the browser with the top page on its command line,
/// sends it every requested page and starts it again when it has ended.
///
/// The browser is started by argument vector in a session of its own, with
/// one end of a sequenced-packet socket pair as its descriptor 3 (named by
/// QMHELP_IPC_FD=3); the client keeps the other end, close-on-exec, so no
/// other child of the process holds it. A request is one packet: the mode
/// byte 0 and the page's address. The browser counts as running while its
/// end shows no hang-up; letting it go closes the client's end, which the
/// browser takes as its quit, and an ended browser is reaped without
/// waiting (waitpid with WNOHANG), at once or at a later call.
///
/// Failures are printed on the standard output and leave the page unshown.
///
/// Thread: any; one mutex guards the whole state.
class HelpClient {
public:
  /// `home`: the folder that relative settings are taken from (the JNI
  /// library's own). The defaults: the browser "qmhelp" and the help
  /// folder "KestravaHelp/" in it, the top page "index.htm".
  explicit HelpClient(std::string home);
  /// Lets the browser go.
  ~HelpClient();
  HelpClient(const HelpClient&) = delete;
  HelpClient& operator=(const HelpClient&) = delete;

  /// Stores the settings. `reuse` non-zero: one browser shows every page;
  /// zero: each page ends the running browser and starts a new one.
  /// `folder` is put in front of every page as it is (it ends with "/").
  void setup(int32_t reuse, const std::string& browser, const std::string& folder, const std::string& toppage);

  /// Shows a page: the help folder and `page`, or `page` alone when it
  /// begins with "http:/" or "file:/".
  void show(const std::string& page);

  /// Lets the browser go, so that it ends.
  void quit();

  /// The process id of the browser held, -1 when none.
  pid_t browser() const;
  /// The program and its arguments that a start runs.
  std::vector<std::string> commandline() const;

private:
  std::vector<std::string> commandlinelocked() const;
  std::string resolved(const std::string& path) const;
  bool running() const;
  bool start();
  bool send(const std::string& text);
  void letgo();
  void reap();

  const std::string home_;
  mutable std::mutex mutex_;
  int32_t reuse_ = 0;
  std::string browser_;
  std::string folder_;
  std::string toppage_;
  int socket_ = -1;
  pid_t pid_ = -1;
  /// Browsers let go of that have not yet been reaped.
  std::vector<pid_t> ending_;
};

#endif
