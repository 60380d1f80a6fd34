#ifndef KV_UI_DIALOGS_MODALRESULT_H
#define KV_UI_DIALOGS_MODALRESULT_H

/// The results a modal form ends with (`QDialog::done` codes); the engine
/// reads them as they are: 1 OK, 2 Cancel, 3 Abort. A dialog window of the
/// engine's window objects also ends with Retry.
enum ModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
};

#endif
