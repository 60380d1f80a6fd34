// libFuzzer target: the tree evaluator's core on arbitrary text, with both
// strictness flags. A text that cannot be read comes back unchanged with
// the reason printed; any other answer is the count line and one line per
// node; a second call answers the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/bomgraph.h"

namespace {

size_t lines(std::string_view text)
{
  size_t count = 0;
  for (char c : text)
    count += c == '\n' ? 1 : 0;
  return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view tree(reinterpret_cast<const char*>(data), size);
  for (int32_t strict = 0; strict <= 1; ++strict) {
    const bomreply reply = evaluatebomtree(tree, strict);
    if (!reply.printed.empty()) {
      if (reply.answer != tree)
        std::abort();
    } else {
      const size_t first = reply.answer.find('\n');
      if (first == std::string::npos || !reply.answer.ends_with('\n'))
        std::abort();
      const unsigned long nodes = std::strtoul(reply.answer.substr(0, first).c_str(), nullptr, 10);
      if (lines(reply.answer) != nodes + 1)
        std::abort();
    }
    const bomreply again = evaluatebomtree(tree, strict);
    if (again.answer != reply.answer || again.printed != reply.printed)
      std::abort();
  }
  return 0;
}
