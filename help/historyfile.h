#ifndef KV_HELP_HISTORYFILE_H
#define KV_HELP_HISTORYFILE_H

#include <string>

/// Where the browser publishes its history after every page:
/// $XDG_RUNTIME_DIR/qmhelp/history-<pid>, readable by its owner alone,
/// written to a temporary name and renamed so that a reader never sees half
/// of it. Without XDG_RUNTIME_DIR, or when the folder is not the user's
/// own, nothing is written.
class HistoryFile {
public:
  /// The file of the process `pid` under the current environment; empty
  /// when there is none.
  static std::string pathfor(long pid);

  HistoryFile();
  const std::string& path() const { return path_; }
  /// Answers whether the text was written.
  bool write(const std::string& text) const;

private:
  std::string path_;
};

#endif
