#include "ui/argtable.h"

#include <vector>

namespace {

// Written before the window thread starts its work, read by it alone.
std::vector<std::string> args;

} // namespace

void StoreArgs(int32_t count, const char* const* argv)
{
  args.clear();
  if (!argv || count <= 0)
    return;
  for (int32_t i = 0; i < count && i < MaxArgs; ++i)
    args.emplace_back(argv[i] ? argv[i] : "");
}

int32_t ArgCount()
{
  return static_cast<int32_t>(args.size());
}

std::string ArgStr(int32_t index)
{
  if (index < 0 || index >= ArgCount())
    return {};
  return args[static_cast<size_t>(index)];
}
