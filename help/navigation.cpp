#include "help/navigation.h"

#include <QDir>

Route navigationroute(const QUrl& url, bool external)
{
  if (external)
    return Route::desktop;
  const QString scheme = url.scheme().toLower();
  if (scheme.isEmpty() || scheme == QLatin1String("file"))
    return Route::view;
  if (scheme == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1"))
    return Route::view;
  return Route::desktop;
}

QUrl helpaddress(const QString& text)
{
  const QUrl url(text);
  // A one-letter scheme would be a drive letter, which has no meaning here:
  // such a text is a relative path like any other.
  if (url.isValid() && url.scheme().size() > 1)
    return url;
  return QUrl::fromLocalFile(QDir::current().absoluteFilePath(text));
}
