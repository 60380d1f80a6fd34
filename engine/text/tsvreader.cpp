// Reader of tab-separated text in named sections, working in place.
#include "engine/text/tsvreader.h"

#include <cstring>
#include <string>

#include "engine/api/channels.h"

namespace {

// Section names are searched with their angle brackets; a name must stay
// below this length.
constexpr size_t sectionnameroom = 125;

} // namespace

// The reader works in the caller's text, which must be writable and outlive it. Sections, lines
// and fields are ended by writing a NUL over the character behind them; each cut is remembered and
// undone later.
tsvreader::tsvreader(char* text, uint8_t normalise) : text_(text)
{
  if (normalise != 0)
    normalizetext();
}

tsvreader::~tsvreader() { closeall(); }

void tsvreader::normalizetext()
{
  // Cuts must be undone before the text moves: a leftover NUL would end the loop early, and the
  // remembered places would no longer fit.
  closeall();
  const char* from = text_;
  char* to = text_;
  while (*from != '\0') {
    const char c = *from;
    if (c == '\r' || c == '\n') {
      const char partner = c == '\r' ? '\n' : '\r';
      from += from[1] == partner ? 2 : 1;
      *to++ = '\n';
    } else if (c == '\t') {
      const char* run = from;
      while (*run == '\t')
        ++run;
      // Tabs before a line end or the end of the text are dropped, while a run inside a line
      // stays, because it stands for empty fields: "a", tab, tab, "b" keeps both tabs.
      if (*run == '\r' || *run == '\n' || *run == '\0') {
        from = run;
      } else {
        while (from != run)
          *to++ = *from++;
      }
    } else {
      *to++ = *from++;
    }
  }
  *to = '\0';
  // Line numbers counted in the old text no longer hold.
  countedto_ = nullptr;
  countedline_ = 1;
}

bool tsvreader::opensection(const char* name)
{
  closeall();
  if (name == nullptr) {
    sectionstart_ = text_;
    body_ = text_;
    nextline_ = body_;
    return true;
  }
  if (std::strlen(name) >= sectionnameroom) {
    txtwrite(stylered, "Section name too long.\n");
    return false;
  }
  const std::string opening = std::string("<") + name + ">";
  const std::string closing = std::string("</") + name + ">";
  char* open = std::strstr(text_, opening.c_str());
  if (open == nullptr)
    return false;
  char* close = std::strstr(text_, closing.c_str());
  if (close == nullptr)
    return false;
  *close = '\0';
  // The NUL over the '<' of the closing tag makes the section look like a whole text to the line
  // reader; `closesection` puts the '<' back.
  endcut_ = close;
  sectionstart_ = open;
  // Lines start right behind the tag, so a tag alone on its line gives an empty first line.
  body_ = open + opening.size();
  nextline_ = body_;
  return true;
}

// Only the first occurrence of `key` counts: when no tab follows it, the answer is null, even if a
// later one would match.
const char* tsvreader::sectionvalue(const char* key) const
{
  if (sectionstart_ == nullptr)
    return nullptr;
  const char* found = std::strstr(sectionstart_, key);
  if (found == nullptr)
    return nullptr;
  const char* after = found + std::strlen(key);
  return *after == '\t' ? after + 1 : nullptr;
}

void tsvreader::closesection()
{
  closelines();
  if (endcut_ != nullptr) {
    *endcut_ = '<';
    endcut_ = nullptr;
  }
  body_ = nullptr;
  sectionstart_ = nullptr;
}

bool tsvreader::rewindlines()
{
  if (body_ == nullptr)
    return false;
  // Both cuts must be undone, since the same lines are about to be read again.
  closefields();
  restorelinecut();
  currentline_ = nullptr;
  nextline_ = body_;
  return true;
}

const char* tsvreader::nextline()
{
  closefields();
  fieldcount_ = 0;
  for (;;) {
    // Inside the loop, so that the cut of a skipped comment line is undone too.
    restorelinecut();
    if (nextline_ == nullptr || *nextline_ == '\0') {
      nextline_ = nullptr;
      currentline_ = nullptr;
      return nullptr;
    }
    char* line = nextline_;
    char* stop = line;
    while (*stop != '\0' && *stop != '\n')
      ++stop;
    if (*stop == '\n') {
      *stop = '\0';
      linecut_ = stop;
      nextline_ = stop + 1;
    } else {
      // The last line has no LF to cut; null makes the next call report the end.
      nextline_ = nullptr;
    }
    if (line[0] == '/' && line[1] == '/')
      continue;
    currentline_ = line;
    return line;
  }
}

void tsvreader::closelines()
{
  closefields();
  restorelinecut();
  nextline_ = nullptr;
  currentline_ = nullptr;
}

bool tsvreader::startfields()
{
  if (currentline_ == nullptr)
    return false;
  closefields();
  fieldcount_ = 0;
  nextfield_ = currentline_;
  return true;
}

// At most one field is cut at a time: the next call puts the tab and quote back, so a field must
// be used or copied before then. `n` is the number of fields to fill a short line up to: "a", tab,
// "b" with n = 4 gives a, b, two empty texts, then null.
const char* tsvreader::nextfield(unsigned n)
{
  if (quotecut_ != nullptr) {
    *quotecut_ = '"';
    quotecut_ = nullptr;
  }
  if (tabcut_ != nullptr) {
    *tabcut_ = '\t';
    tabcut_ = nullptr;
  }
  if (nextfield_ != nullptr) {
    char* field = nextfield_;
    if (*field == '\0') {
      nextfield_ = nullptr;
      return nullptr;
    }
    char* stop = field;
    while (*stop != '\0' && *stop != '\t')
      ++stop;
    if (*stop == '\t') {
      *stop = '\0';
      tabcut_ = stop;
      nextfield_ = stop + 1;
    } else {
      nextfield_ = nullptr;
    }
    // An empty field holds the NUL written over its tab, so the test fails before `stop[-1]` is
    // looked at.
    if (field[0] == '"' && stop[-1] == '"') {
      quotecut_ = stop - 1;
      *quotecut_ = '\0';
      ++field;
    }
    ++fieldcount_;
    return field;
  }
  if (fieldcount_ < n) {
    ++fieldcount_;
    return "";
  }
  return nullptr;
}

void tsvreader::closefields()
{
  if (quotecut_ != nullptr) {
    *quotecut_ = '"';
    quotecut_ = nullptr;
  }
  if (tabcut_ != nullptr) {
    *tabcut_ = '\t';
    tabcut_ = nullptr;
  }
  nextfield_ = nullptr;
}

void tsvreader::closeall()
{
  closefields();
  closelines();
  closesection();
}

// The routine finds the section open at its first line, and whatever it leaves open is closed
// afterwards. An answer of 0 can also mean that the section could not be opened.
int8_t tsvreader::readsection(const char* name, sectionroutine routine, void* user)
{
  if (!opensection(name))
    return 0;
  const int8_t answer = routine(*this, user);
  closefields();
  closelines();
  closesection();
  return answer;
}

uint32_t tsvreader::linenumber(const char* place) const
{
  if (countedto_ == nullptr || place < countedto_) {
    countedto_ = text_;
    countedline_ = 1;
  }
  // Cuts stand only at or after the current line, so every line end
  // before `place` is still an LF.
  for (const char* p = countedto_; p < place; ++p)
    if (*p == '\n')
      ++countedline_;
  countedto_ = place;
  return countedline_;
}

void tsvreader::restorelinecut()
{
  if (linecut_ != nullptr) {
    *linecut_ = '\n';
    linecut_ = nullptr;
  }
}
