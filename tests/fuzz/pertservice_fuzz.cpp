// libFuzzer target: the PERT service's core on arbitrary request text. The
// answer is a failure text or one schedule line per decoded operation, and
// a second call answers the same (no state is kept between calls).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/tavupert4java.h"

namespace {

bool schedulelines(std::string_view answer, size_t operations)
{
  size_t lines = 0;
  while (!answer.empty()) {
    const size_t end = answer.find('\n');
    if (end == std::string_view::npos)
      return false;
    const std::string_view line = answer.substr(0, end + 1);
    if (!line.starts_with("BEGIN OPERATION=") || !line.ends_with(" END\n"))
      return false;
    ++lines;
    answer.remove_prefix(end + 1);
  }
  return lines == operations;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  const pertreply reply = putpert(request);
  if (reply.answer != pertfailure && reply.answer != pertloadfailure) {
    OrgDataPert record;
    if (!decodepert(request, record) || !schedulelines(reply.answer, record.operations.size()))
      std::abort();
  }
  const pertreply again = putpert(request);
  if (again.answer != reply.answer || again.printed != reply.printed)
    std::abort();
  return 0;
}
