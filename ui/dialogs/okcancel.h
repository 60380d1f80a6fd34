#ifndef KV_UI_DIALOGS_OKCANCEL_H
#define KV_UI_DIALOGS_OKCANCEL_H

class QHBoxLayout;
class QPushButton;
class QWidget;

/// The row of a form's two buttons at its right edge: "Ok" (`OkBtn`, the
/// default button) and "Cancel" (`CancelBtn`), made children of `form`;
/// the form connects their clicks.
struct OkCancelRow {
  QHBoxLayout* row;
  QPushButton* ok;
  QPushButton* cancel;
};
OkCancelRow okcancelrow(QWidget* form);

#endif
