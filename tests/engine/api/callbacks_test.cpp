/*
 * Checks what the callback slots do when no host function is set: null setters, the parameter
 * editor and the direct synchronize call. The slots are global, so a test that changes one puts it
 * back.
 */
#include "engine/api/callbacks.h"

#include <gtest/gtest.h>

#include "engine/api/channels.h"
#include "engine/framework/fitness.h"
#include "engine/framework/globals.h"
#include "engine/framework/individual.h"
#include "tests/support/recordinghost.h"

namespace {

uint8_t alwaysno(const char*, int32_t, int32_t) { return 0; }

TEST(Callbacks, ANullSetterPutsTheDefaultBack)
{
  // A callback that says no comes first, so the later yes can only come from the restored default.
  setynfunc(&alwaysno);
  EXPECT_FALSE(askyn(-1, "?"));
  setynfunc(nullptr);
  EXPECT_TRUE(askyn(-1, "?")) << "null must restore the default, not leave a null slot";
  settxtwritefunc(nullptr);
  txtwrite(0, "no crash\n");
}

TEST(Callbacks, ParameterEditorDefaultWritesToTheLog)
{
  recordinghost host;
  int32_t context = 0;
  EXPECT_EQ(hostcall(parameditfunc)("t", 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, &context), 1);
  auto log = host.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].style, 0x17F007Fu);
  EXPECT_EQ(log[0].text, "Default parameters applied.\n");
}

class synchronising : public individual {
public:
  int32_t grsynchronizecall(int32_t code, int32_t extra) override { return code * 10 + extra; }
};

TEST(Callbacks, SynchronizeDefaultCallsTheIndividualDirectly)
{
  Dfitness templ;
  fittemplate = &templ;
  synchronising indi;
  // The override computes 4 * 10 + 2 = 42; a null individual gives 0.
  EXPECT_EQ(hostcall(grsynchronizefunc)(&indi, 4, 2), 42);
  EXPECT_EQ(hostcall(grsynchronizefunc)(nullptr, 4, 2), 0);
  EXPECT_EQ(hostcall(getstringwidthfunc)(0, nullptr), 0);
  // The template is a local object, so the global pointer must be cleared before it goes.
  fittemplate = nullptr;
}

} // namespace
