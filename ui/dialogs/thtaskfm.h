#ifndef KV_UI_DIALOGS_THTASKFM_H
#define KV_UI_DIALOGS_THTASKFM_H

#include <QString>
#include <QWidget>

#include <cstdint>

QT_BEGIN_NAMESPACE
class QLabel;
class QProgressBar;
class QPushButton;
QT_END_NAMESPACE

/// The task window ("Task running"), on top while an engine task runs on
/// the run thread: the task's name (`TaskLabel`) above "is in progress,
/// please wait.", a progress bar (`ProgressPanel` with `ProgressBar1`) and
/// a stop button "Stop the task (ESC)" (`StopPanel` with `StopBtn`), both
/// shown only when the engine asks. The caption is set when it shows, and
/// the height fits the visible panels.
///
/// The user cannot close it; the program hides it, and closes it only while
/// the main window shuts down. Escape and the stop button press the main
/// form's Stop during a run; other keys with a virtual-key code of 19 or
/// more are offered to the engine as chart commands (`cmdgrkeydn`).
///
/// Thread: window thread.
class TThTaskForm : public QWidget {
  Q_OBJECT
public:
  explicit TThTaskForm(QWidget* parent = nullptr);
  ~TThTaskForm() override;

  /// The engine's progress: the bar from 0 to `b` at `a` (shown only when
  /// either is not 0), the stop panel when `stop` is not 0, the task's name
  /// (`text`, "A task" when null or empty); the height fitted.
  void progress(int32_t a, int32_t b, uint8_t stop, const QString& text);

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void fitheight();
  void StopBtnClick();

  QLabel* task_;
  QWidget *progresspanel_, *stoppanel_;
  QProgressBar* bar_;
  QPushButton* stop_;
};

/// The task window of the run; null while there is none.
extern TThTaskForm* ThTaskForm;

#endif
