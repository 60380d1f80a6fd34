#ifndef KV_ENGINE_FRAMEWORK_CLASSCAST_H
#define KV_ENGINE_FRAMEWORK_CLASSCAST_H

#include <typeinfo>

// Checked casts for the hot copies and comparisons. They almost always meet
// an object of one known class: a comparison of two type identities then
// settles the cast, which is static. Any other class takes the dynamic
// cast, so an object of a class that is no T still gives null.

namespace classcastdetail {

template <typename T, typename U>
T* castknown(U* x, const std::type_info& known)
{
  if (x == nullptr)
    return nullptr;
  if (typeid(*x) == known)
    return static_cast<T*>(x);
  return dynamic_cast<T*>(x);
}

} // namespace classcastdetail

/// `x` as a T (null when it is none), fast when x's class is T itself.
template <typename T, typename U>
T* exactcast(U* x)
{
  return classcastdetail::castknown<T>(x, typeid(T));
}

/// `x` as a T (null when it is none), fast when x is of the same class as
/// `self`, which is a T.
template <typename T, typename U>
T* samecast(const T* self, U* x)
{
  return classcastdetail::castknown<T>(x, typeid(*self));
}

#endif
