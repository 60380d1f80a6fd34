#include "installer/message.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMessageDial::TMessageDial(const QString& title, const QString& text)
{
  setObjectName("TMessageDial");
  setWindowTitle(title);
  setModal(true);
  MessageText = new QPlainTextEdit(this);
  MessageText->setObjectName("MessageText");
  QString shown = text;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
  MessageText->setPlainText(shown);
  // The memo takes no input, but its text reads as normal text, not in the
  // greyed colours of a disabled control.
  MessageText->setEnabled(false);
  QPalette palette = MessageText->palette();
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::WindowText, QPalette::Window})
    palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
  MessageText->setPalette(palette);
  OkMessage = new QPushButton("Ok", this);
  OkMessage->setObjectName("OkMessage");
  OkMessage->setDefault(true);
  connect(OkMessage, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MessageText);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkMessage);
  layout->addLayout(buttons);
  resize(360, 160);
}

PromptButton MessageDialPrompts::message(BoxKind kind, const QString& text, unsigned buttons)
{
  if (buttons != ButtonOk)
    return QtPrompts::message(kind, text, buttons);
  TMessageDial dial(kind == BoxKind::error ? "Error" : "Sucess", text);
  dial.exec();
  return ButtonOk;
}

void showmessage(const QString& title, const QString& text)
{
  prompts().message(title == "Error" ? BoxKind::error : BoxKind::information, text, ButtonOk);
}
