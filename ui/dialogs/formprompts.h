#ifndef KV_UI_DIALOGS_FORMPROMPTS_H
#define KV_UI_DIALOGS_FORMPROMPTS_H

#include <memory>

#include "platform/prompts/prompts.h"

/// The prompt service of the user interface's own forms: text inputs in
/// the text input form and user menus in the user menu form (while they
/// exist), everything else as the toolkit's dialogs.
class FormPrompts : public QtPrompts {
public:
  std::optional<QString> text(const QString& caption, const QString& label, const QString& initial,
                              int maxlength) override;
  int32_t menu(const QString& caption, const QStringList& items, int32_t selected) override;
};

/// Puts the forms' service in place of the toolkit's dialogs for its
/// lifetime; a script, or a service a caller installed, stays in place.
/// Thread: window thread.
class FormPromptsInstalled {
public:
  FormPromptsInstalled();
  ~FormPromptsInstalled();
  FormPromptsInstalled(const FormPromptsInstalled&) = delete;
  FormPromptsInstalled& operator=(const FormPromptsInstalled&) = delete;

private:
  bool installed_ = false;
  std::unique_ptr<PromptService> previous_;
};

#endif
