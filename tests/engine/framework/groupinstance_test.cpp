/*
 * Checks what a grouping instance sets up and what it owns. Preparation derives the code size and
 * the per-object tables from the number of objects; the thread records get scratch arrays sized
 * from the same number; and destroying the instance also destroys the global information template.
 * The remaining tests cover copying group information and the base class's answer to a text.
 */
#include "engine/framework/groupinstance.h"

#include <gtest/gtest.h>

#include "engine/framework/globals.h"
#include "engine/framework/groupinfo.h"
#include "engine/framework/groups.h"
#include "engine/framework/threaddata.h"
#include "tests/support/recordinghost.h"
#include "tests/support/toyproblem.h"

namespace {

TEST(GroupInstance, PrepareSetsTheCodeSizeAndMarksEveryObjectUnique)
{
  // With no objects the code size is 4 and the tables have nothing to check; with 5 it is 2 * 5 +
  // 4 = 14.
  for (uint16_t n : {0, 5}) {
    SCOPED_TRACE(n);
    recordinghost host;
    auto* inst = new groupinstance;
    inst->NBROBJ = n;
    // Cleared first, so that the 1 found afterwards must come from prepareinstance.
    inst->objectsunique = 0;
    inst->prepareinstance(nullptr, 0);
    EXPECT_EQ(inst->codesize, 2u * n + 4u);
    EXPECT_EQ(inst->objectsunique, 1);
    EXPECT_EQ(inst->setupfailed, 0);
    for (uint16_t o = 0; o < n; ++o) {
      EXPECT_EQ(inst->uniquemarks[o], 1);
      EXPECT_EQ(inst->objectmap[o], o);
    }
    auto log = host.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "All " + std::to_string(n) + " objects are unique.\n");
    EXPECT_EQ(log[0].style, 0x1000000u);
    inst->destroy();
  }
}

TEST(GroupInstance, ThreadRecordsGetAndLoseTheirNineArrays)
{
  auto* inst = new groupinstance;
  inst->NBROBJ = 7;
  threaddatatype* made = nullptr;
  ASSERT_TRUE(inst->newthreaddata(&made));
  auto* r = static_cast<grpthdatatype*>(made);
  // A new record has no holder and no arrays; the arrays come from a separate call.
  EXPECT_EQ(r->holder, -1);
  EXPECT_EQ(r->scratchsize, 0u);
  EXPECT_EQ(r->candidates, nullptr);

  ASSERT_TRUE(inst->allocthreadarrays(r));
  // 7 objects give 7 + 1 = 8 elements, so index 7, written below, is the last valid one.
  EXPECT_EQ(r->scratchsize, 8u);
  // n + 1 elements each (the sanitizer build checks the bounds).
  for (uint16_t* words : {r->candidates, r->objectbuffer, r->groupmap, r->sortbuffer})
    words[7] = 1;
  for (uint8_t* bytes : {r->marks1, r->marks2, r->marks3})
    bytes[7] = 1;
  ASSERT_NE(r->entrybuffer1, nullptr);
  ASSERT_NE(r->entrybuffer2, nullptr);

  // A second allocation replaces the arrays; freeing clears every pointer.
  ASSERT_TRUE(inst->allocthreadarrays(r));
  inst->freethreadarrays(r);
  EXPECT_EQ(r->scratchsize, 0u);
  // The arrays have different element types, so the pointers are cast to void* to go through one
  // loop.
  for (void* array : {static_cast<void*>(r->candidates), static_cast<void*>(r->objectbuffer),
                      static_cast<void*>(r->groupmap), static_cast<void*>(r->sortbuffer),
                      static_cast<void*>(r->entrybuffer1), static_cast<void*>(r->entrybuffer2),
                      static_cast<void*>(r->marks1), static_cast<void*>(r->marks2), static_cast<void*>(r->marks3)})
    EXPECT_EQ(array, nullptr);

  // A record freed with its arrays still set takes them along.
  ASSERT_TRUE(inst->allocthreadarrays(r));
  inst->freethreaddata(r);
  inst->destroy();
}

TEST(GroupInstance, OwnsAndDestroysTheInformationTemplate)
{
  // It has to be static: a member function of a local class cannot use an automatic variable of
  // the enclosing function.
  static int destroyed = 0;
  struct countedinfo : groupinfo {
    void destroy() override
    {
      ++destroyed;
      delete this;
    }
  };
  // The template is global, so the previous one is put aside and restored; otherwise destroying
  // the instance here would take it away from other tests.
  groupinfo* previous = infotemplate;
  infotemplate = new countedinfo;
  (new groupinstance)->destroy();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(infotemplate, nullptr);
  infotemplate = previous;
}

TEST(GroupInstance, AssignCopiesTheInformationAndKeepsTheBackPointer)
{
  groupcontents mine, theirs;
  toyinfo receiver, source;
  // Each information object points back to the contents it describes. If assign copied that
  // pointer too, the receiver would describe the source's group.
  receiver.entry = &mine;
  source.entry = &theirs;
  source.fill = 17;
  receiver.assign(&source);
  EXPECT_EQ(receiver.fill, 17u);
  EXPECT_EQ(receiver.entry, &mine);
  EXPECT_EQ(receiver.objsize, sizeof(toyinfo));
}

TEST(GroupInstance, SetInstanceMemIoOfTheBaseAnswersTheText)
{
  instance base;
  char text[] = "LINE";
  char* result = nullptr;
  // The base class does not interpret the text: it returns the address it was given, as an
  // integer.
  EXPECT_EQ(base.setinstancememio(text, &result), reinterpret_cast<intptr_t>(text));
}

} // namespace
