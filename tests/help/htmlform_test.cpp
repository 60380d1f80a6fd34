/*
 * Runs the real help form against small pages and checks its titles, buttons, history, pickers and
 * layout. A test calls request() or emits the browser's link signal, then spinuntil() turns the
 * event loop until the history shows that the page has completed. Form and server share that loop
 * and its thread, so a plain blocking wait would stop the server from answering. Addresses meant
 * for the desktop end in a recording opener instead of a real browser.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "help/helpview.h"
#include "help/histchce.h"
#include "help/htmlfrm.h"
#include "platform/urlopener.h"

// The help window in this process on the offscreen platform, with its pages
// served over http from 127.0.0.1 by a small server of the test's own.

namespace {

QApplication* instance = nullptr;

QApplication& application()
{
  // QApplication keeps references to argc and argv for its whole life, so they must be static.
  static int argc = 1;
  static char name[] = "help_tests";
  static char* argv[] = {name, nullptr};
  if (instance == nullptr) {
    // The platform is chosen while the application is constructed, so the variable has to be set
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    instance = new QApplication(argc, argv);
  }
  return *instance;
}

// The application goes before the exit handlers, which free the caches its
// clean-up still reaches into.
class ApplicationEnvironment : public testing::Environment {
public:
  void TearDown() override
  {
    delete instance;
    // Keeps application() from handing out the deleted object; a later call would build a new one.
    instance = nullptr;
  }
};

// The initialiser registers the environment before the tests run; googletest then owns the object
// and deletes it.
const auto* registered = testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Runs the event loop until `done` holds; false after 60 s.
bool spinuntil(const std::function<bool()>& done)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The condition is tested before the deadline, so one that already holds succeeds without
  // running any events.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    // The 20 ms limit brings control back to the condition and the deadline even when events keep
    // coming.
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Answers every GET with the page of its path, or 404.
class PageServer : public QTcpServer {
public:
  explicit PageServer(std::map<QString, QByteArray> pages) : pages_(std::move(pages))
  {
    connect(this, &QTcpServer::newConnection, this, [this] {
      // One signal may stand for several waiting connections, so the queue is emptied each time.
      while (QTcpSocket* socket = nextPendingConnection())
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
    });
    // No port is given, so the system picks a free one and test runs side by side do not collide;
    // url() reads it afterwards.
    listen(QHostAddress::LocalHost);
  }
  QString url(const QString& path) const
  {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
  }

private:
  void answer(QTcpSocket* socket)
  {
    const QByteArray head = socket->readAll();
    // In "GET /a.htm HTTP/1.1" the second word is the path. With fewer words value(1) is empty,
    // which matches no page and gives the 404.
    const QString path = QString::fromLatin1(head.split(' ').value(1));
    const auto page = pages_.find(path);
    const QByteArray body = page != pages_.end() ? page->second : QByteArray("missing");
    socket->write((page != pages_.end() ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n") +
                  QByteArray("Content-Type: text/html\r\nContent-Length: ") + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    // Connected before the socket is closed, because closing can finish at once and the signal
    // would be missed. Bytes still waiting are sent before the connection ends.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
  }
  std::map<QString, QByteArray> pages_;
};

QByteArray htmlpage(const char* title)
{
  return QByteArray("<html><head><title>") + title + "</title></head><body>x</body></html>";
}

// Answers success for each address, so the form carries on as if the desktop had opened it.
class RecordingOpener : public kvp::UrlOpener {
public:
  bool open(const std::string& url) override
  {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

class HtmlFormTest : public testing::Test {
protected:
  HtmlFormTest() { kvp::seturlopener(&opener_); }
  // The destructor body runs before the members are destroyed, so the global pointer is cleared
  // while opener_ still exists.
  ~HtmlFormTest() override { kvp::seturlopener(nullptr); }

  std::vector<std::string> requested(const THtmlForm& form) const
  {
    std::vector<std::string> result;
    for (int i = 1; i <= form.history().count(); ++i)
      result.push_back(form.history().entry(i).requested);
    return result;
  }
  // A click on a disabled button does nothing, so the button must be enabled for the move that a
  // test expects.
  void click(THtmlForm& form, const char* name) const { form.findChild<QPushButton*>(QLatin1String(name))->click(); }
  // Stands in for a mouse click on a link. A relative address such as "b.htm" needs a completed
  // page to be resolved against.
  void link(THtmlForm& form, const QString& href) const { emit form.view()->browser()->anchorClicked(QUrl(href)); }

  // Before the server, which needs the application's event loop.
  QApplication& application_ = application();
  RecordingOpener opener_;
  PageServer server_{{{"/a.htm", htmlpage("A")}, {"/b.htm", htmlpage("B")}, {"/c.htm", htmlpage("C")}}};
};

TEST_F(HtmlFormTest, LinksButtonsAndTheHistory)
{
  THtmlForm form(false, QString());
  std::vector<std::string> published;
  form.setpublisher([&published](const std::string& text) { published.push_back(text); });
  const std::string a = server_.url("/a.htm").toStdString();
  const std::string b = server_.url("/b.htm").toStdString();
  const std::string c = server_.url("/c.htm").toStdString();

  form.request(0, a);
  ASSERT_TRUE(spinuntil([&] { return form.history().count() == 1; }));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), "A");
  // Index 1, then requested text, title and location; the first and last are equal because the
  // server does not redirect.
  EXPECT_EQ(published.back(), "1\r" + a + "\rA\r" + a + "\r");

  link(form, "b.htm");
  ASSERT_TRUE(spinuntil([&] { return form.history().count() == 2; }));
  link(form, "c.htm");
  ASSERT_TRUE(spinuntil([&] { return form.history().count() == 3; }));
  EXPECT_FALSE(form.findChild<QPushButton*>("HtmlForwdBut")->isEnabled());

  click(form, "HtmlBackBut");
  // A move leaves the count at 3, so the wait has to watch the current index.
  ASSERT_TRUE(spinuntil([&] { return form.history().current() == 2; }));
  EXPECT_EQ(form.windowTitle(), "B");
  EXPECT_TRUE(form.findChild<QPushButton*>("HtmlForwdBut")->isEnabled());
  click(form, "HtmlBackBut");
  ASSERT_TRUE(spinuntil([&] { return form.history().current() == 1; }));
  EXPECT_FALSE(form.findChild<QPushButton*>("HtmlBackBut")->isEnabled());

  // A page elsewhere goes to the desktop and does not enter the history;
  // the next page in the window is one like any other.
  const size_t pages = published.size();
  // The loopback address stands only in the query; the host is example.org, so the page leaves the
  // window.
  link(form, "http://example.org/?127.0.0.1");
  EXPECT_EQ(opener_.opened, std::vector<std::string>{"http://example.org/?127.0.0.1"});
  link(form, "b.htm");
  // Exactly one more publication also shows that the page sent to the desktop published nothing.
  ASSERT_TRUE(spinuntil([&] { return published.size() == pages + 1; }));
  // The link was followed from entry 1, so the old b and c were cut and b was added anew as entry
  // 2.
  EXPECT_EQ(requested(form), (std::vector<std::string>{a, b}));
  EXPECT_EQ(form.history().current(), 2);
  EXPECT_EQ(form.windowTitle(), "B");

  // A request does not cut the forward entries.
  click(form, "HtmlBackBut");
  ASSERT_TRUE(spinuntil([&] { return form.history().current() == 1; }));
  form.request(0, c);
  ASSERT_TRUE(spinuntil([&] { return form.history().count() == 3; }));
  EXPECT_EQ(requested(form), (std::vector<std::string>{a, b, c}));
  EXPECT_EQ(form.history().current(), 3);
}

// Picks list position `row` in the picker that the next modal loop shows,
// or cancels it when row is -1; records the labels it listed.
void pickwhenshown(int row, QStringList* labels)
{
  // The picker's modal loop blocks the click that opens it, so the choice is queued beforehand and
  // runs inside that loop. The labels are therefore filled in when click() returns, and the list
  // they go to must live until then.
  QTimer::singleShot(0, [row, labels] {
    // Both directions use this one class, so the cast holds for the back and the forward picker.
    auto* picker = qobject_cast<THistChoiceBackForm*>(QApplication::activeModalWidget());
    ASSERT_NE(picker, nullptr);
    auto* list = picker->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    for (int i = 0; i < list->count(); ++i)
      labels->append(list->item(i)->text());
    if (row < 0) {
      picker->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
      return;
    }
    list->setCurrentRow(row);
    emit list->itemDoubleClicked(list->item(row));
  });
}

TEST_F(HtmlFormTest, ThePickersGoSeveralPagesAtOnce)
{
  THtmlForm form(false, QString());
  form.request(0, server_.url("/a.htm").toStdString());
  ASSERT_TRUE(spinuntil([&] { return form.history().count() == 1; }));
  link(form, "b.htm");
  ASSERT_TRUE(spinuntil([&] { return form.history().count() == 2; }));
  link(form, "c.htm");
  ASSERT_TRUE(spinuntil([&] { return form.history().count() == 3; }));

  QStringList labels;
  // Row 1 of B, A is A, two entries back from entry 3.
  pickwhenshown(1, &labels);
  click(form, "HtmlBackHistBut");
  EXPECT_EQ(labels, (QStringList{"B", "A"}));
  ASSERT_TRUE(spinuntil([&] { return form.history().current() == 1; }));
  EXPECT_EQ(form.windowTitle(), "A");

  labels.clear();
  pickwhenshown(-1, &labels);
  click(form, "HtmlForwdHistBut");
  EXPECT_EQ(labels, (QStringList{"B", "C"}));
  // A cancelled picker asks for no page, so this can be checked without waiting.
  EXPECT_EQ(form.history().current(), 1);

  labels.clear();
  // Row 1 of B, C is C: from entry 1 two forward, to entry 3.
  pickwhenshown(1, &labels);
  click(form, "HtmlForwdHistBut");
  ASSERT_TRUE(spinuntil([&] { return form.history().current() == 3; }));
  EXPECT_EQ(form.windowTitle(), "C");
  EXPECT_EQ(form.history().count(), 3);
}

TEST_F(HtmlFormTest, AFilePageRequestGoesToTheDesktopAndLeavesTheWindowHidden)
{
  THtmlForm form(false, QString());
  form.request(0, "file:///opt/help/page.htm");
  // The opener is called within request() itself, so no event loop is needed before this check.
  EXPECT_EQ(opener_.opened, std::vector<std::string>{"file:///opt/help/page.htm"});
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.history().count(), 0);
  // A page that does not exist still shows, as a page that says so.
  form.request(0, "/nonexistent/page.htm");
  EXPECT_TRUE(form.isVisible());
  ASSERT_TRUE(spinuntil([&] { return form.history().count() == 1; }));
  // The plain path was turned into a file URL before it entered the history.
  EXPECT_EQ(form.history().entry(1).requested, "file:///nonexistent/page.htm");
}

// The link to the maker's site shows its whole address, with a top page and
// without, and the address field does not cover it; the smallest window
// still shows the whole link.
TEST_F(HtmlFormTest, TheMakersLinkFits)
{
  // Four combinations, each at the smallest size the form allows; the second loop checks the size
  // it opens with.
  for (const bool field : {false, true})
    for (const QString& top : {QString(), server_.url("/a.htm")}) {
      SCOPED_TRACE(top.toStdString() + (field ? " with the address field" : ""));
      THtmlForm form(field, top);
      form.show();
      form.resize(form.minimumSize());
      const auto* shown = form.findChild<QLabel*>(QStringLiteral("Label1"));
      EXPECT_EQ(form.width(), form.minimumWidth());
      EXPECT_LT(shown->geometry().right(), form.width());
      // The inner rectangle leaves out frame and margins, and the text is measured in the label's
      // own font, so the check does not depend on which font is installed.
      EXPECT_GE(shown->contentsRect().width(),
                shown->fontMetrics().horizontalAdvance(QLatin1String(THtmlForm::makeraddress)));
      if (field) {
        const auto* address = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        // The field has to begin to the right of the link, not merely end inside the window.
        EXPECT_GT(address->geometry().left(), shown->geometry().right());
        EXPECT_LT(address->geometry().right(), form.width());
      }
    }
  for (const QString& top : {QString(), server_.url("/a.htm")}) {
    SCOPED_TRACE(top.toStdString());
    THtmlForm form(true, top);
    form.show();
    auto* label = form.findChild<QLabel*>(QStringLiteral("Label1"));
    auto* address = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(address, nullptr);
    const int needed = label->fontMetrics().horizontalAdvance(QLatin1String(THtmlForm::makeraddress));
    EXPECT_GE(label->contentsRect().width(), needed);
    // A top page moves the link 70 pixels to the right, from 230 to 300.
    EXPECT_EQ(label->x(), top.isEmpty() ? 230 : 300);
    EXPECT_TRUE(address->isVisible());
    EXPECT_GE(address->x(), label->geometry().right());
  }
}

// Without a page the button that opens it in the desktop's browser is off;
// the first page turns it on.
TEST_F(HtmlFormTest, ThePageButtonWaitsForAPage)
{
  THtmlForm form(false, QString());
  form.show();
  auto* button = form.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
  EXPECT_FALSE(button->isEnabled());
  form.request(0, server_.url("/a.htm").toStdString());
  ASSERT_TRUE(spinuntil([&] { return form.history().count() == 1; }));
  EXPECT_TRUE(button->isEnabled());
  button->click();
  EXPECT_EQ(opener_.opened, std::vector<std::string>{server_.url("/a.htm").toStdString()});
}

TEST_F(HtmlFormTest, TheTopPageComesOnlyWhenNothingHasNavigated)
{
  const QString top = server_.url("/a.htm");
  {
    // No request is made here: the form has to load the top page and show itself on its own.
    THtmlForm form(false, top);
    ASSERT_TRUE(spinuntil([&] { return form.history().count() == 1; }));
    EXPECT_EQ(form.history().entry(1).requested, top.toStdString());
    EXPECT_TRUE(form.isVisible());
  }
  THtmlForm form(false, top);
  form.request(0, server_.url("/b.htm").toStdString());
  ASSERT_TRUE(spinuntil([&] { return form.history().count() == 1; }));
  // Past the first-page timer, the top page has not come.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  // Used as a pause that keeps timers running; the result does not matter, since the condition is
  // only that the time has passed.
  spinuntil([&] { return std::chrono::steady_clock::now() > end; });
  EXPECT_EQ(requested(form), std::vector<std::string>{server_.url("/b.htm").toStdString()});
  // Top goes there.
  click(form, "HtmlTopBut");
  // The top page is added behind b as a new entry; going to the top is no move back in the
  // history.
  ASSERT_TRUE(spinuntil([&] { return form.history().count() == 2; }));
  EXPECT_EQ(form.history().entry(2).requested, top.toStdString());
}

} // namespace
