#ifndef KV_TESTS_SUPPORT_NUMBERTEXT_H
#define KV_TESTS_SUPPORT_NUMBERTEXT_H

#include <initializer_list>
#include <string>

/// The numbers as a recorded call writes its arguments: each after a space.
inline std::string join(std::initializer_list<long> numbers)
{
  std::string text;
  for (long n : numbers)
    text += " " + std::to_string(n);
  return text;
}

#endif
