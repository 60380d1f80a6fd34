#ifndef KV_INSTALLER_MESSAGE_H
#define KV_INSTALLER_MESSAGE_H

#include <QDialog>

#include "platform/prompts/prompts.h"

class QPlainTextEdit;
class QPushButton;

/// The installer's small modal message box: its caption is the title, the
/// disabled memo `MessageText` holds the text, `OkMessage` closes it.
class TMessageDial : public QDialog {
public:
  TMessageDial(const QString& title, const QString& text);

private:
  QPlainTextEdit* MessageText;
  QPushButton* OkMessage;
};

/// The installer's boxes through the prompt service: an error box is titled
/// "Error" and any other "Sucess", as the installer's two kinds of message
/// are. Boxes other than these come from the toolkit, as elsewhere.
class MessageDialPrompts : public QtPrompts {
public:
  PromptButton message(BoxKind kind, const QString& text, unsigned buttons) override;
};

/// Shows `text` in a box titled `title` ("Error" or "Sucess") and waits
/// until it is closed.
void showmessage(const QString& title, const QString& text);

#endif
