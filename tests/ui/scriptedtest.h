#ifndef KV_TESTS_UI_SCRIPTEDTEST_H
#define KV_TESTS_UI_SCRIPTEDTEST_H

#include <gtest/gtest.h>

#include <memory>

#include "platform/prompts/scriptedprompts.h"

/// A test whose prompts are answered from a script: `script` installs one
/// for the test, and the service before it comes back afterwards.
class ScriptedTest : public testing::Test {
protected:
  ScriptedPrompts& script(const QString& text)
  {
    auto owned = std::make_unique<ScriptedPrompts>(text);
    ScriptedPrompts& service = *owned;
    previous_ = installprompts(std::move(owned));
    return service;
  }
  void TearDown() override { installprompts(std::move(previous_)); }

private:
  std::unique_ptr<PromptService> previous_;
};

/// Every line of the script was answered and nothing else was asked; the
/// transcript tells what came otherwise.
inline testing::AssertionResult AnsweredAsScripted(const ScriptedPrompts& prompts)
{
  if (prompts.finished() && !prompts.failed())
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "transcript:\n" << prompts.transcript().join('\n').toStdString();
}

#endif
