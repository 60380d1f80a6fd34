/*
 * Checks two address rules as plain functions, without a window or a server: whether an address
 * stays in the help window or goes to the desktop, and how the text of a request becomes a URL.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "help/navigation.h"

namespace {

TEST(NavigationRulesTest, WhereEachAddressGoes)
{
  struct Case {
    const char* url;
    bool external;
    Route route;
  };
  const Case cases[] = {
      {"file:///opt/help/index.htm", false, Route::view},
      {"index.htm", false, Route::view},
      {"http://127.0.0.1/help/index.htm", false, Route::view},
      {"http://127.0.0.1:8080/index.htm?q=1#part", false, Route::view},
      {"HTTP://127.0.0.1/index.htm", false, Route::view},
      {"http://user@127.0.0.1/index.htm", false, Route::view},
      // The host is what counts, not the text.
      {"http://example.org/?127.0.0.1", false, Route::desktop},
      {"http://example.org/127.0.0.1/index.htm", false, Route::desktop},
      {"http://127.0.0.1.example.org/", false, Route::desktop},
      {"http://127.0.0.1@example.org/", false, Route::desktop},
      {"http://localhost/index.htm", false, Route::desktop},
      {"https://127.0.0.1/index.htm", false, Route::desktop},
      {"https://example.org/", false, Route::desktop},
      {"mailto:someone@example.org", false, Route::desktop},
      {"ftp://example.org/file", false, Route::desktop},
      // While a request for a file page is under way, everything goes out.
      {"file:///opt/help/index.htm", true, Route::desktop},
      {"http://127.0.0.1/index.htm", true, Route::desktop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(navigationroute(QUrl(QString::fromLatin1(c.url)), c.external), c.route);
  }
}

TEST(NavigationRulesTest, RequestTextsAsAddresses)
{
  // A text without a scheme is a file path, and its blank is kept as part of the name.
  EXPECT_EQ(helpaddress(QStringLiteral("/opt/help/a b.htm")), QUrl::fromLocalFile(QStringLiteral("/opt/help/a b.htm")));
  // A relative path is taken from the process's current folder, so the result depends on where the
  // program was started.
  EXPECT_EQ(helpaddress(QStringLiteral("page.htm")), QUrl::fromLocalFile(QDir::current().absoluteFilePath("page.htm")));
  EXPECT_EQ(helpaddress(QStringLiteral("http://127.0.0.1/x")), QUrl(QStringLiteral("http://127.0.0.1/x")));
  EXPECT_EQ(helpaddress(QStringLiteral("file:///opt/x.htm")), QUrl(QStringLiteral("file:///opt/x.htm")));
}

} // namespace
