#ifndef KV_INSTALLER_MESSAGE_H
#define KV_INSTALLER_MESSAGE_H

#include <QDialog>

#include "platform/prompts/prompts.h"

class QPlainTextEdit;
class QPushButton;

/// The installer's modal message box: its caption is the title, the
/// read-only memo `MessageText` holds the text, `OkMessage` closes it. The
/// box is sized to show the whole text, up to the screen; the memo scrolls
/// past that.
class TMessageDial : public QDialog {
public:
  TMessageDial(const QString& title, const QString& text);

private:
  void fittotext();

  QPlainTextEdit* MessageText;
  QPushButton* OkMessage;
};

/// The installer's boxes through the prompt service: an error box is titled
/// "Error", a warning "Warning" and any other "Sucess". Boxes other than
/// these come from the toolkit, as elsewhere.
class MessageDialPrompts : public QtPrompts {
public:
  PromptButton message(BoxKind kind, const QString& text, unsigned buttons) override;
};

/// Shows `text` in a box titled `title` ("Error", "Warning" or "Sucess")
/// and waits until it is closed.
void showmessage(const QString& title, const QString& text);

#endif
