#ifndef KV_HELP_HISTCHCE_H
#define KV_HELP_HISTCHCE_H

#include <QDialog>

#include <string>
#include <vector>

class HelpHistory;
class QListWidget;
class QPushButton;

/// The back picker: a borderless list of the pages before the current one,
/// nearest first, under a "Cancel" button, shown modally at the mouse.
/// A double click chooses; "Cancel" or Esc cancels.
class THistChoiceBackForm : public QDialog {
  Q_OBJECT
public:
  explicit THistChoiceBackForm(QWidget* parent = nullptr);

  /// Lists the choices of `history` and answers the list position chosen
  /// (0 = the nearest), or -1 when cancelled.
  int choose(const HelpHistory& history);

protected:
  virtual std::vector<std::string> choices(const HelpHistory& history) const;

private:
  QListWidget* list_;
  QPushButton* cancel_;
};

#endif
