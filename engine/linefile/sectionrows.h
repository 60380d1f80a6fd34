#ifndef KV_ENGINE_LINEFILE_SECTIONROWS_H
#define KV_ENGINE_LINEFILE_SECTIONROWS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/tsvreader.h"

class orgfileclass;

/// Answers of the section routines of the line-file parser.
inline constexpr int8_t sectionread = 0;         ///< read (also: absent)
inline constexpr int8_t sectionfailed = -1;      ///< bad content, reported
inline constexpr int8_t sectionbadsequence = -2; ///< variant rows out of sequence, reported
inline constexpr int8_t sectionnomemory = -3;    ///< memory ran out
inline constexpr int8_t sectionaborted = -4;     ///< an abort request arrived while reading

/// State of one parse of a sectioned line text, handed to every section
/// routine as its user data.
struct lineparse {
  char* text = nullptr;           ///< the (normalised) text being parsed
  orgfileclass* record = nullptr; ///< made by the OPERATION TABLE
  std::vector<size_t> oprows;     ///< where each operation's row begins in the text
};

/// Whether an abort request asks the parser to stop.
bool parseabortrequested();

/// Logs a failure of the parse in red, followed by the place it refers to:
/// "  in SECTION, line N.\n" with N counted from 1 in the whole text.
void reportat(const tsvreader& reader, const char* section, const char* place, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

/// The data rows of the open section, one at a time, split into fields.
/// Empty lines carry no data and are skipped, so a section's body may begin
/// with the line end after its opening tag and may hold blank lines; numbered
/// tables count only data rows. Columns are counted from 0 here and from 1
/// in messages. Every failure is logged with the section and the text line.
class sectionrow {
public:
  sectionrow(tsvreader& reader, const char* section) : reader_(reader), section_(section) {}

  /// Moves to the next data row.
  /// @return false at the end of the section or when an abort was requested
  /// (`aborted` tells which).
  bool next();
  bool aborted() const { return aborted_; }

  const char* line() const { return line_; }
  size_t size() const { return fields_.size(); }
  /// The field, empty beyond the last one.
  std::string_view field(size_t column) const;
  std::string text(size_t column) const { return std::string(field(column)); }

  /// Logs `format` and the row's place; answers `sectionfailed`.
  int8_t fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  /// The same, answering `code`.
  int8_t failwith(int8_t code, const char* message);

  /// Reads a whole number within [low, high]; an empty or missing field
  /// gives `fallback`. Logs and answers false on a bad field.
  bool whole(size_t column, int32_t& value, int32_t fallback, int32_t low, int32_t high);
  /// The same, with the field required.
  bool requiredwhole(size_t column, int32_t& value, int32_t low, int32_t high);
  /// A byte-sized number (0 to 255); empty gives `fallback`.
  bool byte(size_t column, uint8_t& value, uint8_t fallback);
  /// A floating-point number; empty gives `fallback`.
  bool real(size_t column, double& value, double fallback);
  /// The same, with the field required.
  bool requiredreal(size_t column, double& value);

  /// Checks the row number in column 0 against the position of the row.
  /// @return false after logging `message` (or a bad-number failure).
  bool numbered(int32_t position, const char* message);

private:
  bool wholeorfallback(size_t column, int32_t& value, const int32_t* fallback, int32_t low, int32_t high);
  bool realorfallback(size_t column, double& value, const double* fallback);

  tsvreader& reader_;
  const char* section_;
  const char* line_ = nullptr;
  std::vector<std::string_view> fields_;
  bool aborted_ = false;
};

#endif
