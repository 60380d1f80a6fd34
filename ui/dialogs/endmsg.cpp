/*
 * Builds the finished notice and ties its showing and hiding to the run: showEvent sets the shared
 * flag EndMessageShown, and hideEvent calls enableend() on the control window. Ok, Escape and
 * Ctrl+Q all lead to a hide, so that step sits in one place.
 */
#include "ui/dialogs/endmsg.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/mainform.h"
#include "ui/runglobals.h"

TEndMsgForm* EndMsgForm = nullptr;

TEndMsgForm::TEndMsgForm(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
  setObjectName("EndMsgForm");
  auto* title = new QLabel("Optimization finished", this);
  title->setObjectName("TitleLabel");
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto* text = new QLabel("Although the process continues in the background, the termination conditions have been "
                          "met and the optimization can now be safely terminated by clicking the Stop button",
                          this);
  text->setObjectName("MessageLabel");
  text->setWordWrap(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // The first pair names its type so that the list's element type can be deduced; the others
  // convert to it.
  for (auto [caption, name] : {std::pair{"Ok", "OkBtn"}, {"End", "EndBtn"}, {"Ignore", "IgnoreBtn"},
                               {"Help", "HelpBtn"}}) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setVisible(button->objectName() == "OkBtn");
    buttons->addWidget(button);
    if (button->objectName() == "OkBtn")
      connect(button, &QPushButton::clicked, this, &QWidget::close);
  }
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(text);
  layout->addLayout(buttons);
  setFixedWidth(360);
  EndMsgForm = this;
}

TEndMsgForm::~TEndMsgForm()
{
  // Leaves the global alone when a later notice has replaced this one.
  if (EndMsgForm == this)
    EndMsgForm = nullptr;
}

void TEndMsgForm::showEvent(QShowEvent* event)
{
  EndMessageShown = true;
  QWidget::showEvent(event);
}

void TEndMsgForm::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  if (Tgraphwin* control = ControlWindow())
    control->enableend();
}

void TEndMsgForm::keyPressEvent(QKeyEvent* event)
{
  // A plain QWidget, unlike QDialog, does not close on Escape by itself.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  if (event->key() == Qt::Key_Q && (event->modifiers() & Qt::ControlModifier)) {
    hide();
    // With a control window, the hide has already enabled its End and nothing more is done;
    // without one the main form is asked to close.
    if (ControlWindow() == nullptr)
      if (TForm1* form = Form1.load())
        form->close();
    return;
  }
  QWidget::keyPressEvent(event);
}
