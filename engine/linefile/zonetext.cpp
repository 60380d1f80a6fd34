// Station list texts of zones.
#include "engine/linefile/zonetext.h"

namespace {

// A number at the start of `text` from `from` on (blanks, a sign, digits),
// saturated far beyond any table; false when no digit stands there.
bool leadingnumber(const std::string& text, size_t from, int64_t& value)
{
  while (from < text.size() && text[from] == ' ')
    ++from;
  bool negative = false;
  if (from < text.size() && (text[from] == '-' || text[from] == '+'))
    negative = text[from++] == '-';
  if (from >= text.size() || text[from] < '0' || text[from] > '9')
    return false;
  int64_t number = 0;
  while (from < text.size() && text[from] >= '0' && text[from] <= '9') {
    if (number < INT32_MAX)
      number = number * 10 + (text[from] - '0');
    ++from;
  }
  value = negative ? -number : number;
  return true;
}

} // namespace

bool zonestationsvalid(const std::string& stations, int32_t nws, int64_t& bad)
{
  for (size_t open = stations.find('('); open != std::string::npos; open = stations.find('(', open + 1)) {
    int64_t number = 0;
    if (leadingnumber(stations, open + 1, number) && (number < 0 || number >= nws)) {
      bad = number;
      return false;
    }
    const size_t colon = stations.find(':', open + 1);
    if (colon != std::string::npos && colon < stations.find('(', open + 1) &&
        leadingnumber(stations, colon + 1, number) && (number < 0 || number >= nws)) {
      bad = number;
      return false;
    }
  }
  return true;
}

