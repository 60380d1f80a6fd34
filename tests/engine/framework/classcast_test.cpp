#include "engine/framework/classcast.h"

#include <gtest/gtest.h>

namespace {

struct shape {
  virtual ~shape() = default;
};
struct polygon : shape {};
struct square : polygon {};
struct circle : shape {};
// A class whose polygon part does not start the object.
struct label {
  virtual ~label() = default;
  int text = 0;
};
struct tile : label, square {};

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

TEST(ClassCast, CastsAfterOneAnotherGiveTheDynamicCastsAnswer)
{
  // Objects of other classes one after another, and again: each class's
  // answer is kept from its first cast, so the second object of a class
  // must still come out as its own polygon part.
  tile t1, t2;
  square s1, s2;
  circle c;
  shape* const sequence[] = {&t1, &t2, &s1, &t1, &c, &t2, &s2, &c, &t1};
  for (shape* x : sequence) {
    SCOPED_TRACE(typeid(*x).name());
    polygon* expected = dynamic_cast<polygon*>(x);
    EXPECT_EQ(exactcast<polygon>(x), expected);
    EXPECT_EQ(samecast<polygon>(&s1, x), expected);
    const shape* constant = x;
    EXPECT_EQ(exactcast<const polygon>(constant), expected);
  }
  EXPECT_NE(static_cast<void*>(exactcast<polygon>(static_cast<shape*>(&t2))), static_cast<void*>(&t2))
      << "a tile's polygon part lies behind its label";
}

} // namespace
