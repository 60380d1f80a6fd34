// Lines and fields of a comma-separated line text.
#include "engine/linefile/csvlines.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/api/channels.h"
#include "engine/linefile/sectionrows.h"
#include "engine/text/csvtext.h"
#include "engine/text/linereaders.h"
#include "engine/text/numbertext.h"
#include "engine/text/quotetext.h"

namespace {

// Hands out a text line by line and cuts the current line into checked values. `next` copies a
// line into `buffer_` and points `rest_` at it; the typed readers then each take one field through
// `field`, so the order of calls is the order of columns. Failures are logged with the line number
// and answer false, which lets callers chain the calls with `&&`. Pointers from `line`, `field`
// and `numbertext` lead into `buffer_` and hold only until the next call of `next`.
bool islineend(char c) { return c == '\r' || c == '\n'; }

// Line ends in [from, to), a CR LF or LF CR pair counting as one, as the
// line reader takes them.
uint32_t lineends(const char* from, const char* to)
{
  // "\r\n\n" counts two: the pair and a lone LF. "\n\n" also counts two, as equal characters never
  // pair, so empty lines keep their number.
  uint32_t count = 0;
  while (from < to) {
    if (islineend(*from)) {
      const char partner = *from == '\r' ? '\n' : '\r';
      ++count;
      ++from;
      if (from < to && *from == partner)
        ++from;
    } else {
      ++from;
    }
  }
  return count;
}

} // namespace

// Only the pointer is kept, so the text must outlive the reader.
csvlines::csvlines(char* text) : cursor_(text) {}

csvlines::got csvlines::next()
{
  // Asked once per line, so an abort takes effect at the next line and not within one.
  if (parseabortrequested()) {
    txtwrite(stylered, "Reading of the line file aborted.\n");
    return got::failed;
  }
  char* from = cursor_;
  // At the end of the text `number_` and `line_` stay as they were, so a later `fail` still names
  // the last line read.
  if (readmemline(buffer_, room, &cursor_) == nullptr)
    return got::end;
  // The line read is the last one the cursor passed: it ends at the last
  // line end counted, or at the end of the text when none follows it.
  const uint32_t ends = lineends(from, cursor_);
  const bool ended = cursor_ > from && islineend(cursor_[-1]);
  // For "; c\n5,3\n" two line ends are passed and the second closes the data line: 1 + 2 - 1 = 2,
  // and the next line is 3. Without the last line end only one is passed, and the number is again
  // 2.
  number_ = nextnumber_ + ends - (ended ? 1 : 0);
  nextnumber_ += ends;
  line_ = buffer_;
  rest_ = buffer_;
  // A line of 3071 characters has its NUL at this index; anything else here means the line filled
  // the room.
  if (buffer_[room - 1] != '\0') {
    txtwrite(stylered, "Input line too long.\n");
    txtwrite(stylered, "  in line %u.\n", number_);
    return got::failed;
  }
  return got::line;
}

bool csvlines::need(const char* missing, bool box)
{
  switch (next()) {
  case got::line:
    return true;
  case got::end:
    if (box)
      showmsg(-1, "%s", missing);
    else
      txtwrite(styleboldred, "%s", missing);
    return false;
  // `next` has already logged the reason, so no second message is added.
  case got::failed:
    break;
  }
  return false;
}

char* csvlines::field()
{
  if (rest_ == nullptr)
    return nullptr;
  char* field = rest_;
  // `csvfield` ends the field in place and answers where the next one starts. After the last field
  // that is null, and `field` then answers null until `next` is called.
  rest_ = csvfield(field);
  return field;
}

bool csvlines::fail(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  vfailat(number_, format, args);
  va_end(args);
  return false;
}

bool csvlines::failat(uint32_t line, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  vfailat(line, format, args);
  va_end(args);
  return false;
}

void csvlines::vfailat(uint32_t line, const char* format, va_list args)
{
  char message[1024];
  // A longer message is cut to 1023 characters; the line number is written separately and so is
  // not lost.
  std::vsnprintf(message, sizeof message, format, args);
  txtwrite(styleboldred, "%s", message);
  txtwrite(styleboldred, "  in line %u.\n", line);
}

bool csvlines::text(const char* name, std::string& value)
{
  const char* found = field();
  // Only an absent field fails; an empty one is a valid, empty text.
  if (found == nullptr)
    return fail("Missing field '%s'.\n", name);
  value = found;
  return true;
}

bool csvlines::number(const char* name, const char* message, char* field, double low, double high, double& value,
                      bool sign)
{
  if (!(sign ? issignednumber(field) : isnumber(field)))
    return fail("%s", message);
  // Digits and dots alone may still be no number ("1.2.3").
  if (!readrealnumber(field, value)) {
    txtwrite(styleboldred, "Read '%s' which is not a number.\n", quotetext(field).c_str());
    return fail("%s", message);
  }
  // Both bounds are included. `wholefield` passes infinite ones, so that its own range check can
  // wait until the decimals are gone.
  if (value < low || value > high)
    return fail("%s %s lies outside %.10g to %.10g.\n", name, field, low, high);
  return true;
}

bool csvlines::wholefield(const char* name, const char* message, char* found, int64_t low, int64_t high,
                          int32_t& value, bool sign)
{
  double read = 0.0;
  if (!number(name, message, found, -HUGE_VAL, HUGE_VAL, read, sign))
    return false;
  // The decimal part is cut off before the range is checked: 255.5 is a
  // byte.
  read = std::trunc(read);
  // Compared as doubles before the cast, because converting a number beyond int32_t is undefined;
  // callers must therefore keep the bounds within int32_t. With a lower bound of -1, the text -1.9
  // becomes -1 and passes.
  if (read < static_cast<double>(low) || read > static_cast<double>(high))
    return fail("%s %s lies outside %lld to %lld.\n", name, found, static_cast<long long>(low),
                static_cast<long long>(high));
  value = static_cast<int32_t>(read);
  return true;
}

bool csvlines::whole(const char* name, const char* message, int64_t low, int64_t high, int32_t& value, bool sign)
{
  char* found = field();
  if (found == nullptr)
    return fail("Missing field '%s'.\n", name);
  return wholefield(name, message, found, low, high, value, sign);
}

bool csvlines::optionalwhole(const char* name, const char* message, int64_t low, int64_t high, int32_t fallback,
                             int32_t& value, bool sign)
{
  char* found = field();
  // Only absence brings the fallback, which is not checked against the range. A field that is
  // present but malformed still fails.
  if (found == nullptr || *found == '\0') {
    value = fallback;
    return true;
  }
  return wholefield(name, message, found, low, high, value, sign);
}

bool csvlines::optionalbyte(const char* name, const char* message, uint8_t fallback, uint8_t& value)
{
  int32_t read = 0;
  if (!optionalwhole(name, message, 0, 255, fallback, read))
    return false;
  value = static_cast<uint8_t>(read);
  return true;
}

bool csvlines::real(const char* name, const char* message, double high, double& value, bool sign)
{
  char* found = field();
  if (found == nullptr)
    return fail("Missing field '%s'.\n", name);
  // Without `sign` the lower bound is 0. Callers that narrow to float pass FLT_MAX as `high`,
  // which keeps the result finite.
  return number(name, message, found, sign ? -high : 0.0, high, value, sign);
}

bool csvlines::optionalreal(const char* name, const char* message, double high, double& value, bool sign)
{
  char* found = field();
  if (found == nullptr || *found == '\0') {
    value = 0.0;
    return true;
  }
  return number(name, message, found, sign ? -high : 0.0, high, value, sign);
}

bool csvlines::numbertext(const char* name, const char* message, const char*& value)
{
  const char* found = field();
  if (found == nullptr)
    return fail("Missing field '%s'.\n", name);
  // Only the form is checked; the text is not converted, so the caller decides what its characters
  // mean.
  if (!isnumber(found))
    return fail("%s", message);
  value = found;
  return true;
}
