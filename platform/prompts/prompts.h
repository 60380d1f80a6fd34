#ifndef KV_PLATFORM_PROMPTS_H
#define KV_PLATFORM_PROMPTS_H

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QPrinter;
QT_END_NAMESPACE

/// The kinds of message box, by their icon and meaning.
enum class BoxKind { error, information, confirmation, warning };

/// Buttons of a message box (combined as a mask) and the one pressed.
enum PromptButton : unsigned {
  ButtonNone = 0,
  ButtonOk = 1,
  ButtonYes = 2,
  ButtonNo = 4,
  ButtonCancel = 8,
};

/// The answer of a box closed without pressing a button: its No, else its
/// Cancel, else its Ok.
PromptButton closedanswer(unsigned buttons);

/// What a file dialog asks for.
struct FileRequest {
  enum class Mode { open, openmany, save, folder } mode = Mode::open;
  QString title;              // empty: the toolkit's own
  QString initial;            // initial path or name
  QString filter;             // Qt form: "desc (pattern);;desc (pattern)"; not for a folder
  QString defaultextension;   // save: added to a name without one
};

/// A file filter of the engine ("desc|pattern|desc|pattern", patterns
/// separated by ';') in the form of the toolkit ("desc (pattern);;desc
/// (pattern)", patterns separated by blanks); empty for null. A description
/// that ends with its patterns in parentheses keeps them once; one without
/// its pattern is dropped.
QString qtfilefilter(const char* filter);

/// The one way the user interface asks the user anything: every message box,
/// question, text input, file dialog and colour dialog goes through the
/// installed service. The shipped service shows the toolkit's dialogs; a run
/// under test installs one that answers from a script.
///
/// Thread: window thread only (callers hand their work over first).
class PromptService {
public:
  virtual ~PromptService() = default;
  /// A message box of `kind` with `buttons`; answers the button pressed
  /// (a box closed without a button answers the mask's No, Cancel or Ok).
  virtual PromptButton message(BoxKind kind, const QString& text, unsigned buttons) = 0;
  /// The same box under its own caption instead of the application's name.
  /// A service that shows no captions answers it as `message`.
  virtual PromptButton captionedmessage(BoxKind kind, const QString& caption, const QString& text, unsigned buttons)
  {
    (void)caption;
    return message(kind, text, buttons);
  }
  /// A text input with `label`, preset to `initial`, at most `maxlength`
  /// characters; no value when cancelled.
  virtual std::optional<QString> text(const QString& caption, const QString& label, const QString& initial,
                                      int maxlength) = 0;
  /// A file dialog; the chosen paths (one unless the mode is openmany), or
  /// no value when cancelled.
  virtual std::optional<QStringList> file(const FileRequest& request) = 0;
  /// A colour dialog preset to `initial`; no value when cancelled.
  virtual std::optional<QColor> colour(const QColor& initial) = 0;
  /// A print dialog titled `title` that sets `printer` up; false when
  /// cancelled (nothing is to be printed).
  virtual bool print(QPrinter& printer, const QString& title) = 0;
  /// The user menu: `items` under `caption`, item `selected` selected (the
  /// first when it names none). Answers the chosen item's index, or -1 when
  /// the user aborts.
  virtual int32_t menu(const QString& caption, const QStringList& items, int32_t selected) = 0;
};

/// The installed service. Unless one was installed, the first use picks it:
/// a script service when the environment names a script (KV_PROMPT_SCRIPT,
/// see ScriptedPrompts), else the toolkit's dialogs.
PromptService& prompts();
/// Installs `service` (null: back to the choice above) and answers the one
/// it replaces.
std::unique_ptr<PromptService> installprompts(std::unique_ptr<PromptService> service);

/// The toolkit's dialogs.
class QtPrompts : public PromptService {
public:
  /// The box is wide enough for its caption to stand whole in its title
  /// bar.
  PromptButton message(BoxKind kind, const QString& text, unsigned buttons) override;
  PromptButton captionedmessage(BoxKind kind, const QString& caption, const QString& text,
                                unsigned buttons) override;
  std::optional<QString> text(const QString& caption, const QString& label, const QString& initial,
                              int maxlength) override;
  std::optional<QStringList> file(const FileRequest& request) override;
  std::optional<QColor> colour(const QColor& initial) override;
  bool print(QPrinter& printer, const QString& title) override;
  /// A list of the items: Enter or a double click chooses the selected
  /// one, Escape the last one; Ctrl+Q aborts once the user agrees to lose
  /// the data.
  int32_t menu(const QString& caption, const QStringList& items, int32_t selected) override;
};

#endif
