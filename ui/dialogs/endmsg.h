#ifndef KV_UI_DIALOGS_ENDMSG_H
#define KV_UI_DIALOGS_ENDMSG_H

#include <QWidget>

QT_BEGIN_NAMESPACE
class QPushButton;
QT_END_NAMESPACE

/// The end-of-optimisation notice, on top, captioned with the engine's
/// software name: "Optimization finished" and what it means, with "Ok"
/// (`OkBtn`; the buttons `EndBtn`, `IgnoreBtn` and `HelpBtn` stay hidden).
///
/// Showing it marks the end as announced (`EndMessageShown`). "Ok" and
/// Escape close it; Ctrl+Q hides it and, without a control window, closes
/// the main form. Once it is closed or hidden, the control window's "End"
/// is enabled when there is a control window.
///
/// Thread: window thread.
class TEndMsgForm : public QWidget {
  Q_OBJECT
public:
  explicit TEndMsgForm(QWidget* parent = nullptr);
  ~TEndMsgForm() override;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

/// The end-of-optimisation notice of the run; null while there is none.
extern TEndMsgForm* EndMsgForm;

#endif
