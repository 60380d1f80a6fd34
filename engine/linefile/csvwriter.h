#ifndef KV_ENGINE_LINEFILE_CSVWRITER_H
#define KV_ENGINE_LINEFILE_CSVWRITER_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/text/qmstring.h"

class orgfileclass;

/// Builds a comma-separated line text (the form `readcsvtext` reads) in a
/// `QMString`, so that the reader gives back what was written: text values
/// are quoted where the reader would cut them, percentages sum to 100 as
/// written, and the finished text is checked against the reader's line
/// room. The balanced-line writers of the multi-product layer and of the
/// product build their texts with it.
///
/// The first append that runs out of memory ends the text: nothing more is
/// appended and `failed` answers true.
///
/// Memory: the buffer is the caller's. Thread: one writer per buffer.
class csvwriter {
public:
  /// The most characters of a line the reader takes.
  static constexpr size_t lineroom = 3071;
  /// The most characters of a link's description and position text.
  static constexpr size_t linktextroom = 255;

  explicit csvwriter(QMString& text) : text_(text) {}
  csvwriter(const csvwriter&) = delete;
  csvwriter& operator=(const csvwriter&) = delete;

  /// Appends a piece formatted with the printf rules.
  void add(const char* format, ...) __attribute__((format(printf, 2, 3)));
  /// Appends the separator line: 51 '@' and a line end.
  void separator();
  /// One text value as a field, without the comma: quoted (inner quotes
  /// doubled) when it holds a comma or a quote; cut to `room` characters
  /// first.
  void value(std::string_view text, size_t room = std::string_view::npos);
  /// `value` for the first field of a line, also quoted when it begins
  /// with ';' or '@' (the reader would take the line for a comment or a
  /// separator).
  void firstvalue(std::string_view text);
  /// One text value as a field, always quoted, inner quotes doubled.
  void quoted(std::string_view text);

  /// "%.3f," per share and a line end. When the shares sum to 100 within
  /// the reader's tolerance, the rounding of the largest share takes up
  /// what the others' roundings left, so the written shares sum to exactly
  /// 100.000.
  void percents(const std::vector<float>& shares);
  /// ";Operation,Variant\n", then per operation of the line its number and
  /// "1," or "0," for each of `count` variants, as `member` answers.
  void members(int32_t operations, int32_t count, const std::function<bool(int32_t row, int32_t v)>& member);
  /// The separator and the graph positions: ";Precedence position
  /// information\n", ";Pos X,Pos Y,\n", per operation "%d,%d,\n" (truncated
  /// toward zero, held within the reader's 0 to 32767).
  void positions(const orgfileclass& line);
  /// The separator and the links: ";Number Of Link Information\n", the
  /// count, the comment line `columns`, and per link its number,
  /// description, red, green, blue, fixed letter, type name, "-1,0," and
  /// position text (description and position cut to 255 characters).
  void links(const orgfileclass& line, const char* columns);

  /// The type field of a workstation of kind `kind` and its comma:
  /// "Robotized,", "Automated," or, for any other kind, "Manual,".
  void kind(uint8_t kind);

  /// Names the line that the next append begins, for `toolong`.
  void nameline(std::string name);

  /// A line of the text over the reader's line room.
  struct longline {
    uint32_t number = 0; ///< from 1; 0 when every line fits
    size_t length = 0;
    std::string name; ///< as `nameline` gave it; empty when none
  };
  /// The first line of the text over the reader's line room.
  longline toolong() const;

  /// Whether an append ran out of memory.
  bool failed() const { return failed_; }
  /// Whether every line of the text fits the reader's line room; otherwise
  /// logs which line is too long.
  bool linesfit() const;

private:
  QMString& text_;
  bool failed_ = false;
  std::vector<std::pair<size_t, std::string>> names_; ///< where a named line begins, and its name
};

/// Writes a finished text to an open file and flushes it.
/// @return false when a write failed (a full disk, a closed stream).
bool writetextfile(std::FILE* file, const QMString& text);

#endif
