#ifndef KV_UI_DIALOGS_RPARAMS_H
#define KV_UI_DIALOGS_RPARAMS_H

#include <QDialog>

QT_BEGIN_NAMESPACE
class QTreeWidget;
QT_END_NAMESPACE

/// The run parameters ("Run Parameters"): the options of the start-up in a
/// read-only list (`ParamsList`, columns "Param" and "Meaning"). Escape
/// closes it.
///
/// Thread: window thread.
class TRunParamsForm : public QDialog {
  Q_OBJECT
public:
  explicit TRunParamsForm(QWidget* parent = nullptr);
  ~TRunParamsForm() override;

  QTreeWidget* list() const { return list_; }

private:
  QTreeWidget* list_;
};

/// The run parameters of the run; null while there is none.
extern TRunParamsForm* RunParamsForm;

#endif
