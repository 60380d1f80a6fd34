/*
 * Converts paths with Qt's file name codec in both directions, so a name survives the round trip
 * to the engine, and builds the file dialogs' filter.
 */
#include "ui/filenames.h"

#include <QFile>

#include <cstring>

#include "platform/prompts/prompts.h"

QByteArray EnginePath(const QString& path)
{
  return QFile::encodeName(path);
}

QString PathText(const char* path, size_t limit)
{
  if (path == nullptr)
    return {};
  // The length is bounded first, so nothing past `limit` is read.
  return QFile::decodeName(QByteArray(path, static_cast<qsizetype>(strnlen(path, limit))));
}

QString DataFileFilter()
{
  return qtfilefilter("Kestrava files (*.tsv;*.csv)|*.tsv;*.csv|Tab-separated Values (*.tsv)|*.tsv|"
                      "Comma-separated Values (*.csv)|*.csv"
                      "|Data Files (*.dta;*.dat)|*.dta;*.dat|All Files (*)|*");
}
