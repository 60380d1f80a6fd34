#include "ui/filenames.h"

#include <QFile>

#include <cstring>

QByteArray EnginePath(const QString& path)
{
  return QFile::encodeName(path);
}

QString PathText(const char* path, size_t limit)
{
  if (path == nullptr)
    return {};
  return QFile::decodeName(QByteArray(path, static_cast<qsizetype>(strnlen(path, limit))));
}
