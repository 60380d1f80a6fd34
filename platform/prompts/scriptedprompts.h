#ifndef KV_PLATFORM_SCRIPTEDPROMPTS_H
#define KV_PLATFORM_SCRIPTEDPROMPTS_H

#include <QFile>
#include <QStringList>

#include <vector>

#include "platform/prompts/prompts.h"

/// Answers every prompt from a script and keeps a transcript of them, so that
/// a run can be driven without a user.
///
/// The script holds one expected prompt a line, in the order they come:
///
///     kind | answer | text
///
/// kind: `error`, `information`, `confirmation`, `warning` (message boxes),
/// `text`, `open`, `openmany`, `save`, `folder`, `colour`, `menu`, `print`.
/// answer: a button (`ok`, `yes`, `no`, `cancel`) for a box; for the others
/// `cancel`, or `=` and the value (the paths of `openmany` separated by ";",
/// a colour as #rrggbb, the index of a menu's item, the PDF file a print
/// goes to). text, when given, must occur in
/// the prompt's text (a box's message, the label of a text input, the title
/// of a file dialog, the caption of a menu). A menu's transcript line ends
/// with its items after " | ", separated by ";"; a file dialog's line with
/// the path or folder it starts at after " | ", when it has one. Blank lines and lines
/// beginning with "#" are skipped. In texts, `\r`, `\n`, `\|` and `\\` stand
/// for a carriage return, a line feed, a bar and a backslash.
///
/// Every prompt adds "kind | answer | text" to the transcript (with the same
/// escapes). A prompt that does not match the next line of the script, or
/// that comes after its last line, is unexpected: it adds
/// "unexpected kind | text", is answered as if cancelled (No, Cancel or Ok
/// for a box) and makes `failed` true.
///
/// For a run in another process, the environment names the script
/// (KV_PROMPT_SCRIPT) and optionally a file that receives the transcript line
/// by line (KV_PROMPT_TRANSCRIPT); unexpected prompts are also written to the
/// standard error.
class ScriptedPrompts : public PromptService {
public:
  /// `script` is the script's text.
  explicit ScriptedPrompts(const QString& script);
  /// Reads the script from a file; a file that cannot be read is an empty
  /// script (every prompt is then unexpected) and is noted in the transcript.
  static std::unique_ptr<ScriptedPrompts> fromfile(const QString& path);
  /// Appends every transcript line to `path` as it is made.
  void settranscriptfile(const QString& path);

  PromptButton message(BoxKind kind, const QString& text, unsigned buttons) override;
  std::optional<QString> text(const QString& caption, const QString& label, const QString& initial,
                              int maxlength) override;
  std::optional<QStringList> file(const FileRequest& request) override;
  std::optional<QColor> colour(const QColor& initial) override;
  /// The printer writes a PDF file to the answer's path.
  bool print(QPrinter& printer, const QString& title) override;
  /// `cancel` aborts (-1); an index outside the items is unexpected.
  int32_t menu(const QString& caption, const QStringList& items, int32_t selected) override;

  const QStringList& transcript() const { return transcript_; }
  /// An unexpected prompt came.
  bool failed() const { return failed_; }
  /// Every line of the script was answered.
  bool finished() const { return next_ == lines_.size(); }

private:
  struct Line {
    QString kind, answer, text;
  };
  // The next line when it expects a prompt of `kind` whose text holds its
  // text; null (and the prompt recorded as unexpected) otherwise.
  const Line* take(const QString& kind, const QString& text);
  void record(const QString& line);

  std::vector<Line> lines_;
  size_t next_ = 0;
  QStringList transcript_;
  bool failed_ = false;
  QFile transcriptfile_;
};

#endif
