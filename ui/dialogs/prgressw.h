#ifndef KV_UI_DIALOGS_PRGRESSW_H
#define KV_UI_DIALOGS_PRGRESSW_H

#include <QWidget>

QT_BEGIN_NAMESPACE
class QPlainTextEdit;
QT_END_NAMESPACE

/// The progress monitor ("Progress Monitor"): the engine's work text in a
/// read-only plain-text pane (`Memo1`), which the work-text writer fills.
/// Showing it tells the engine to send its work text
/// (`setmonitoravailable(1)`), hiding it to stop (0). Escape presses the
/// main form's Stop while a run is in progress.
///
/// Thread: window thread.
class TProgressWindow : public QWidget {
  Q_OBJECT
public:
  explicit TProgressWindow(QWidget* parent = nullptr);
  ~TProgressWindow() override;

  QPlainTextEdit* pane() const { return pane_; }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  QPlainTextEdit* pane_;
};

/// The progress monitor of the run; null while there is none.
extern TProgressWindow* ProgressWindow;

#endif
