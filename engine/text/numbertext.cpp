// Strict, locale-independent number reading.
#include "engine/text/numbertext.h"

#include <charconv>
#include <cmath>

namespace {

// Reads a whole text as one number with `from_chars`, after dropping the blanks around it and one
// leading '+'. A '+' before another sign stays, so that "+-5" is refused.
std::string_view trimmed(std::string_view text)
{
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  // from_chars takes a '-' but no '+'.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
    text.remove_prefix(1);
  return text;
}

} // namespace

bool readwholenumber(std::string_view text, int32_t& value)
{
  text = trimmed(text);
  if (text.empty())
    return false;
  int32_t read = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  // Stopping early means trailing characters, as in "12x"; a value outside int32 sets the error.
  if (error != std::errc() || stop != text.data() + text.size())
    return false;
  // Written only on success, so a refused text leaves the caller's value alone.
  value = read;
  return true;
}

bool readrealnumber(std::string_view text, double& value)
{
  text = trimmed(text);
  if (text.empty())
    return false;
  double read = 0.0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  // `from_chars` also accepts "inf" and "nan".
  if (error != std::errc() || stop != text.data() + text.size() || !std::isfinite(read))
    return false;
  value = read;
  return true;
}
