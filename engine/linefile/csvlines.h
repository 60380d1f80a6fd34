#ifndef KV_ENGINE_LINEFILE_CSVLINES_H
#define KV_ENGINE_LINEFILE_CSVLINES_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

/// The lines of a comma-separated line text, one at a time, each split
/// into fields. Lines come from `readmemline` (comment lines beginning with
/// ';' are skipped; CR LF, LF CR, CR and LF end a line alike) and hold at
/// most 3071 characters. They are counted from 1 over the whole text,
/// comments included, and every failure is logged in bold red followed by
/// "  in line N.\n", so a refused text names the line to mend.
///
/// Memory: the text is only read, through a copy of the current line that
/// the fields cut. Thread: one reader per text, on one thread.
class csvlines {
public:
  /// Room of a line, its NUL included.
  static constexpr size_t room = 3072;

  enum class got : int8_t {
    line,  ///< a line was read
    end,   ///< the text is used up
    failed ///< a line too long, or an abort request; logged
  };

  explicit csvlines(char* text);
  csvlines(const csvlines&) = delete;
  csvlines& operator=(const csvlines&) = delete;

  /// Reads the next line that is not a comment and restarts its fields.
  got next();
  /// `next`; at the end of the text shows `missing` in a message box, or,
  /// with `box` false, logs it.
  /// @return true when a line was read.
  bool need(const char* missing, bool box = true);

  /// The current line, whole until the first field is taken.
  const char* line() const { return line_; }
  /// Its number, from 1.
  uint32_t number() const { return number_; }

  /// The next field of the current line, cut out of it.
  /// @return the field, or null when the line has no further field.
  char* field();

  /// Logs the message and the current line; answers false.
  bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  /// Logs the message and the given line; answers false.
  bool failat(uint32_t line, const char* format, ...) __attribute__((format(printf, 3, 4)));

  /// A required text field.
  bool text(const char* name, std::string& value);
  /// A whole number: `isnumber` (or `issignednumber` with `sign`), else
  /// `message` is logged; a decimal part is cut off; the number must lie
  /// within [low, high].
  bool whole(const char* name, const char* message, int64_t low, int64_t high, int32_t& value, bool sign = false);
  /// The same; an absent or empty field gives `fallback`.
  bool optionalwhole(const char* name, const char* message, int64_t low, int64_t high, int32_t fallback,
                     int32_t& value, bool sign = false);
  /// A byte (0 to 255); an absent or empty field gives `fallback`.
  bool optionalbyte(const char* name, const char* message, uint8_t fallback, uint8_t& value);
  /// A real number, at most `high` (and at least -`high` with `sign`).
  bool real(const char* name, const char* message, double high, double& value, bool sign = false);
  /// The same; an absent or empty field gives 0.
  bool optionalreal(const char* name, const char* message, double high, double& value, bool sign = false);
  /// A required field that passes `isnumber`, handed back as written.
  bool numbertext(const char* name, const char* message, const char*& value);

private:
  void vfailat(uint32_t line, const char* format, va_list args);
  bool number(const char* name, const char* message, char* field, double low, double high, double& value,
              bool sign);
  bool wholefield(const char* name, const char* message, char* found, int64_t low, int64_t high, int32_t& value,
                  bool sign);

  char* cursor_;                 ///< where the next line begins in the text
  uint32_t nextnumber_ = 1;      ///< number of the line at the cursor
  uint32_t number_ = 0;          ///< number of the current line
  char buffer_[room + 1] = {};   ///< the current line; the byte after the room stays NUL
  char* line_ = nullptr;         ///< the current line; null before the first
  char* rest_ = nullptr;         ///< where the next field begins; null when none
};

#endif
