#ifndef KV_UI_WORKTEXT_H
#define KV_UI_WORKTEXT_H

#include <QPlainTextEdit>

/// The engine's work text: one line a write, shown in the progress window's
/// pane while that window is visible.

/// The most characters the pane keeps; the oldest lines go first.
constexpr int WorkTextLimit = 32000;

/// The pane `WriteWorkText` writes to; null when there is none.
void SetWorkTextPane(QPlainTextEdit* pane);

/// Appends `text` (Latin-1, null for none) as a line, after deleting the
/// first lines while the new length would pass `WorkTextLimit`; nothing
/// unless the pane's window is visible. Thread: window thread.
void WriteWorkText(const char* text);

#endif
