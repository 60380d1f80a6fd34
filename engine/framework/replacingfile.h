#ifndef KV_ENGINE_FRAMEWORK_REPLACINGFILE_H
#define KV_ENGINE_FRAMEWORK_REPLACINGFILE_H

#include <cstdio>
#include <string>

/// A text file that takes the place of its target only once it is written
/// whole. The text goes to a new temporary file beside the target, made
/// exclusively (it never reuses or follows an existing name) with the
/// rights the target has, or that a new file would get; `commit` syncs it
/// and renames it over the target. Until then the target stays as it was,
/// and a file that is dropped, or whose commit fails, removes its own
/// temporary file and nothing else.
///
/// The temporary name is short whatever the target's ("." and 16 hex
/// digits and ".part") and is reached through the target's folder, held
/// open from `open` to the commit: every target that the file system takes,
/// a name of its longest and a path of its longest included, can be saved.
///
/// The target must be a regular file or not exist: anything else (a
/// folder, a device, a fifo, a socket, a symbolic link) is refused, never
/// written to or replaced. The replacement belongs to whoever saves, and a
/// hard link to the old file keeps the old text.
class replacingfile {
public:
  enum class opening {
    opened,     ///< the temporary file is open for writing
    notregular, ///< the target exists and is not a regular file
    failed,     ///< the target cannot be examined or no temporary file be made (errno)
  };

  replacingfile() = default;
  /// Drops a file that was not committed.
  ~replacingfile();
  replacingfile(const replacingfile&) = delete;
  replacingfile& operator=(const replacingfile&) = delete;

  /// Opens a temporary file for `target` (a file open before is dropped).
  opening open(const std::string& target);
  /// The open temporary file; null when none is open.
  std::FILE* stream() const { return stream_; }
  /// Writes out, syncs and closes the temporary file and renames it to the
  /// target. False (the temporary file removed, the target untouched) when
  /// any of it fails or no file is open.
  bool commit();
  /// Closes and removes the temporary file; nothing when none is open.
  void discard();

private:
  int folder_ = -1;      // the target's folder, open
  std::string name_;     // the target's name in it
  std::string temporary_; // the temporary file's name in it
  std::FILE* stream_ = nullptr;
};

#endif
