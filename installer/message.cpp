#include "installer/message.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The box's width at least, as it was made for short messages.
const QSize smallest(360, 160);
// The widest a memo grows for its longest line before it wraps its lines.
constexpr int widestmemo = 640;
// Room for the window manager's frame around the box on the screen.
const QSize frameroom(40, 60);

// The height that `memo`'s text takes at the text width `width`, laid out
// line by line as the memo lays it out, with its margins.
int textheight(const QPlainTextEdit& memo, int width)
{
  const QTextDocument& document = *memo.document();
  const qreal margin = document.documentMargin();
  qreal height = 2 * margin;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextLayout layout(block.text(), memo.font());
    layout.setTextOption(document.defaultTextOption());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLeadingIncluded(true);
      line.setLineWidth(width - 2 * margin);
      height += line.height();
    }
    layout.endLayout();
  }
  return static_cast<int>(std::ceil(height));
}

} // namespace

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
  // The memo takes no input, but scrolls by the wheel, its scroll bar and
  // the keys, and its text can be selected and copied.
  MessageText->setReadOnly(true);
  MessageText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Long lines (paths) wrap, anywhere when they must.
  MessageText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  MessageText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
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
  fittotext();
}

void TMessageDial::fittotext()
{
  ensurePolished();
  MessageText->ensurePolished();
  QSize room(widestmemo * 4, 1 << 20);
  if (const QScreen* screen = this->screen())
    room = screen->availableGeometry().size() - frameroom;
  // What the box holds besides the memo's text: the layout's margins, the
  // button row and the memo's frame.
  const QSize around = sizeHint() - MessageText->sizeHint() + QSize(2, 2) * MessageText->frameWidth();
  const QFontMetrics metrics(MessageText->font());
  const qreal margin = MessageText->document()->documentMargin();
  int longest = 0;
  for (const QString& line : MessageText->toPlainText().split('\n'))
    longest = std::max(longest, metrics.horizontalAdvance(line));
  // As wide as the longest line, within the smallest box, the widest memo
  // and the screen; as high as the text at that width, within the screen,
  // which the memo scrolls past.
  const int width = std::clamp(longest + static_cast<int>(std::ceil(2 * margin)) + metrics.averageCharWidth(),
                               smallest.width() - around.width(),
                               std::max(smallest.width(), std::min(widestmemo, room.width())) - around.width());
  // The height is that of the text beside a scroll bar: a memo that shows
  // one at first, before it has its size, keeps its lines as they wrap
  // beside it.
  const int bar = MessageText->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, MessageText);
  // The memo counts a line as shown when a pixel more than the line is.
  const int height = textheight(*MessageText, width - bar) + 2;
  const QSize wanted = QSize(width, height) + around;
  resize(wanted.expandedTo(smallest).boundedTo(room.expandedTo(smallest)));
}

PromptButton MessageDialPrompts::message(BoxKind kind, const QString& text, unsigned buttons)
{
  if (buttons != ButtonOk)
    return QtPrompts::message(kind, text, buttons);
  TMessageDial dial(kind == BoxKind::error ? "Error" : kind == BoxKind::warning ? "Warning" : "Sucess", text);
  dial.exec();
  return ButtonOk;
}

void showmessage(const QString& title, const QString& text)
{
  const BoxKind kind = title == "Error" ? BoxKind::error : title == "Warning" ? BoxKind::warning : BoxKind::information;
  prompts().message(kind, text, ButtonOk);
}
