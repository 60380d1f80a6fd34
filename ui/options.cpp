/*
 * Splits an option into letter and value, parses a value as a number and finds where the options
 * end, with no shared state.
 */
#include "ui/options.h"

#include <cctype>
#include <charconv>

std::optional<Option> readoption(const std::string& argument)
{
  if (argument.size() < 2 || argument[0] != '-' || !std::isalpha(static_cast<unsigned char>(argument[1])))
    return std::nullopt;
  // For "-a" the substring starts at the end, giving an empty value.
  return Option{argument[1], argument.substr(2, maxoptionvalue)};
}

int32_t optionnumber(const std::string& value)
{
  const char* first = value.data();
  const char* last = first + value.size();
  // from_chars takes a minus sign but no plus sign.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
    ++first;
  int32_t number = 0;
  const auto [end, error] = std::from_chars(first, last, number);
  // from_chars stops quietly at "x" in "12x", so end must equal last.
  if (error != std::errc() || end != last || first == last)
    return 0;
  return number;
}

size_t optionsend(const std::vector<std::string>& arguments)
{
  for (size_t i = 0; i < arguments.size(); ++i)
    if (arguments[i] == "@")
      return i;
  return arguments.size();
}
