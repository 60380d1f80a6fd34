#include "bridge/launcher/launcherprompts.h"

PromptButton LauncherPrompts::message(BoxKind kind, const QString& text, unsigned buttons)
{
  // After a '/' a zero-width space, a place to break that shows nothing;
  // after a '-' a word joiner, which keeps a name such as "kv-2026" whole.
  QString shown;
  for (const QChar c : text) {
    shown += c;
    if (c == QLatin1Char('/'))
      shown += QChar(0x200b);
    else if (c == QLatin1Char('-'))
      shown += QChar(0x2060);
  }
  return QtPrompts::message(kind, shown, buttons);
}
