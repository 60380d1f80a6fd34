#ifndef KV_ENGINE_FRAMEWORK_CLASSCAST_H
#define KV_ENGINE_FRAMEWORK_CLASSCAST_H

#include <cstddef>
#include <type_traits>
#include <typeinfo>

// Checked casts for the hot copies and comparisons. They almost always meet
// an object of one known class: a comparison of two type identities then
// settles the cast, which is static. An object of another class takes the
// dynamic cast once per thread and class: the classes here inherit singly,
// so in an object of a given class the T part lies at one offset from its U
// part, and the next object of that class reuses the answer. An object of a
// class that is no T still gives null.

namespace classcastdetail {

// The last class a cast from U to T met on this thread, and its answer.
struct castmemo {
  const std::type_info* type = nullptr;
  std::ptrdiff_t offset = 0;
  bool some = false;
};

template <typename T, typename U>
T* castother(U* x, const std::type_info& actual, const std::type_info& known)
{
  thread_local constinit castmemo memo;
  if (memo.type != &actual) {
    // The same class may have two identities (one per shared library):
    // compared by name before the dynamic cast.
    T* cast = actual == known ? static_cast<T*>(x) : dynamic_cast<T*>(x);
    memo.type = &actual;
    memo.some = cast != nullptr;
    memo.offset = cast != nullptr ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(x) : 0;
    return cast;
  }
  if (!memo.some)
    return nullptr;
  using bytes = std::conditional_t<std::is_const_v<U>, const char, char>;
  return reinterpret_cast<T*>(reinterpret_cast<bytes*>(x) + memo.offset);
}

template <typename T, typename U>
T* castknown(U* x, const std::type_info& known)
{
  if (x == nullptr)
    return nullptr;
  const std::type_info& actual = typeid(*x);
  if (&actual == &known)
    return static_cast<T*>(x);
  return castother<T>(x, actual, known);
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
