/*
 * Turns an address into a shown page: navigate picks a file read or an HTTP request, and both,
 * like a failure message, end in display, which fills the browser and emits the signals. A clicked
 * link comes back to navigate through linkclicked. pending_ holds the one HTTP reply still wanted;
 * a reply that is no longer pending_ is discarded when it finishes, so a late page cannot replace
 * a newer one.
 */
#include "help/helpview.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextDocument>
#include <QVBoxLayout>

#include "help/navigation.h"

/// The text browser under the view: it reads the images of a page from
/// local files next to it, and nothing from anywhere else.
class PageBrowser : public QTextBrowser {
public:
  explicit PageBrowser(QWidget* parent) : QTextBrowser(parent)
  {
    // The browser must not follow links itself: a click then only emits anchorClicked, which
    // HelpView routes through navigate.
    setOpenLinks(false);
    setOpenExternalLinks(false);
  }
  void setbase(const QUrl& base) { base_ = base; }

  QVariant loadResource(int type, const QUrl& name) override
  {
    const QUrl target = base_.resolved(name);
    if (type == QTextDocument::StyleSheetResource || !target.isLocalFile())
      return {};
    QFile file(target.toLocalFile());
    if (file.size() > HelpView::sizecap || !file.open(QIODevice::ReadOnly))
      return {};
    return file.readAll();
  }

private:
  QUrl base_;
};

namespace {

bool ishtmlname(const QString& path)
{
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("htm") || suffix == QLatin1String("html");
}

} // namespace

HelpView::HelpView(QWidget* parent)
    : QWidget(parent), browser_(new PageBrowser(this)), network_(new QNetworkAccessManager(this))
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  setFocusProxy(browser_);
  connect(browser_, &QTextBrowser::anchorClicked, this, &HelpView::linkclicked);
}

HelpView::~HelpView()
{
  // Forgotten first: an aborted reply finishes at once, and its page must
  // not be reported by a view that is going.
  if (QNetworkReply* reply = pending_) {
    pending_ = nullptr;
    reply->abort();
  }
}

QTextBrowser* HelpView::browser() const { return browser_; }

void HelpView::linkclicked(const QUrl& link) { navigate(browser_->document()->baseUrl().resolved(link)); }

void HelpView::navigate(const QUrl& url)
{
  // Asked before anything changes, so a refused address leaves the current page and a running
  // request alone.
  if (beforenavigate_ && !beforenavigate_(url))
    return;
  if (pending_) {
    QNetworkReply* old = pending_;
    // Cleared before the abort, which emits finished at once: httpfinished then sees a foreign
    // reply and shows no failure page.
    pending_ = nullptr;
    old->abort();
  }
  location_ = url;
  // An address without a scheme is read as a file path. The comparison is exact apart from case,
  // so "https" ends in the failure page.
  if (url.isLocalFile() || url.scheme().isEmpty())
    loadfile(url);
  else if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
    loadhttp(url);
  else
    showfailure(url, tr("This kind of address cannot be shown here."));
}

void HelpView::loadfile(const QUrl& url)
{
  const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    showfailure(url, tr("The page cannot be found."));
    return;
  }
  if (file.size() > sizecap) {
    showfailure(url, tr("The page is too large to be shown."));
    return;
  }
  display(url, file.readAll(), ishtmlname(path));
}

void HelpView::loadhttp(const QUrl& url)
{
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  request.setTransferTimeout(timeout);
  QNetworkReply* reply = network_->get(request);
  pending_ = reply;
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
    // The total is -1 while the length is unknown, so the bytes received are checked too. The
    // abort ends in httpfinished as an error.
    if (received > sizecap || total > sizecap)
      reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] { httpfinished(reply); });
}

void HelpView::httpfinished(QNetworkReply* reply)
{
  // Deleted later, because this runs inside the reply's own signal.
  reply->deleteLater();
  if (reply != pending_)
    return;
  pending_ = nullptr;
  // After a redirect this is the final address, against which the page's links and images must be
  // resolved.
  const QUrl location = reply->url();
  if (reply->error() != QNetworkReply::NoError) {
    showfailure(location, reply->errorString());
    return;
  }
  const QByteArray content = reply->readAll();
  const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
  display(location, content, type.contains(QLatin1String("html"), Qt::CaseInsensitive) || ishtmlname(location.path()));
}

void HelpView::display(const QUrl& location, const QByteArray& content, bool html)
{
  location_ = location;
  // Set before the content, since loadResource resolves image names against it.
  browser_->setbase(location);
  browser_->document()->setBaseUrl(location);
  if (html)
    browser_->setHtml(QString::fromUtf8(content));
  else
    browser_->setPlainText(QString::fromUtf8(content));
  QString title = browser_->document()->metaInformation(QTextDocument::DocumentTitle);
  if (title.isEmpty())
    title = location.toString();
  if (location.hasFragment())
    browser_->scrollToAnchor(location.fragment());
  title_ = title;
  // Emitted last, so that receivers find the page, title_ and location_ already in place.
  emit titlechanged(title_);
  emit documentcomplete(location_);
}

void HelpView::showfailure(const QUrl& location, const QString& reason)
{
  // Both values go into one arg call, so a "%1" inside the address is not replaced in turn;
  // escaping keeps the address from being read as markup.
  QString page = QStringLiteral("<html><head><title>%1</title></head><body><h2>%1</h2><p>%2</p></body></html>")
                     .arg(tr("Page not shown"), reason.toHtmlEscaped() + QStringLiteral("<br>") +
                                                    location.toString().toHtmlEscaped());
  display(location, page.toUtf8(), true);
}
