/*
 * Runs the help window: its buttons, pickers and client requests lead to a navigation of the view
 * or to the desktop's opener. A navigation comes back here twice, first to `beforenavigate`, which
 * picks the route and notes the address, then to `documentcomplete`, which records the page in the
 * history, publishes it and updates the buttons. Between the two, `fromrequest_` and the step
 * marked in `history_` hold how the completed page is to be recorded.
 */
#include "help/htmlfrm.h"

#include <algorithm>

#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "help/helprequest.h"
#include "help/helpview.h"
#include "help/histchce.h"
#include "help/histchfw.h"
#include "help/navigation.h"
#include "platform/urlopener.h"

namespace {

constexpr int panelheight = 35;
constexpr int minimumwidth = 410;

QPushButton* panelbutton(QWidget* panel, const char* name, const QString& text, const QString& hint, int x, int width)
{
  auto* button = new QPushButton(text, panel);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(hint);
  button->setGeometry(x, 5, width, 25);
  // A click on the button leaves the keyboard focus where it was, so the page can still be
  // scrolled with the keys.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

} // namespace

THtmlForm::THtmlForm(bool addressfield, const QString& toppage, QWidget* parent)
    : QWidget(parent), panel_(new QWidget(this)), view_(new HelpView(this)), firstpagetimer_(new QTimer(this)),
      toppage_(toppage)
{
  setObjectName(QStringLiteral("HtmlForm"));
  setWindowTitle(QStringLiteral("Quellmark Contextual help"));
  resize(819, 556);
  setMinimumSize(minimumwidth, 120);

  panel_->setObjectName(QStringLiteral("Panel1"));
  panel_->setFixedHeight(panelheight);
  panel_->installEventFilter(this);
  backbutton_ = panelbutton(panel_, "HtmlBackBut", tr("Back"), tr("Previous page"), 5, 60);
  backhistbutton_ =
      panelbutton(panel_, "HtmlBackHistBut", QStringLiteral("\u25be"), tr("Select from previous pages"), 65, 20);
  forwardbutton_ = panelbutton(panel_, "HtmlForwdBut", tr("Forward"), tr("Next visited page"), 90, 60);
  forwardhistbutton_ =
      panelbutton(panel_, "HtmlForwdHistBut", QStringLiteral("\u25be"), tr("Select from next visited pages"), 150, 20);
  externalbutton_ = panelbutton(panel_, "BitBtn1", QStringLiteral("\u2197"), tr("Show in Web browser"), 180, 25);
  topbutton_ = panelbutton(panel_, "HtmlTopBut", tr("Top"), tr("Top Help page"), 215, 50);
  label_ = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(QLatin1String(makeraddress)), panel_);
  label_->setObjectName(QStringLiteral("Label1"));
  label_->setToolTip(tr("Visit Quellmark web site"));
  label_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  address_ = new QLineEdit(panel_);
  address_->setObjectName(QStringLiteral("Edit1"));
  address_->setReadOnly(true);
  address_->setVisible(addressfield);
  address_->installEventFilter(this);
  // The page button has nothing to open before a page is shown.
  for (QPushButton* button : {backbutton_, backhistbutton_, forwardbutton_, forwardhistbutton_, externalbutton_})
    button->setEnabled(false);
  // Without a top page at the start, the button can still appear later, when a mode 1 request
  // names one.
  topbutton_->setVisible(!toppage_.isEmpty());

  view_->setObjectName(QStringLiteral("WebBrowser1"));
  view_->setbeforenavigate([this](const QUrl& url) { return beforenavigate(url); });
  // The title is only kept here; the window takes it over in `documentcomplete`.
  connect(view_, &HelpView::titlechanged, this, [this](const QString& title) { title_ = title; });
  connect(view_, &HelpView::documentcomplete, this, &THtmlForm::documentcomplete);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(panel_);
  layout->addWidget(view_, 1);

  connect(backbutton_, &QPushButton::clicked, this, &THtmlForm::goback);
  connect(forwardbutton_, &QPushButton::clicked, this, &THtmlForm::goforward);
  connect(backhistbutton_, &QPushButton::clicked, this, [this] {
    THistChoiceBackForm picker(this);
    pick(picker, true);
  });
  connect(forwardhistbutton_, &QPushButton::clicked, this, [this] {
    THistChoiceFrwdForm picker(this);
    pick(picker, false);
  });
  connect(topbutton_, &QPushButton::clicked, this, &THtmlForm::gotop);
  connect(externalbutton_, &QPushButton::clicked, this, [this] { openexternally(currenturl_); });
  connect(label_, &QLabel::linkActivated, this, [this](const QString& link) { openexternally(link); });
  // Esc anywhere in the window closes it, which ends the program.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  firstpagetimer_->setObjectName(QStringLiteral("FirstPageTimer"));
  firstpagetimer_->setSingleShot(true);
  // A client has this one second to ask for a page before the window shows itself.
  firstpagetimer_->setInterval(1000);
  connect(firstpagetimer_, &QTimer::timeout, this, &THtmlForm::firstpage);
  firstpagetimer_->start();
  layoutpanel();
}

void THtmlForm::layoutpanel()
{
  const bool top = !toppage_.isEmpty();
  // The link is as wide as its text in the window's font, and the address
  // field begins after it when the text reaches past the field's place.
  const int labelx = top ? 300 : 230;
  const int labelwidth = label_->sizeHint().width();
  label_->setGeometry(labelx, 9, labelwidth, 17);
  // With a top page and a link 200 pixels wide, 300 + 200 + 2 gives 502, which is past the usual
  // 432, so the field begins at 502.
  const int x = std::max(top ? 432 : 368, labelx + labelwidth + 2);
  address_->setGeometry(x, 6, std::max(40, width() - x - 10), 23);
  // The smallest window still shows the whole link, and the address field
  // beside it when that is shown.
  setMinimumWidth(std::max(minimumwidth, (address_->isVisibleTo(this) ? x + 40 : labelx + labelwidth) + 10));
}

void THtmlForm::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  layoutpanel();
}

void THtmlForm::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  view_->browser()->setFocus();
}

bool THtmlForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == panel_ && event->type() == QEvent::MouseButtonDblClick)
    setWindowTitle(QStringLiteral("Quellmark Help 2.0"));
  // Selecting on the release comes after the line edit has handled the press, which would
  // otherwise drop the selection.
  if (watched == address_ && event->type() == QEvent::MouseButtonRelease)
    address_->selectAll();
  // The base filter answers false, so the panel and the address field still receive these events
  // themselves.
  return QWidget::eventFilter(watched, event);
}

void THtmlForm::firstpage()
{
  firstpagetimer_->stop();
  // A navigation handed to the desktop counts too, because `beforenavigate` sets the flag before
  // it picks the route. The timer then leaves the window as it is, hidden or shown.
  if (navigationstarted_)
    return;
  show();
  if (!toppage_.isEmpty())
    gotop();
}

void THtmlForm::request(int mode, const std::string& text)
{
  // An open picker shows rows of the history as it stands, which this request may replace.
  // Rejecting it makes `choose` answer -1, so its row is not applied to the new entries.
  if (openpicker_)
    openpicker_->reject();
  const HelpRequest parsed = parsehelprequest(text);
  if (parsed.url.empty())
    return;
  const QString url = QString::fromStdString(parsed.url);
  if (mode == 1) {
    toppage_ = url;
    topbutton_->setVisible(true);
    layoutpanel();
    return;
  }
  // The replacement comes before the navigation, since the completed page is added to the history
  // in place by then. When `replace` refuses the entries, the old history stays and the page is
  // still asked for.
  if (parsed.index)
    history_.replace(*parsed.index, parsed.entries);
  // A move still marked would make `complete` step the index instead of adding the requested page.
  history_.cancelmove();
  fromrequest_ = true;
  // Such a page goes to the desktop through the `external_` flag, so the help window is not
  // brought up for it.
  if (url.startsWith(QLatin1String("file:///"))) {
    external_ = true;
  } else {
    show();
    raise();
    activateWindow();
  }
  setCursor(Qt::WaitCursor);
  view_->navigate(helpaddress(url));
  // The flag covers this one call; links to local files followed later are routed by the ordinary
  // rules and stay in the window.
  external_ = false;
}

bool THtmlForm::beforenavigate(const QUrl& url)
{
  navigationstarted_ = true;
  if (navigationroute(url, external_) == Route::desktop) {
    // A refused navigation never completes: whatever it was to do with the
    // history is forgotten now, and the next page is a page like any other.
    history_.cancelmove();
    fromrequest_ = false;
    unsetCursor();
    openexternally(url.toString());
    return false;
  }
  // Kept until the page completes, when it becomes the entry's requested address. The location
  // that the view reports may differ from it after a redirect.
  currenturl_ = url.toString();
  return true;
}

void THtmlForm::documentcomplete(const QUrl& location)
{
  unsetCursor();
  if (address_->isVisible())
    address_->setText(currenturl_);
  setWindowTitle(title_);
  history_.complete({currenturl_.toStdString(), title_.toStdString(), location.toString().toStdString()},
                    fromrequest_);
  if (publish_)
    publish_(history_.text());
  // The mark is good for one page: a link followed from here cuts the entries after the current
  // one again.
  fromrequest_ = false;
  updatebuttons();
}

void THtmlForm::updatebuttons()
{
  externalbutton_->setEnabled(!currenturl_.isEmpty());
  backbutton_->setEnabled(history_.canback());
  backhistbutton_->setEnabled(history_.canback());
  forwardbutton_->setEnabled(history_.canforward());
  forwardhistbutton_->setEnabled(history_.canforward());
}

void THtmlForm::goback()
{
  // The current index has not moved yet, so a second click before the page arrives marks the same
  // single step again, not two.
  const std::string location = history_.back();
  if (!location.empty())
    view_->navigate(helpaddress(QString::fromStdString(location)));
}

void THtmlForm::goforward()
{
  const std::string location = history_.forward();
  if (!location.empty())
    view_->navigate(helpaddress(QString::fromStdString(location)));
}

void THtmlForm::pick(THistChoiceBackForm& picker, bool back)
{
  // While the picker's modal loop runs, `request` can still be called and reaches the picker
  // through this pointer.
  openpicker_ = &picker;
  const int k = picker.choose(history_);
  openpicker_ = nullptr;
  if (k < 0)
    return;
  // The picker's row is the `k` of both calls: row 0 is the page one step away.
  const std::string location = back ? history_.back(k) : history_.forward(k);
  if (!location.empty())
    view_->navigate(helpaddress(QString::fromStdString(location)));
}

void THtmlForm::gotop()
{
  if (toppage_.isEmpty())
    return;
  // A move still waiting for its page is dropped, so that the top page is recorded as an entry of
  // its own.
  history_.cancelmove();
  view_->navigate(helpaddress(toppage_));
}

void THtmlForm::openexternally(const QString& url)
{
  if (!url.isEmpty())
    kvp::urlopener().open(url.toStdString());
}
