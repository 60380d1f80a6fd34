#ifndef KV_HELP_NAVIGATION_H
#define KV_HELP_NAVIGATION_H

#include <QString>
#include <QUrl>

/// Where a navigation of the help view goes.
enum class Route {
  view,    ///< shown in the help window
  desktop, ///< refused in the help window and handed to the desktop's opener
};

/// The navigation rules of the help window. A navigation while a request
/// for a "file:///" page is under way goes to the desktop. An http address
/// stays in the window only when its parsed host is 127.0.0.1 (a text
/// merely containing it, as in a query, does not count); https, mailto and
/// every other scheme go to the desktop. Local files and pages without a
/// scheme stay in the window.
Route navigationroute(const QUrl& url, bool external);

/// The address of a request or command-line text: a URL with a scheme as it
/// is, anything else a local path (relative ones from the current folder).
QUrl helpaddress(const QString& text);

#endif
