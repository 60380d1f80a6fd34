#ifndef KV_UI_DIALOGS_VALEDIT_H
#define KV_UI_DIALOGS_VALEDIT_H

#include <QDialog>
#include <QString>

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
QT_END_NAMESPACE

/// The value dialog of the parameter editor ("Parameter Value
/// Modification", then the entry's name): the current value
/// (`CurrentValueLabel`), the edit box (`ValueEdit`), "Ok" (`OkBtn`) and
/// "Cancel" (`CancelBtn`). Enter answers Ok, Escape Cancel, Ctrl+Q Abort;
/// Ctrl+F puts a file chosen in a file dialog into the edit box.
///
/// Thread: window thread.
class TValueEditForm : public QDialog {
  Q_OBJECT
public:
  explicit TValueEditForm(QWidget* parent = nullptr);
  ~TValueEditForm() override;

  /// Asks modally for entry `name`, showing `current`, the edit box holding
  /// `initial`, all selected. Answers mrOk, mrCancel or mrAbort; `text`
  /// holds the edit box's text afterwards.
  int ask(const QString& name, const QString& current, const QString& initial);
  QString text() const;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

private:
  void choosefile();

  QLabel* current_;
  QLineEdit* edit_;
};

/// The value dialog of the run; null while there is none.
extern TValueEditForm* ValueEditForm;

#endif
