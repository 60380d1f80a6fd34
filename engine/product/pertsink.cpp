// Formatting for the reports of the timing unit.
#include "engine/product/pertsink.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Formats the text and hands it to the sink: as a message when `show`,
// else as log text with its style word.
void report(pertsink* sink, bool show, uint32_t style, const char* format, va_list args)
{
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  if (show)
    sink->show(text.c_str());
  else
    sink->log(style, text.c_str());
}

} // namespace

void pertlog(pertsink* sink, uint32_t style, const char* format, ...)
{
  if (sink == nullptr)
    return;
  va_list args;
  va_start(args, format);
  report(sink, false, style, format, args);
  va_end(args);
}

void pertshow(pertsink* sink, const char* format, ...)
{
  if (sink == nullptr)
    return;
  va_list args;
  va_start(args, format);
  report(sink, true, 0, format, args);
  va_end(args);
}
