#ifndef KV_INSTALLER_DISCLAIMER_H
#define KV_INSTALLER_DISCLAIMER_H

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

/// The disclaimer the user must accept before the wizard shows: the
/// program's main form, so closing it ends the program.
class TDisclaim : public QWidget {
public:
  TDisclaim();
  /// The form shown when the user agrees.
  void setwizard(QWidget* wizard) { wizard_ = wizard; }

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  QWidget* wizard_ = nullptr;
  QPlainTextEdit* MemoDisc;
  QPushButton* ButtonQuit;
  QPushButton* ButtonAgree;
};

#endif
