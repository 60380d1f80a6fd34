/*
 * Decodes the engine's bytes one to one, stopping at the limit or terminator.
 */
#include "ui/enginetext.h"

#include <cstring>

QString EngineText(const char* text, size_t limit)
{
  if (text == nullptr)
    return QString();
  return QString::fromLatin1(text, static_cast<qsizetype>(strnlen(text, limit)));
}
