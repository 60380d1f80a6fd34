#ifndef KV_UI_DIALOGS_GETTXT_H
#define KV_UI_DIALOGS_GETTXT_H

#include <QDialog>
#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

/// The text input ("User input"): a label (`PromptLabel`), an edit box
/// (`TextEdit`), "Ok" (`OkBtn`) and "Cancel" (`CancelBtn`). The edit text is
/// selected when the form shows; Enter answers Ok, Escape Cancel.
///
/// Thread: window thread.
class TGetTxtForm : public QDialog {
  Q_OBJECT
public:
  /// The most bytes an answer keeps in the engine's single-byte form (its
  /// buffer holds them and the terminating zero).
  static constexpr int maxbytes = 255;

  explicit TGetTxtForm(QWidget* parent = nullptr);
  ~TGetTxtForm() override;

  /// Asks modally with `label` above `initial`; Ok answers the text, cut
  /// to what fits in 255 bytes of Latin-1; Cancel answers none.
  std::optional<QString> ask(const QString& caption, const QString& label, const QString& initial);

private:
  QLabel* label_;
  QLineEdit* edit_;
};

/// The text input of the run; null while there is none.
extern TGetTxtForm* GetTxtForm;

#endif
