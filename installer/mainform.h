#ifndef KV_INSTALLER_MAINFORM_H
#define KV_INSTALLER_MAINFORM_H

#include <QWidget>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "installer/installation.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

/// The installer's wizard: a welcome page, the target folder, the desktop
/// icon and the report, whose tabs show once reached. "Next" on the desktop
/// icon page runs the installation on a thread of its own; the report grows
/// while it runs, and the pages cannot be changed until it has ended.
class TMForm : public QWidget {
public:
  /// `mainform` is the form whose close ends the program. The installation
  /// set is the current folder when the form is made, or the installer's
  /// own folder when the set is not there (`installationset`).
  explicit TMForm(QWidget* mainform);
  ~TMForm() override;

  /// An installation is running.
  bool installing() const { return worker_.joinable(); }
  /// The report as the memo shows it.
  QString report() const;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

private:
  QWidget* makestep1();
  QWidget* makestep2();
  QWidget* makestep3();
  QWidget* makestep4();
  void moveto(int page);
  void browse();
  void startinstallation();
  // The installation's thread hands its report and its outcome over here
  // and posts a notice; the window thread takes them up in `takeprogress`.
  void handover(const std::string& piece, const std::optional<InstallOutcome>& outcome);
  void takeprogress();
  void addreport(const QString& piece);
  void finished(const InstallOutcome& outcome);

  QWidget* mainform_;
  std::filesystem::path startfolder_;
  std::thread worker_;
  std::mutex handovermutex_;
  std::string handedreport_;
  std::optional<InstallOutcome> handedoutcome_;

  QTabWidget* MainCtrl;
  QLabel* VersionText;
  QPushButton* QuitButton;
  QWidget* Step1;
  QWidget* Step2;
  QWidget* Step3;
  QWidget* Step4;
  QLabel* Picture;
  QPushButton* NextStep1;
  QLineEdit* QMPathEdit;
  QPushButton* Step2Browse;
  QPushButton* BackStep2;
  QPushButton* NextStep2;
  QCheckBox* DeskIconCheckBox;
  QPushButton* BackStep3;
  QPushButton* NextStep3;
  QPlainTextEdit* MemoLog;
};

#endif
