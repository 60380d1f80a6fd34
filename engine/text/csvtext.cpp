// Fields and numbers of comma-separated lines.
#include "engine/text/csvtext.h"

#include "engine/api/channels.h"
#include "engine/text/quotetext.h"

namespace {

// Cuts comma-separated lines into fields in place and tests fields as numbers by their characters,
// without converting them. A caller walks a line by passing each pointer `csvfield` returns back
// to it until it gets null.
bool digitsanddots(const char* text)
{
  if (*text == '\0')
    return false;
  for (const char* c = text; *c != '\0'; ++c)
    if ((*c < '0' || *c > '9') && *c != '.')
      return false;
  return true;
}

bool checked(const char* text, bool valid)
{
  if (!valid)
    txtwrite(styleboldred, "Read '%s' which is not a number.\n", quotetext(text).c_str());
  return valid;
}

} // namespace

char* csvfield(char* field)
{
  char* from = field;
  if (*from == '"') {
    char* to = field;
    ++from;
    for (;;) {
      if (*from == '\0') {
        *to = '\0';
        return nullptr;
      }
      if (*from == '"') {
        if (from[1] != '"')
          break;
        // Skips the first quote of a pair, so the copy below takes the second: "a""b" becomes a"b.
        ++from;
      }
      *to++ = *from++;
    }
    *to = '\0';
    ++from;
  }
  while (*from != '\0' && *from != ',')
    ++from;
  if (*from == '\0')
    return nullptr;
  *from = '\0';
  // A comma at the very end gives one more, empty field.
  return from + 1;
}

bool isnumber(const char* text) { return checked(text, digitsanddots(text)); }

bool issignednumber(const char* text) { return checked(text, digitsanddots(*text == '-' ? text + 1 : text)); }
