#ifndef KV_HELP_HTMLFRM_H
#define KV_HELP_HTMLFRM_H

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <string>

#include "help/history.h"

class HelpView;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class THistChoiceBackForm;

/// The help window: the page view under a panel with Back, Forward, their
/// pickers, Top, the maker's address, the read-only address field and a
/// button that opens the page in the desktop's browser. It keeps its own
/// history and takes requests from its client.
///
/// The window starts hidden: a request for a page it shows brings it up,
/// and so does the first-page timer when nothing has navigated by then.
class THtmlForm : public QWidget {
  Q_OBJECT
public:
  /// The maker's web address shown by the link label.
  static constexpr const char* makeraddress = "https://www.quellmark.example/";

  /// `addressfield`: the address field is shown ("-a"); `toppage`: the
  /// page of the Top button and of the first page, empty for none.
  THtmlForm(bool addressfield, const QString& toppage, QWidget* parent = nullptr);

  /// A request of the client: mode 0 shows the page (and may replace the
  /// history), mode 1 only sets the top page.
  void request(int mode, const std::string& text);

  /// Receives the history text after every completed page.
  void setpublisher(std::function<void(const std::string&)> publish) { publish_ = std::move(publish); }

  const HelpHistory& history() const { return history_; }
  HelpView* view() const { return view_; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool beforenavigate(const QUrl& url);
  void documentcomplete(const QUrl& location);
  void firstpage();
  void updatebuttons();
  void layoutpanel();
  void goback();
  void goforward();
  void pick(THistChoiceBackForm& picker, bool back);
  void gotop();
  void openexternally(const QString& url);

  QWidget* panel_;
  QPushButton* backbutton_;
  QPushButton* backhistbutton_;
  QPushButton* forwardbutton_;
  QPushButton* forwardhistbutton_;
  QPushButton* topbutton_;
  QLabel* label_;
  QLineEdit* address_;
  QPushButton* externalbutton_;
  HelpView* view_;
  QTimer* firstpagetimer_;
  QPointer<THistChoiceBackForm> openpicker_;
  std::function<void(const std::string&)> publish_;

  HelpHistory history_;
  QString toppage_;
  QString currenturl_;
  QString title_;
  bool fromrequest_ = false;
  bool external_ = false;
  bool navigationstarted_ = false;
};

#endif
