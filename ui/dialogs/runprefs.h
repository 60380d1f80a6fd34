#ifndef KV_UI_DIALOGS_RUNPREFS_H
#define KV_UI_DIALOGS_RUNPREFS_H

#include <QDialog>

QT_BEGIN_NAMESPACE
class QLineEdit;
class QSlider;
QT_END_NAMESPACE

/// The run preferences ("Run preferences"): "Max Age:" (`MaxAgeEdit`),
/// "Generation step:" (`GenStepEdit`) and "Process priority:" on a track
/// bar from -2 to 1 (`PriorityBar`), with "Ok" (`OkBtn`) and "Cancel"
/// (`CancelBtn`).
///
/// Each time it shows, the edits hold the initial maximum age and the
/// engine's generation step, the bar the GA priority. "Ok" applies them in
/// that order (the maximum age to the engine and as the initial maximum
/// age, the step, then the priority of the engine's threads) and closes; a
/// text that is no whole 32-bit number stops it there with an error box
/// naming the text: what was applied before it stays, and the form stays
/// open.
///
/// Thread: window thread.
class TRunPrefsForm : public QDialog {
  Q_OBJECT
public:
  explicit TRunPrefsForm(QWidget* parent = nullptr);
  ~TRunPrefsForm() override;

  void OkBtnClick();

protected:
  void showEvent(QShowEvent* event) override;

private:
  QLineEdit *maxage_, *genstep_;
  QSlider* priority_;
};

/// The run preferences of the run; null while there is none.
extern TRunPrefsForm* RunPrefsForm;

#endif
