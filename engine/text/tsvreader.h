#ifndef KV_ENGINE_TEXT_TSVREADER_H
#define KV_ENGINE_TEXT_TSVREADER_H

#include <cstdint>

class tsvreader;

/// A section routine: reads the open section of the reader. A negative
/// answer is a failure that stops the caller; zero or positive is success.
using sectionroutine = int8_t (*)(tsvreader& reader, void* user);

/// Reader of tab-separated text divided into named sections: a section
/// begins with "<" NAME ">" and ends with "</" NAME ">".
///
/// It works in place on a text it does not own. To hand out a section, a
/// line or a field as a NUL-terminated text it overwrites the one character
/// that follows it with a NUL (a cut) and remembers the place; every cut is
/// undone when the reader moves on, so the text is whole again whenever no
/// section is open. Texts handed out stay valid until the next call that
/// moves the same level (section, line, field).
///
/// Memory: the text must be writable and outlive the reader. Thread: one
/// reader per text, on one thread.
class tsvreader {
public:
  /// With `normalise` set, first rewrites the text with `normalizetext`.
  tsvreader(char* text, uint8_t normalise);
  /// Undoes every cut (`closeall`).
  ~tsvreader();
  tsvreader(const tsvreader&) = delete;
  tsvreader& operator=(const tsvreader&) = delete;

  /// Rewrites the text in place, only ever shortening it: CR LF and LF CR
  /// become one LF; a run of tabs before a line end or the end of the text
  /// is dropped; every other CR becomes LF.
  void normalizetext();

  /// Opens the named section (null: the whole text, without a cut), after
  /// undoing every cut of the previous one. The body begins right after the
  /// opening tag's '>'. A name of 125 characters or more logs "Section name
  /// too long." in red.
  /// @return false when the name is too long or either tag is missing.
  bool opensection(const char* name);

  /// The text after the first occurrence of `key` in the open section when
  /// a tab follows it, else null (later occurrences are not tried). It runs
  /// on to the end of the section; callers read what stands at its start.
  const char* sectionvalue(const char* key) const;

  /// Undoes every cut; no section is open.
  void closesection();

  /// Restarts the lines at the body.
  /// @return false when no section is open.
  bool rewindlines();

  /// The next line of the section that does not begin with "//"; an empty
  /// line is answered as an empty text.
  /// @return the line, or null when the lines are used up.
  const char* nextline();

  /// Undoes the line cut; no further lines.
  void closelines();

  /// Restarts the fields at the current line.
  /// @return false when there is no current line.
  bool startfields();

  /// The next tab-separated field of the current line; a field enclosed in
  /// double quotes is answered without them. When the fields are used up it
  /// answers empty texts until n fields were handed out, then null. At the
  /// very end of a line (an empty line, or a line ending in a tab) the first
  /// call answers null before the padding starts.
  const char* nextfield(unsigned n);

  /// Undoes the field cuts; no further fields.
  void closefields();

  /// `closefields`, `closelines`, `closesection`.
  void closeall();

  /// Opens the section, runs the routine on it, then undoes every cut.
  /// @return 0 when the section cannot be opened, else the routine's answer.
  int8_t readsection(const char* name, sectionroutine routine, void* user);

  /// The whole text.
  const char* text() const { return text_; }

  /// The number, from 1, of the text line on which `place` stands; for
  /// messages. Counting goes on from the place asked for last, so asking in
  /// text order costs one pass over the text.
  uint32_t linenumber(const char* place) const;

private:
  void restorelinecut();

  char* text_;                              ///< the whole text (not owned)
  char* body_ = nullptr;                    ///< first character of the open section's body
  char* currentline_ = nullptr;             ///< the line last handed out
  char* sectionstart_ = nullptr;            ///< where the open section's opening tag begins
  char* endcut_ = nullptr;                  ///< the closing tag's '<', replaced by NUL
  char* nextline_ = nullptr;                ///< where the next line begins
  char* linecut_ = nullptr;                 ///< the current line's LF, replaced by NUL
  char* nextfield_ = nullptr;               ///< where the next field begins
  char* tabcut_ = nullptr;                  ///< the tab after the current field, replaced by NUL
  char* quotecut_ = nullptr;                ///< the current field's closing quote, replaced by NUL
  unsigned fieldcount_ = 0;                 ///< fields handed out for the current line
  mutable const char* countedto_ = nullptr; ///< `linenumber`: place counted last
  mutable uint32_t countedline_ = 1;        ///< `linenumber`: its line
};

#endif
