#include "engine/framework/classcast.h"

#include <gtest/gtest.h>

namespace {

struct shape {
  virtual ~shape() = default;
};
struct polygon : shape {};
struct square : polygon {};
struct circle : shape {};

TEST(ClassCast, TheKnownClassCastsAtOnceAnyOtherAsTheDynamicCastDoes)
{
  polygon p;
  square s;
  circle c;
  struct {
    const char* what;
    shape* x;
    polygon* expected;
  } const cases[] = {
      {"the class itself", &p, &p},
      {"a derived class", &s, &s},
      {"an unrelated class", &c, nullptr},
      {"no object", nullptr, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(exactcast<polygon>(k.x), k.expected);
    EXPECT_EQ(samecast<polygon>(&p, k.x), k.expected) << "as seen from a polygon";
    EXPECT_EQ(samecast<polygon>(&s, k.x), k.expected) << "as seen from a square";
  }
  shape* wrong = &c;
  EXPECT_EQ(exactcast<square>(wrong), nullptr);
  EXPECT_EQ(samecast<polygon>(&s, static_cast<shape*>(&s)), &s);
}

} // namespace
