#ifndef KV_HELP_HISTCHFW_H
#define KV_HELP_HISTCHFW_H

#include "help/histchce.h"

/// The forward picker: the pages after the current one, in their order.
class THistChoiceFrwdForm : public THistChoiceBackForm {
  Q_OBJECT
public:
  explicit THistChoiceFrwdForm(QWidget* parent = nullptr);

protected:
  std::vector<std::string> choices(const HelpHistory& history) const override;
};

#endif
