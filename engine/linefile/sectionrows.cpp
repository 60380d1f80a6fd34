// Data rows of a section of a sectioned line file.
#include "engine/linefile/sectionrows.h"

#include <cstdarg>
#include <cstdio>

#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/text/numbertext.h"
#include "engine/text/quotetext.h"

namespace {

// Turns the place, a pointer into the text being read, into a line number; the failure message
// itself has been written before.
void reportplace(const tsvreader& reader, const char* section, const char* place)
{
  txtwrite(stylered, "  in %s, line %u.\n", section, reader.linenumber(place));
}

// The field as a text for a message (fields are cut out of the text only
// one at a time, so it is copied).
std::string shown(std::string_view field) { return quotetext(field); }

} // namespace

bool parseabortrequested()
{
  // Either flag is enough to stop. The acquire loads make visible whatever another thread wrote
  // before a release store of the flag.
  return fastabortflag.load(std::memory_order_acquire) != 0 || abortpending.load(std::memory_order_acquire) != 0;
}

void reportat(const tsvreader& reader, const char* section, const char* place, const char* format, ...)
{
  // A message longer than 1023 characters is cut here. The place is written separately, so it
  // still appears in full.
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // The finished message goes through "%s" because it may quote file content, where a percent sign
  // must not be taken as a conversion.
  txtwrite(stylered, "%s", message);
  reportplace(reader, section, place);
}

bool sectionrow::next()
{
  for (;;) {
    // Asked before every line, blank ones included, so a request takes effect within one line. The
    // flag is what lets callers tell an abort from the end of the section, as both answer false.
    if (parseabortrequested()) {
      aborted_ = true;
      return false;
    }
    const char* line = reader_.nextline();
    // The last row's line and fields are left alone here, so a failure reported after the end
    // would still name that row.
    if (line == nullptr)
      return false;
    if (*line == '\0')
      continue;
    line_ = line;
    fields_.clear();
    reader_.startfields();
    // A field stays a valid text only until the next one is cut, but its
    // bytes stay in place: the row keeps each one as a view.
    for (const char* field = reader_.nextfield(0); field != nullptr; field = reader_.nextfield(0))
      fields_.emplace_back(field);
    reader_.closefields();
    return true;
  }
}

std::string_view sectionrow::field(size_t column) const
{
  // Rows may be shorter than the table is wide: a missing column reads like an empty one, which is
  // how the number readers come to use their fallback.
  return column < fields_.size() ? fields_[column] : std::string_view();
}

int8_t sectionrow::fail(const char* format, ...)
{
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  return failwith(sectionfailed, message);
}

int8_t sectionrow::failwith(int8_t code, const char* message)
{
  txtwrite(stylered, "%s", message);
  reportplace(reader_, section_, line_);
  return code;
}

// Shared by whole and requiredwhole: a null fallback marks the field as required. The fallback
// itself is not tested against low and high, and value changes only on success.
bool sectionrow::wholeorfallback(size_t column, int32_t& value, const int32_t* fallback, int32_t low, int32_t high)
{
  const std::string_view text = field(column);
  if (text.empty()) {
    if (fallback == nullptr) {
      fail("Missing number in column %zu.\n", column + 1);
      return false;
    }
    value = *fallback;
    return true;
  }
  int32_t read = 0;
  if (!readwholenumber(text, read)) {
    fail("Bad number '%s' in column %zu.\n", shown(text).c_str(), column + 1);
    return false;
  }
  if (read < low || read > high) {
    fail("Number %d in column %zu lies outside %d to %d.\n", read, column + 1, low, high);
    return false;
  }
  value = read;
  return true;
}

bool sectionrow::whole(size_t column, int32_t& value, int32_t fallback, int32_t low, int32_t high)
{
  return wholeorfallback(column, value, &fallback, low, high);
}

bool sectionrow::requiredwhole(size_t column, int32_t& value, int32_t low, int32_t high)
{
  return wholeorfallback(column, value, nullptr, low, high);
}

bool sectionrow::byte(size_t column, uint8_t& value, uint8_t fallback)
{
  int32_t read = 0;
  // The range makes the cast below lossless: 255 is accepted, while 256 is reported instead of
  // wrapping to 0.
  if (!whole(column, read, fallback, 0, 255))
    return false;
  value = static_cast<uint8_t>(read);
  return true;
}

bool sectionrow::realorfallback(size_t column, double& value, const double* fallback)
{
  const std::string_view text = field(column);
  if (text.empty()) {
    if (fallback == nullptr) {
      fail("Missing number in column %zu.\n", column + 1);
      return false;
    }
    value = *fallback;
    return true;
  }
  // No range is tested here; a caller that needs one adds it, as the share check for percentages
  // does.
  if (!readrealnumber(text, value)) {
    fail("Bad number '%s' in column %zu.\n", shown(text).c_str(), column + 1);
    return false;
  }
  return true;
}

bool sectionrow::real(size_t column, double& value, double fallback)
{
  return realorfallback(column, value, &fallback);
}

bool sectionrow::requiredreal(size_t column, double& value) { return realorfallback(column, value, nullptr); }

bool sectionrow::numbered(int32_t position, const char* message)
{
  int32_t number = 0;
  // The full range is allowed so that any readable number reaches the comparison below and gets
  // the caller's message, not one about limits. Positions count from 0, so the second data row
  // must hold 1.
  if (!requiredwhole(0, number, INT32_MIN, INT32_MAX))
    return false;
  if (number != position) {
    failwith(sectionfailed, message);
    return false;
  }
  return true;
}
