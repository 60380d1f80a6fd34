// Locale-independent numbers at the start of a text.
#include "bridge/textnumbers.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

bool isdigit(char c) { return c >= '0' && c <= '9'; }

bool isspace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text up to its first white space.
std::string_view firstword(std::string_view text)
{
  return text.substr(0, static_cast<size_t>(std::find_if(text.begin(), text.end(), isspace) - text.begin()));
}

// Without the white space that atoi and atof pass over.
std::string_view unspaced(std::string_view text)
{
  const size_t first = text.find_first_not_of(" \t\n\v\f\r");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

} // namespace

int32_t leadinginteger(std::string_view text)
{
  text = unspaced(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (end == text.data())
    return 0;
  if (error == std::errc::result_out_of_range)
    magnitude = std::numeric_limits<uint64_t>::max();
  if (negative)
    return magnitude > 0x80000000u ? std::numeric_limits<int32_t>::min()
                                   : static_cast<int32_t>(-static_cast<int64_t>(magnitude));
  return static_cast<int32_t>(std::min<uint64_t>(magnitude, std::numeric_limits<int32_t>::max()));
}

bool beginswithinteger(std::string_view text)
{
  text = unspaced(text);
  if (!text.empty() && (text.front() == '+' || text.front() == '-'))
    text.remove_prefix(1);
  return !text.empty() && isdigit(text.front());
}

bool wordisinteger(std::string_view text)
{
  std::string_view word = firstword(text);
  if (!word.empty() && (word.front() == '+' || word.front() == '-'))
    word.remove_prefix(1);
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return isdigit(c); });
}

bool wordisdecimal(std::string_view text)
{
  std::string_view word = firstword(text);
  // from_chars takes a minus sign but no plus sign.
  if (word.size() > 1 && word.front() == '+' && word[1] != '-')
    word.remove_prefix(1);
  // A number beyond the range of a double is read to its end all the same.
  double value = 0.0;
  const char* end = std::from_chars(word.data(), word.data() + word.size(), value).ptr;
  return end != word.data() && end == word.data() + word.size();
}

double leadingdecimal(std::string_view text)
{
  text = unspaced(text);
  // from_chars takes a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end == text.data())
    return 0.0;
  if (error == std::errc::result_out_of_range)
    return std::numeric_limits<double>::quiet_NaN();
  return value;
}

float narrowed(double value)
{
  constexpr double largest = std::numeric_limits<float>::max();
  if (value > largest)
    return std::numeric_limits<float>::infinity();
  if (value < -largest)
    return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}
