// Formatting for the reports of the timing unit.
#include "engine/product/pertsink.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

std::string formatted(const char* format, va_list args)
{
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0)
    return {};
  std::string text(static_cast<size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

} // namespace

void pertlog(pertsink* sink, uint32_t style, const char* format, ...)
{
  if (sink == nullptr)
    return;
  va_list args;
  va_start(args, format);
  std::string text = formatted(format, args);
  va_end(args);
  sink->log(style, text.c_str());
}

void pertshow(pertsink* sink, const char* format, ...)
{
  if (sink == nullptr)
    return;
  va_list args;
  va_start(args, format);
  std::string text = formatted(format, args);
  va_end(args);
  sink->show(text.c_str());
}
