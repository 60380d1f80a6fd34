#ifndef KV_UI_TXTLOGFORM_H
#define KV_UI_TXTLOGFORM_H

#include <QWidget>

class TxtLogPane;

/// The text-log window: holds the rich log pane that the engine's log text
/// goes to. While the window exists the log writer writes into its pane.
/// Thread: window thread.
class TTxtLogForm : public QWidget {
  Q_OBJECT
public:
  explicit TTxtLogForm(QWidget* parent = nullptr);
  ~TTxtLogForm() override;

  TxtLogPane* pane() const { return pane_; }

protected:
  /// Keys the pane leaves go to the main window's key handling (Escape
  /// stops a run, the population view's keys).
  void keyPressEvent(QKeyEvent* event) override;

private:
  TxtLogPane* pane_;
};

/// The text-log window of the run; null while there is none.
extern TTxtLogForm* TxtLogForm;

#endif
