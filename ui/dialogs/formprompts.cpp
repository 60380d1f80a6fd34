/*
 * Sends text and menu prompts to the program's own forms, and swaps that service in and out by the
 * lifetime of a FormPromptsInstalled.
 */
#include "ui/dialogs/formprompts.h"

#include <typeinfo>

#include "ui/dialogs/gettxt.h"
#include "ui/dialogs/usrmenu.h"

std::optional<QString> FormPrompts::text(const QString& caption, const QString& label, const QString& initial,
                                         int maxlength)
{
  if (GetTxtForm == nullptr)
    return QtPrompts::text(caption, label, initial, maxlength);
  // Cut before and after: the form has its own limit of 255, so with a maxlength of 10 a longer
  // answer can still come back.
  const auto answer = GetTxtForm->ask(caption, label, initial.left(maxlength));
  if (!answer)
    return std::nullopt;
  return answer->left(maxlength);
}

int32_t FormPrompts::menu(const QString& caption, const QStringList& items, int32_t selected)
{
  if (UserMenuForm == nullptr)
    return QtPrompts::menu(caption, items, selected);
  return UserMenuForm->ask(caption, items, selected);
}

FormPromptsInstalled::FormPromptsInstalled()
{
  // Only the toolkit's own dialogs give way.
  PromptService& current = prompts();
  // Compares the exact type, so a FormPrompts already in place is not replaced by a second one.
  if (typeid(current) != typeid(QtPrompts))
    return;
  previous_ = installprompts(std::make_unique<FormPrompts>());
  installed_ = true;
}

FormPromptsInstalled::~FormPromptsInstalled()
{
  if (installed_)
    installprompts(std::move(previous_));
}
