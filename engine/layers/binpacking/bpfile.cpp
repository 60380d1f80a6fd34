// Reading steps shared by the bin-packing and line-balancing instance files.
#include "engine/layers/binpacking/bpfile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/api/channels.h"
#include "engine/framework/population.h"
#include "engine/framework/randomstate.h"
#include "engine/layers/binpacking/bpglobals.h"
#include "engine/text/linereaders.h"

namespace {

// The number must use up the whole text: "12x" sets value to 12 but returns false, because parsing
// stops before last. Leading blanks, a plus sign and values out of T's range are refused, and for
// an unsigned T a minus sign too.
template <typename T>
bool parsewholeof(std::string_view text, T& value)
{
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && first != last;
}

} // namespace

// Exactly one blank separates two fields, so two blanks in a row enclose an empty field. At the
// end of the text the cursor stays on the terminator and further calls return empty fields. The
// result points into the text itself and is lost once the next line is read into the same buffer.
std::string_view nextfield(const char*& cursor, bool& blank)
{
  const char* start = cursor;
  const char* end = std::strchr(start, ' ');
  blank = end != nullptr;
  if (end == nullptr) {
    end = start + std::strlen(start);
    cursor = end;
  } else {
    cursor = end + 1;
  }
  return {start, static_cast<size_t>(end - start)};
}

bool parsewhole(std::string_view text, long& value) { return parsewholeof(text, value); }

bool parsewhole(std::string_view text, uint32_t& value) { return parsewholeof(text, value); }

bool parsedecimal(std::string_view text, double& value)
{
  const char* first = text.data();
  const char* last = first + text.size();
  // The fixed format leaves an exponent unread, so "1e5" fails the end test. It still accepts
  // "inf" and "nan", which the finiteness test turns away.
  auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
  return error == std::errc() && end == last && first != last && std::isfinite(value);
}

bpfilereader::bpfilereader(const char* path) : file_(std::fopen(path, "r")) {}

bpfilereader::~bpfilereader()
{
  if (file_ != nullptr)
    std::fclose(file_);
}

bool bpfilereader::next()
{
  // Cleared before every return path, so that a file that did not open looks like an end of file
  // to advance and not like a refused line.
  toolong_ = false;
  if (file_ == nullptr)
    return false;
  // One byte more than the longest line: a full room is a line too long.
  if (readfileline(line_, maxline + 2, file_) == nullptr)
    return false;
  ++linenumber_;
  if (std::strlen(line_) > static_cast<size_t>(maxline)) {
    toolong_ = true;
    txtwrite(stylered, "Line %u is longer than %d characters: '%.30s'...\n", linenumber_, maxline, line_);
    return false;
  }
  return true;
}

// A true result does not promise a line: callers must test atend before they look at line(). atend
// is left as it was when a line is read, so it has to start out false.
bool bpfilereader::advance(bool& atend)
{
  if (next())
    return true;
  atend = !toolong_;
  return atend;
}

bool readbpheader(bpfilereader& reader, const char* path, const char* capacityname, bpheader& header)
{
  if (!reader.next()) {
    if (!reader.toolong())
      showmsg(-1, "'%s' contains no data. ", path);
    return false;
  }
  const char* cursor = reader.line();
  bool blank = false;
  // All fields are cut out before one is converted, so a missing field is reported ahead of a
  // malformed one. In "17 100.0 60 23" the seed is 17, the capacity 100.0, the count 60 and the
  // optimum 23.
  std::string_view seedtext = nextfield(cursor, blank);
  if (!blank) {
    showmsg(-1, "%s not found. ", capacityname);
    return false;
  }
  std::string_view capacitytext = nextfield(cursor, blank);
  if (!blank) {
    showmsg(-1, "Number of items not found. ");
    return false;
  }
  std::string_view counttext = nextfield(cursor, blank);
  // A blank after the count with nothing behind it gives an empty text, which counts as no
  // optimum. Text after a fourth field is ignored.
  std::string_view optimumtext = blank ? nextfield(cursor, blank) : std::string_view();

  if (!parsewhole(seedtext, header.seed)) {
    txtwrite(stylered, "The seed '%.*s' is no whole number.\n", static_cast<int>(seedtext.size()), seedtext.data());
    return false;
  }
  if (!parsedecimal(capacitytext, header.capacity)) {
    txtwrite(stylered, "The capacity '%.*s' is no number.\n", static_cast<int>(capacitytext.size()),
             capacitytext.data());
    return false;
  }
  if (header.capacity <= 0.0) {
    txtwrite(stylered, "The capacity %g is not above 0.\n", header.capacity);
    return false;
  }
  if (!parsewhole(counttext, header.count)) {
    txtwrite(stylered, "The number of items '%.*s' is no whole number.\n", static_cast<int>(counttext.size()),
             counttext.data());
    return false;
  }
  // This bound is what lets readbpobjects use the object number as an index into the fixed tables.
  if (header.count > bpmaxobjects) {
    showmsg(-1, "Instance NBROBJ %u greater than %u. ", header.count, bpmaxobjects);
    return false;
  }
  if (header.count == 0) {
    txtwrite(stylered, "The instance declares no items.\n");
    return false;
  }
  header.optimum = 0;
  if (!optimumtext.empty() && !parsewhole(optimumtext, header.optimum)) {
    txtwrite(stylered, "The optimum '%.*s' is no whole number.\n", static_cast<int>(optimumtext.size()),
             optimumtext.data());
    return false;
  }
  return true;
}

bool readbpobjects(bpfilereader& reader, const char* path, const bpheader& header, const char* defaultname,
                   bool& atend)
{
  atend = false;
  // A file that ends after line 1 is refused without a message.
  if (!reader.next())
    return false;

  // The unit line, when line 2 does not begin with a digit.
  sizeunit[0] = '\0';
  // The defaults mean one decimal and ten units per written unit, so 2.5 is stored as 25. These
  // globals are set as the reading proceeds; a later refusal leaves them changed.
  sizedecimals = 1;
  sizescale = 10;
  bool objectline = reader.line()[0] >= '0' && reader.line()[0] <= '9';
  if (!objectline) {
    const char* cursor = reader.line();
    bool blank = false;
    std::string_view unit = nextfield(cursor, blank);
    // Checked before the copy, because sizeunit has room for sizeunitmax characters and the
    // terminator.
    if (unit.size() > sizeunitmax) {
      txtwrite(stylered, "The unit name '%.*s' is longer than %u characters.\n", static_cast<int>(unit.size()),
               unit.data(), sizeunitmax);
      return false;
    }
    std::memcpy(sizeunit, unit.data(), unit.size());
    sizeunit[unit.size()] = '\0';
    if (blank) {
      std::string_view decimals = nextfield(cursor, blank);
      uint32_t value = 0;
      // 10 to the ninth is the largest scale that a 32-bit size holds.
      if (!parsewhole(decimals, value) || value > 9) {
        txtwrite(stylered, "The number of decimals '%.*s' is not between 0 and 9.\n",
                 static_cast<int>(decimals.size()), decimals.data());
        return false;
      }
      sizedecimals = static_cast<int32_t>(value);
      sizescale = 1;
      // Two decimals give a scale of 100; no decimals leave it at 1.
      for (uint32_t i = 0; i < value; ++i)
        sizescale *= 10;
    }
    // If the file ends here the object loop is skipped, and the count test at the end refuses the
    // file, since readbpheader lets no count of 0 through.
    if (!reader.advance(atend))
      return false;
  }

  // The capacity in scaled units, as a single-precision number.
  double scaledcapacity = static_cast<double>(static_cast<float>(header.capacity)) * sizescale + 0.5;
  // The added 0.5 makes the cast below round to the nearest unit: 100.0 at scale 10 becomes 1000.5
  // and is stored as 1000. The range test must come before the cast; it also keeps binsize from
  // being 0, which theoreticalminimum divides by.
  if (scaledcapacity >= 4294967296.0 || scaledcapacity < 1.0) {
    txtwrite(stylered, "The capacity %g does not fit the scale of %u units.\n", header.capacity, sizescale);
    return false;
  }
  binsize = static_cast<uint32_t>(scaledcapacity);

  // The object lines. Empty lines that only empty lines, a '@' line or
  // the end of the file follow are no object lines; among the objects an
  // empty line is refused.
  uint32_t count = 0;
  while (!atend && reader.line()[0] != '@') {
    if (reader.line()[0] == '\0') {
      // Kept for the message, as the skipping below moves the reader past the empty line.
      uint32_t emptyline = reader.linenumber();
      while (!atend && reader.line()[0] == '\0') {
        if (!reader.advance(atend))
          return false;
      }
      if (atend || reader.line()[0] == '@')
        break;
      txtwrite(stylered, "Line %u is empty, and object lines follow it.\n", emptyline);
      return false;
    }
    // Tested before anything is stored, so count stays a valid index even when the file has
    // surplus lines.
    if (count == header.count) {
      txtwrite(stylered, "'%s' holds more object lines than the %u declared.\n", path, header.count);
      return false;
    }
    const char* cursor = reader.line();
    bool blank = false;
    std::string_view sizetext = nextfield(cursor, blank);
    double size = 0.0;
    if (!parsedecimal(sizetext, size) || size < 0.0) {
      txtwrite(stylered, "Line %u: the size '%.*s' of object %u is no number of 0 or more.\n", reader.linenumber(),
               static_cast<int>(sizetext.size()), sizetext.data(), count);
      return false;
    }
    double scaled = size * sizescale + 0.5;
    // The sum is compared before truncation, so what is stored is at most binsize. With binsize
    // 1000 at scale 10, a size of 100.04 gives 1000.9 and is kept as 1000, while 100.1 gives
    // 1001.5 and is refused.
    if (scaled >= static_cast<double>(binsize) + 1.0) {
      txtwrite(stylered, "Object %u of size %.*f is larger than the capacity %.*f.\n", count, sizedecimals, size,
               sizedecimals, unscaled(binsize));
      return false;
    }
    objsize[count] = static_cast<uint32_t>(scaled);
    char name[32];
    // Everything after the first blank is the name, further blanks included. The local buffer is
    // filled only when there is no blank, and setobjname makes its own copy of either text.
    if (!blank)
      std::snprintf(name, sizeof name, defaultname, count);
    if (!setobjname(count, blank ? cursor : name)) {
      txtwrite(stylered, "Can't allocate the name of object %u.\n", count);
      return false;
    }
    ++count;
    if (!reader.advance(atend))
      return false;
  }
  if (count < header.count) {
    txtwrite(stylered, "'%s' holds %u object lines, fewer than the %u declared.\n", path, count, header.count);
    return false;
  }
  return true;
}

// Only the newest group stays open; an object that does not fit closes it for good. With binsize
// 10 the sizes 6, 5, 4, 3 make three groups: 6, then 5 + 4, then 3. The sum is 64 bits wide so
// that it cannot wrap before the comparison.
uint32_t nextfitgroups(uint32_t count, bool logsizes)
{
  uint32_t groups = 0;
  uint64_t running = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (logsizes)
      txtwrite(0, " %.*f", sizedecimals, unscaled(objsize[i]));
    if (groups == 0 || running + objsize[i] > binsize) {
      ++groups;
      running = 0;
    }
    running += objsize[i];
  }
  return groups;
}

// Adding binsize - 1 rounds the division up: with binsize 1000 a total of 2500 gives 3499 / 1000 =
// 3, and 2000 gives 2. No object read by readbpobjects exceeds binsize, so the result is at most
// the object count and fits 16 bits.
uint16_t theoreticalminimum(uint32_t count)
{
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i)
    total += objsize[i];
  return static_cast<uint16_t>((total + binsize - 1) / binsize);
}

// A yes puts the file's seed into both randseed and the population. Otherwise a quiet load takes a
// nonzero runseed as the seed; 0 counts as not set. In the remaining case randseed stays as it is,
// and the last step records it in the population.
void takeseed(population* pop, long seed, bool ask, bool quiet)
{
  if (ask && askyn(-1, "Repeat the %cprevious initialization%c (%ld)? ", emphasis, emphasis, seed)) {
    if (pop != nullptr)
      pop->runseed = static_cast<uint32_t>(seed);
    randseed = static_cast<uint32_t>(seed);
  } else if (quiet && pop != nullptr && pop->runseed != 0) {
    randseed = pop->runseed;
  }
  if (pop != nullptr)
    pop->runseed = randseed;
}
