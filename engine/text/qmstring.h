#ifndef KV_ENGINE_TEXT_QMSTRING_H
#define KV_ENGINE_TEXT_QMSTRING_H

#include <cstdarg>
#include <cstdint>

/// A growable text buffer. The engine builds its output texts (solution
/// text, station table, memo) in it. The block grows to 1024 bytes on the
/// first append and then by a quarter of itself at a time.
///
/// Memory: the buffer owns its block and frees it when destroyed; whoever
/// takes the text out copies it.
class QMString {
public:
  char* text = nullptr;       ///< the text, NUL-terminated once anything was appended
  char* end = nullptr;        ///< where the next append goes (text + length)
  const char* lineend = "\n"; ///< carried with the buffer; the appends do not use it
  int32_t length = 0;         ///< characters held, without the NUL
  int32_t capacity = 0;       ///< bytes in the block

  QMString() = default;
  ~QMString();
  QMString(const QMString&) = delete;
  QMString& operator=(const QMString&) = delete;

  /// Appends a NUL-terminated text.
  /// @return false when the block cannot be grown; the buffer is then unchanged.
  bool addtext(const char* piece);

  /// Formats with the printf rules and appends the result with `addtext`.
  /// The formatted piece has no length limit.
  /// @return false when memory runs out; the buffer is then unchanged.
  bool addtextf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  /// `addtextf` with the arguments in a list (which the call uses up).
  bool vaddtextf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
};

#endif
