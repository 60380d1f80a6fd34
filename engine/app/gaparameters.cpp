// The GA parameter strings and their two exports.
#include "engine/app/gaparameters.h"

#include <cstdlib>
#include <cstring>

#include "engine/api/tavumgga.h"

namespace {

int32_t announced = 0;       // strings the host said it would give
int32_t stored = 0;          // strings given so far
char** strings = nullptr;    // announced + 1 entries, the last null

} // namespace

const char* gaparameter(int32_t i)
{
  return i >= 0 && i < stored ? strings[i] : nullptr;
}

void freegaparameters()
{
  for (int32_t i = 0; i < stored; ++i)
    std::free(strings[i]);
  std::free(strings);
  strings = nullptr;
  announced = 0;
  stored = 0;
}

extern "C" void setnuberofgaparameters(int32_t n)
{
  freegaparameters();
  if (n <= 0)
    return;
  int32_t count = n < maxgaparameters ? n : maxgaparameters;
  strings = static_cast<char**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(char*)));
  if (strings != nullptr)
    announced = count;
}

extern "C" void setgaparameterstring(const char* text)
{
  if (text == nullptr || stored >= announced)
    return;
  char* copy = strdup(text);
  if (copy != nullptr)
    strings[stored++] = copy;
}
