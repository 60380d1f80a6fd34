#ifndef KV_UI_INIFILE_H
#define KV_UI_INIFILE_H

#include <QString>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

/// The text form of the layout file: lines of bytes, a section beginning
/// at a line that holds exactly its name in square brackets, one value to a
/// line after it. Lines end with LF; a CR at the end of a line is no part
/// of it, so files written with CR LF read alike.
///
/// Reading is sequential, as from a text file: `seek` goes back to the
/// start and reads on to a header, the value readers take the lines after
/// it one by one, past the next header too. A value that is not an integer
/// ends the reading: from then on every seek and every read fails.
class inireader {
public:
  /// What `open` found at the path.
  enum class opening {
    opened,     ///< a regular file, read
    missing,    ///< nothing of that name
    notregular, ///< a folder, a fifo, a device or a socket (a link is followed): not opened
    toolarge,   ///< a regular file of more than `largest` bytes: not read
    failed,     ///< it cannot be examined, opened or read (errno)
  };
  /// The longest layout file read: far beyond what the writer makes (the
  /// windows' numbers, a browser and nine recent files).
  static constexpr int64_t largest = 1 << 20;

  inireader() = default;
  /// The lines of `bytes`.
  explicit inireader(std::string_view bytes);
  /// Reads the file at `path`, only when it is a regular file of at most
  /// `largest` bytes: a fifo would hold the start-up in its open and a
  /// device could be read for ever. Anything but `opened` leaves no lines.
  opening open(const QString& path);

  /// From the start of the file to the line after `header`; false when no
  /// line is `header` or the reading has ended.
  bool seek(std::string_view header);
  /// The next line; false at the end of the file or once the reading ended.
  bool line(std::string& text);
  /// The next line without taking it.
  bool peek(std::string& text) const;
  /// Each target in turn from the next lines, a decimal integer that fits
  /// 32 bits with blanks around it allowed: a target whose line is missing
  /// at the end of the file keeps its value. False when a line holds no
  /// integer (the reading ends there; the targets read before it keep what
  /// was read) or the reading had ended.
  bool integers(std::initializer_list<int32_t*> targets);
  /// The reading ended at a value that is not an integer.
  bool failed() const { return failed_; }

private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
  bool failed_ = false;
};

/// The text of a layout file, built section by section and written in one
/// piece: to a temporary file beside the target that replaces the target
/// only once it is whole, so that a failure or a crash midway leaves the old
/// file as it was. Lines end with LF.
class iniwriter {
public:
  void header(std::string_view name);
  void integer(int32_t value);
  /// A line of text; false, with nothing added, when it holds a CR or a LF
  /// (it would make lines of its own).
  bool line(std::string_view text);
  const std::string& text() const { return text_; }

  /// Writes the text to `path`; false when the file cannot be made or
  /// written (every write, the sync to the disk and the replacement are
  /// checked: a full disk fails), the old file untouched. A path that
  /// names something other than a regular file (a link is followed) is
  /// left as it is and fails.
  bool commit(const QString& path) const;

private:
  std::string text_;
};

/// A text that fits one line of the layout file.
bool oneline(std::string_view text);

#endif
