#ifndef KV_UI_TXTLOG_H
#define KV_UI_TXTLOG_H

#include <QTextEdit>

#include <array>
#include <cstdint>
#include <string>

/// The rich text log: the engine's log lines, each in the colours of its
/// runs.
///
/// A write adds to the current line or completes it: a text beginning with a
/// carriage return replaces the unfinished last line, a final line feed
/// completes the line, a final carriage return does not. The style word of a
/// write (COLORREF colour in the low 24 bits, high byte 1 for bold, 0 for
/// plain black) becomes a run of the line; the runs are applied when the line
/// is complete. Before a line starts, the oldest lines go until the log, with
/// two characters counted for each line break, stays below 32000 characters.
///
/// Thread: window thread only.
class TxtLogPane : public QTextEdit {
  Q_OBJECT
public:
  /// The most runs recorded for one line; further runs of it stay black.
  static constexpr int maxruns = 128;
  /// The log is kept below this length.
  static constexpr int loglimit = 32000;

  explicit TxtLogPane(QWidget* parent = nullptr);

  /// Writes `text` (Latin-1 bytes, null for none) in `style`. The text is
  /// read, never written.
  void write(uint32_t style, const char* text);
  /// The log's length with two characters for every line's break.
  int loglength() const;
  /// A place in the log: what is written after it, the line under way
  /// included, is `since` it.
  int64_t mark() const;
  /// The lines written since `mark` that the log still holds, joined by line
  /// feeds.
  QString since(int64_t mark) const;

private:
  struct Run {
    int32_t start, length;
    uint32_t style;
  };

  int linecount() const;
  // A log offset (two characters a break) as a document position.
  int documentposition(int offset) const;
  // Appends `text` as a new last line after deleting the first `k` lines.
  void addline(int k, const QString& text);
  void applyruns();

  std::array<Run, maxruns> runs_{};
  int runcount_ = 0;
  int position_ = 0;       // insertion offset, two characters a break
  bool atlinestart_ = true;
  bool haslines_ = false;  // the document's first block is a line of the log
  int64_t dropped_ = 0;    // lines deleted from the top since the log began
};

/// The pane `WriteTxtLog` writes to; null when there is no text-log window.
void SetTxtLogPane(TxtLogPane* pane);

/// Writes to the text log, unless the main window is closing or no text-log
/// window exists. Thread: window thread.
void WriteTxtLog(uint32_t style, const char* text);
/// `WriteTxtLog` with a string.
void WriteTxtLogStr(uint32_t style, const std::string& text);

/// The text log's current place (`TxtLogPane::mark`); 0 without a pane.
/// Thread: window thread.
int64_t TxtLogMark();
/// What the log got since `mark`, at most its last `lines` lines, with
/// surrounding blanks trimmed; empty without a pane. Thread: window thread.
QString TxtLogSince(int64_t mark, int lines);
/// `text` for a box, followed by the last lines the log got since `mark`
/// (what the engine said about a failure), one box line each.
QString WithLogReason(const QString& text, int64_t mark);

#endif
