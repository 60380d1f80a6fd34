/*
 * Asks the host for a row number, reads it with a parser that saturates instead of overflowing,
 * and resolves it to a solver operation, or to nothing after a cancel or an unknown row.
 */
#include "engine/graphics/operationprompt.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/linefile/mplbdata.h"

int32_t leadingnumber(const char* text)
{
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (std::isspace(*p))
    ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+')
    ++p;
  // The magnitude stops growing once it has left the range.
  constexpr int64_t beyond = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  // Held in 64 bits and capped at 2147483648, so the next multiplication by ten still fits. One
  // above the positive limit is needed to reach -2147483648; 99999999999 ends as 2147483647.
  int64_t magnitude = 0;
  for (; std::isdigit(*p); ++p)
    magnitude = std::min(magnitude * 10 + (*p - '0'), beyond);
  return static_cast<int32_t>(negative ? std::max(-magnitude, int64_t{std::numeric_limits<int32_t>::min()})
                                       : std::min(magnitude, int64_t{std::numeric_limits<int32_t>::max()}));
}

std::optional<uint16_t> askoperation(mplbindi& x)
{
  char answer[256] = {};
  if (hostcall(gettextfunc)("Operation to show :", answer) == 0)
    return std::nullopt;
  // Guarantees an end for the parser even if the prompt filled the whole buffer.
  answer[sizeof answer - 1] = '\0';
  const uint16_t op = x.resolveop(leadingnumber(answer));
  if (op >= mplbdata.operations.size()) {
    txtwrite(styleboldred, "Max Number =%d.\n", static_cast<int>(mplbdata.operations.size()) - 1);
    return std::nullopt;
  }
  return op;
}
