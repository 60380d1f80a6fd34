/*
 * Finds the folder for saved pictures by reading environment variables, then the lines of
 * user-dirs.dirs, and falls back to the home folder when that yields nothing usable.
 */
#include "ui/picturesfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdlib>

namespace {

// The value of an environment variable that names an absolute path; empty
// otherwise.
QString absolutevariable(const char* name)
{
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? QFile::decodeName(value) : QString();
}

// The folder that XDG_PICTURES_DIR names, as written; empty when none.
QString namedpictures(const QString& home)
{
  QString config = absolutevariable("XDG_CONFIG_HOME");
  if (config.isEmpty() && !home.isEmpty())
    config = home + "/.config";
  if (config.isEmpty())
    return {};
  QFile dirs(config + "/user-dirs.dirs");
  if (!dirs.open(QIODevice::ReadOnly | QIODevice::Text))
    return {};
  const QString key = "XDG_PICTURES_DIR=";
  QString named;
  QTextStream in(&dirs);
  // The last usable line wins; a malformed one leaves the earlier value in place.
  for (QString line; in.readLineInto(&line);) {
    line = line.trimmed();
    if (!line.startsWith(key))
      continue;
    QString value = line.mid(key.size());
    // The size check rejects a lone quote, which both starts and ends with one.
    if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"'))
      continue;
    value = value.mid(1, value.size() - 2);
    if (value == "$HOME" || value.startsWith("$HOME/")) {
      // With home "/home/a", "$HOME/Pics" loses its first five characters and becomes
      // "/home/a/Pics".
      if (!home.isEmpty())
        named = home + value.mid(5);
    } else if (value.startsWith('/')) {
      named = value;
    }
  }
  return named;
}

} // namespace

QString PicturesFolder()
{
  const QString home = absolutevariable("HOME");
  const QString named = namedpictures(home);
  if (!named.isEmpty()) {
    const QFileInfo folder(named);
    // Canonical paths make "$HOME/" or a link to the home folder count as home too.
    if (folder.isDir() && (home.isEmpty() || folder.canonicalFilePath() != QFileInfo(home).canonicalFilePath()))
      return QDir::cleanPath(named);
  }
  return home;
}
