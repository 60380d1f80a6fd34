#ifndef KV_TESTS_UI_RECORDINGPROMPTS_H
#define KV_TESTS_UI_RECORDINGPROMPTS_H

#include <thread>

#include "platform/prompts/prompts.h"
#include "ui/uiglobals.h"

/// A prompt service that keeps the texts of its boxes (answered Ok) and what
/// the last text input was given, on which thread and whether as a
/// handed-over call; the input answers with a set text (none: cancelled).
class RecordingPrompts : public PromptService {
public:
  std::optional<QString> answer;
  QString caption, label, initial;
  int maxlength = -1;
  std::thread::id thread;
  bool insynccall = false;

  QStringList messages;

  PromptButton message(BoxKind, const QString& text, unsigned) override
  {
    messages.append(text);
    return ButtonOk;
  }
  std::optional<QString> text(const QString& c, const QString& l, const QString& i, int m) override
  {
    caption = c;
    label = l;
    initial = i;
    maxlength = m;
    thread = std::this_thread::get_id();
    insynccall = InSyncCall.load();
    return answer;
  }
  std::optional<QStringList> file(const FileRequest&) override { return std::nullopt; }
  std::optional<QColor> colour(const QColor&) override { return std::nullopt; }
  bool print(QPrinter&, const QString&) override { return false; }
  int32_t menu(const QString&, const QStringList&, int32_t) override { return -1; }
};

#endif
