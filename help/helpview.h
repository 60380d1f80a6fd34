#ifndef KV_HELP_HELPVIEW_H
#define KV_HELP_HELPVIEW_H

#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class PageBrowser;

/// The help window's page view: a text browser that never follows a link
/// by itself. Every navigation, by `navigate` or by a link, is first put to
/// the before-navigate hook; one that goes ahead is loaded (local files
/// directly, http pages through the network, asynchronously, with a size
/// cap and a timeout) and then reports its title and its completion. A
/// new navigation replaces one still loading.
class HelpView : public QWidget {
  Q_OBJECT
public:
  /// Pages and images larger than this are not shown.
  static constexpr qint64 sizecap = 8 * 1024 * 1024;
  /// An http page that has not arrived after this many milliseconds is
  /// given up.
  static constexpr int timeout = 15000;

  explicit HelpView(QWidget* parent = nullptr);
  ~HelpView() override;

  /// Answers whether a navigation to the address goes ahead in the view.
  void setbeforenavigate(std::function<bool(const QUrl&)> hook) { beforenavigate_ = std::move(hook); }

  void navigate(const QUrl& url);
  /// The address of the page shown (after redirects), or of the one loading.
  QUrl location() const { return location_; }
  QString title() const { return title_; }
  QTextBrowser* browser() const;

signals:
  void titlechanged(const QString& title);
  void documentcomplete(const QUrl& location);

private:
  void linkclicked(const QUrl& link);
  void loadfile(const QUrl& url);
  void loadhttp(const QUrl& url);
  void httpfinished(QNetworkReply* reply);
  void display(const QUrl& location, const QByteArray& content, bool html);
  void showfailure(const QUrl& location, const QString& reason);

  PageBrowser* browser_;
  QNetworkAccessManager* network_;
  QPointer<QNetworkReply> pending_;
  std::function<bool(const QUrl&)> beforenavigate_;
  QUrl location_;
  QString title_;
};

#endif
