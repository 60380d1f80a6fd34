/*
 * Reuses the back picker unchanged except for its labels, so row 0 is the next page.
 */
#include "help/histchfw.h"

#include "help/history.h"

THistChoiceFrwdForm::THistChoiceFrwdForm(QWidget* parent) : THistChoiceBackForm(parent)
{
  setObjectName(QStringLiteral("HistChoiceFrwdForm"));
}

std::vector<std::string> THistChoiceFrwdForm::choices(const HelpHistory& history) const
{
  return history.forwardchoices();
}
