// Line readers over streams and texts in memory.
#include "engine/text/linereaders.h"

#include <cstring>

namespace {

bool islineend(int c) { return c == '\r' || c == '\n'; }

// After the first half of a line end, takes the second half of a CR LF or
// LF CR pair as part of the same line end.
void consumepartner(int first, std::FILE* stream)
{
  const int partner = first == '\r' ? '\n' : '\r';
  const int next = std::getc(stream);
  if (next != partner && next != EOF)
    std::ungetc(next, stream);
}

} // namespace

char* readrawline(char* destination, int n, std::FILE* stream)
{
  if (n < 2)
    return nullptr;
  int stored = 0;
  int c = std::getc(stream);
  while (c != EOF) {
    if (islineend(c)) {
      consumepartner(c, stream);
      destination[stored] = '\0';
      return destination;
    }
    destination[stored++] = static_cast<char>(c);
    if (stored == n - 1) {
      // The room is full: a line end right here still belongs to this line;
      // anything else is the start of the rest of the line.
      c = std::getc(stream);
      if (islineend(c))
        consumepartner(c, stream);
      else if (c != EOF)
        std::ungetc(c, stream);
      destination[stored] = '\0';
      return destination;
    }
    c = std::getc(stream);
  }
  if (stored == 0)
    return nullptr;
  destination[stored] = '\0';
  return destination;
}

char* readfileline(char* destination, int n, std::FILE* stream)
{
  // A comment that fills the room may go on past it, and its rest would
  // come back as a line of data: such a comment is handed back, so that
  // the caller's full-room check refuses it.
  do {
    if (readrawline(destination, n, stream) == nullptr)
      return nullptr;
  } while (destination[0] == ';' && std::strlen(destination) < static_cast<size_t>(n - 1));
  size_t length = std::strlen(destination);
  if (length > 0 && destination[length - 1] == '\n')
    destination[--length] = '\0';
  if (length > 0 && destination[length - 1] == '\r')
    destination[--length] = '\0';
  return destination;
}

char* readmemline(char* destination, size_t len, char** cursor)
{
  for (;;) {
    char* line = *cursor;
    if (*line == '\0')
      return nullptr;
    char* stop = line;
    while (*stop != '\0' && !islineend(*stop))
      ++stop;
    char* next = stop;
    if (*next != '\0') {
      const char partner = *next == '\r' ? '\n' : '\r';
      ++next;
      if (*next == partner)
        ++next;
    }
    *cursor = next;
    if (*line == ';')
      continue;
    const size_t length = static_cast<size_t>(stop - line);
    const size_t copied = length < len ? length : len;
    std::memcpy(destination, line, copied);
    std::memset(destination + copied, 0, len - copied);
    return destination;
  }
}
