#ifndef KV_UI_DIALOGS_PARAMEDT_H
#define KV_UI_DIALOGS_PARAMEDT_H

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "ui/parameditinput.h"

QT_BEGIN_NAMESPACE
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

/// The parameter editor ("Parameters", then the engine's title): the
/// engine's parameter entries in a list (`ParamList`, columns "Item",
/// "Current value", "New value"), the selected entry's help text below it
/// (`HelpPanel`), a context choice above it (`ContextPanel` with
/// `ContextLabel` and `ContextCombo`) and the buttons "Ok" (`OkBtn`),
/// "Reset" (`ResetBtn`), "Cancel" (`CancelBtn`), "Abort" (`AbortBtn`) and
/// the hidden "Help" (`HelpBtn`) in `ButtonPanel`.
///
/// The request's first flag makes the list read-only, its second allows
/// cancelling (Cancel shown, Abort hidden; else Abort in its place). With a
/// context, the list holds the entries of the chosen context only (each
/// entry's context number is its byte of the request's buffer); an initial
/// context of 255 or one the request does not name opens the first.
///
/// Editing a row (Enter or a double click; nothing when read-only or with
/// no row selected) asks the engine the entry's kind: a choice among the
/// engine's texts (kind 1, offered in the user menu with the current value
/// selected; the engine gives them as one text, each choice ended by its
/// zero and the list by an empty one, at most 32 taken), yes/no (kind 2, toggled without a dialog), or a text (the
/// value dialog). A value equal to the current one is stored at once
/// (`paramentryinput(entry, value, 1)`) and the row's mark cleared; another
/// is checked (`paramentryinput(entry, value, 0)`): valid, it becomes the
/// row's new value and marks the row; refused, the engine's message is
/// shown and the value asked again, except for a yes/no entry, whose edit
/// ends after the message (asked again it would toggle back and forth).
///
/// Keys: F5 "Ok", Ctrl+Backspace "Reset", Backspace reverts the selected
/// row, Ctrl+Q "Abort".
///
/// Thread: window thread.
class TParamEditForm : public QDialog {
  Q_OBJECT
public:
  explicit TParamEditForm(QWidget* parent = nullptr);
  ~TParamEditForm() override;

  /// Shows the editor for `input` modally (the texts must live meanwhile).
  /// Answers mrOk, mrCancel or mrAbort.
  int edit(const ParamEditInput& input);

  /// The context chosen, as an index of the request's context names.
  int32_t contextindex() const;
  bool contextshown() const;
  int modifiedcount() const { return modified_; }
  /// The row's entry is changed (its new value differs from the current).
  bool marked(int row) const;
  QTreeWidget* list() const { return list_; }

  /// Edits the selected row.
  void editrow();
  void OkBtnClick();
  void ResetBtnClick();
  /// The selected row's current value back as its new value.
  void revertrow();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

private:
  void setup();
  void fill();
  void showhelp();
  void waitforsplash();
  // Asks the engine the kind of `row`'s entry and the user the value to
  // try; false when the edit ends (`result` then holds the answer).
  bool askvalue(QTreeWidgetItem* row, int32_t entry, int32_t& kind, QString& value, int& result);
  void setmark(QTreeWidgetItem* row, bool mark);
  int32_t entryof(const QTreeWidgetItem* row) const;
  QString currentof(int32_t entry) const;

  const ParamEditInput* input_ = nullptr;
  int modified_ = 0;
  QWidget* contextpanel_;
  QLabel *contextlabel_, *help_;
  QComboBox* combo_;
  QTreeWidget* list_;
  QWidget* buttonpanel_;
  QPushButton *ok_, *reset_, *cancel_, *abort_, *helpbutton_;
};

/// The parameter editor of the run; null while there is none.
extern TParamEditForm* ParamEditForm;

#endif
