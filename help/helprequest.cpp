/*
 * Cuts a request text into address, index and history entries, from left to right. Each call of
 * field shortens the shared view rest, so the order of the calls is the order of the format;
 * parsing stops at the first part that does not fit and keeps what was read before.
 */
#include "help/helprequest.h"

#include <charconv>

namespace {

// The next field of `rest` up to its carriage return, which is consumed;
// no value when the text ends first (then `rest` keeps the tail).
std::optional<std::string_view> field(std::string_view& rest)
{
  const size_t end = rest.find('\r');
  if (end == std::string_view::npos)
    return std::nullopt;
  std::string_view value = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return value;
}

std::optional<int> decimal(std::string_view text)
{
  // Nine digits at most, so the largest value, 999999999, fits an int; from_chars alone would
  // accept a minus sign.
  if (text.empty() || text.size() > 9 || text.front() == '-')
    return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

} // namespace

HelpRequest parsehelprequest(std::string_view text)
{
  HelpRequest request;
  std::string_view rest = text;
  if (auto url = field(rest)) {
    request.url = std::string(*url);
  } else {
    request.url = std::string(rest);
    return request;
  }
  auto index = field(rest);
  request.index = index ? decimal(*index) : std::nullopt;
  if (!request.index)
    return request;
  while (!rest.empty() && request.entries.size() < static_cast<size_t>(HelpHistory::capacity)) {
    auto requested = field(rest);
    auto title = requested ? field(rest) : std::nullopt;
    if (!title)
      break;
    // The last location may lack its carriage return: in "u\r0\rp\rt\rl" it is the "l" left in
    // rest.
    auto location = field(rest);
    request.entries.push_back({std::string(*requested), std::string(*title),
                               std::string(location ? *location : rest)});
    if (!location)
      break;
  }
  return request;
}
