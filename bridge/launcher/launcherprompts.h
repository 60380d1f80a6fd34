#ifndef KV_BRIDGE_LAUNCHER_LAUNCHERPROMPTS_H
#define KV_BRIDGE_LAUNCHER_LAUNCHERPROMPTS_H

#include "platform/prompts/prompts.h"

/// The launcher's boxes: the toolkit's, with a break opportunity after each
/// '/' of their text, so that a long path wraps between its folders rather
/// than in the middle of a name.
class LauncherPrompts : public QtPrompts {
public:
  PromptButton message(BoxKind kind, const QString& text, unsigned buttons) override;
};

#endif
