// The comma-separated form of the line file.
#include "engine/linefile/csvlinefile.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/channels.h"
#include "engine/linefile/csvlines.h"
#include "engine/linefile/csvvariants.h"
#include "engine/linefile/graphextent.h"
#include "engine/linefile/orgfile.h"
#include "engine/linefile/predecessors.h"
#include "engine/linefile/sectionrows.h"
#include "engine/linefile/zonetext.h"
#include "engine/text/quotetext.h"

namespace {

// Fills a new line record from comma-separated text, section by section. The section readers share
// one `csvlines` cursor through `csvparse` and look neither ahead nor back, so they must run in
// exactly the order `readlines` gives them. The first one to return false ends the chain, and that
// false travels up to `readcsvtext`, which adds the closing log lines. Limits that depend on a
// later table (links, workstations) are checked in a second pass over the operations once that
// table is in.
constexpr const char* badformat = "Invalid format line CSV.\n";
constexpr uint32_t stylereading = 0x1007F00;
// The room of a link's description and position text.
constexpr size_t linktextroom = 255;

// State handed from one section reader to the next. `record` does not own: the global `orgfile`
// holds the same pointer. It stays null until the header has been accepted, and `readcsvtext` uses
// that to tell an early failure from a late one.
struct csvparse {
  csvlines& lines;
  char* text;
  orgfileclass* record = nullptr;
  std::vector<uint32_t> oplines; ///< the text line of every operation, for later checks
};

// The start of the text, for the message on a text without data.
std::string opening(const char* text)
{
  return quotetext(std::string_view(text, std::strcspn(text, "\r\n")));
}

// The first line; a banner of lines beginning with '*' is logged.
bool readbanner(csvparse& parse)
{
  // Leaves the header as the current line, with no field taken yet. `readheader` therefore starts
  // with fields and not with `need`; an extra `next` in between would lose the header.
  csvlines& lines = parse.lines;
  const auto nodata = [&parse] {
    showmsg(-1, "'%s' contains no data. ", opening(parse.text).c_str());
    return false;
  };
  csvlines::got got = lines.next();
  if (got == csvlines::got::end)
    return nodata();
  // Two cases leave here: a failed read gives false, and a first line without '*' gives true
  // because it already is the header.
  if (got == csvlines::got::failed || lines.line()[0] != '*')
    return got == csvlines::got::line;
  txtwrite(0, "\n");
  while (got == csvlines::got::line && lines.line()[0] == '*') {
    txtwrite(0x100007F, "%s\n", lines.line() + 1);
    got = lines.next();
  }
  txtwrite(0, "\n");
  if (got == csvlines::got::end)
    return nodata();
  return got == csvlines::got::line;
}

// The header and the cycle line; the record is made here.
bool readheader(csvparse& parse)
{
  // The fields come from the line `readbanner` stopped at. The count must lie in 1 to MAXNBROBJ
  // before the record is made, since it sizes the record and `oplines`.
  csvlines& lines = parse.lines;
  int32_t seed = 0;
  int32_t nops = 0;
  int32_t version = 0;
  if (!lines.whole("Seed", badformat, 0, INT32_MAX, seed) ||
      !lines.whole("N of Operations", badformat, 0, INT32_MAX, nops) ||
      !lines.whole("Type", badformat, INT32_MIN, INT32_MAX, version, true))
    return false;
  if (nops > MAXNBROBJ) {
    showmsg(-1, "Instance NBROBJ %u greater than %u. ", static_cast<unsigned>(nops), static_cast<unsigned>(MAXNBROBJ));
    return false;
  }
  if (nops < 1) {
    showmsg(-1, "Instance NBROBJ %u. ", static_cast<unsigned>(nops));
    return false;
  }

  // The new record is made before the old one is deleted, so when the allocation throws, `orgfile`
  // still points to the old record. After the delete, pointers into the old record are dangling.
  orgfileclass* record = new orgfileclass(nops);
  delete orgfile;
  orgfile = record;
  parse.record = record;
  parse.oplines.assign(static_cast<size_t>(nops), 0);
  record->seed = seed;
  record->fileversion = version;

  return lines.need("Cycle Time not found.\n") &&
         lines.whole("Cycle Time", badformat, 0, INT32_MAX, record->preferredct) &&
         lines.whole("Max Peak", badformat, 0, INT32_MAX, record->preferredmp);
}

// Operation line k.
bool readoperation(csvparse& parse, int32_t k)
{
  // The slot is `k`, the place of the line in the text; the Num field is only checked for form.
  // Fields are taken in column order by the `&&` chains, so moving a call shifts every later
  // column.
  csvlines& lines = parse.lines;
  orgfileclass& record = *parse.record;
  orgoptype& op = record.ops[static_cast<size_t>(k)];
  char missing[48];
  std::snprintf(missing, sizeof missing, "Operation %d not found.\n", k);
  if (!lines.need(missing))
    return false;
  // The number is kept because `readlinks` and `readworkstations` refuse an operation long after
  // its line has passed, and their message must name this line and not the current one.
  parse.oplines[static_cast<size_t>(k)] = lines.number();
  op.textline = lines.number();

  int32_t number = 0;
  double reliability = 0.0;
  if (!lines.whole("Num", badformat, 0, INT32_MAX, number) ||
      !lines.real("Reliability", "Reliability error in CSV.\n", FLT_MAX, reliability) ||
      !lines.text("Position", op.positiontext) || !lines.text("Type", op.typetext))
    return false;
  const int8_t kind = typecode(op.typetext.c_str());
  if (kind < 0)
    return lines.fail("Bad operation type '%s'.\n", quotetext(op.typetext).c_str());

  char timeerror[64];
  std::snprintf(timeerror, sizeof timeerror, "MRA error in CSV line %d.\n", k);
  static const char* const timenames[] = {"Time M", "Time R", "Time A"};
  for (int j = 0; j < 3; ++j)
    if (!lines.whole(timenames[j], timeerror, 0, INT32_MAX, op.times[j]))
      return false;

  std::string fix;
  // The defaults hold when a column is not read: Nbr Operators is taken from file version 5 on,
  // and older files keep 1. Station and link are bounded here by the table limits only, as the
  // real counts come later in the text.
  int32_t station = -1;
  uint8_t operators = 1;
  if (!lines.text("Fix", fix) || !lines.whole("Link", badformat, -1, MAXNBLINKS - 1, op.link, true) ||
      !lines.text("Zoning Restriction", op.zoningrestriction) || !lines.text("Name", op.name) ||
      !lines.text("Code", op.code) || !lines.text("Precedences", op.precedences) ||
      !lines.optionalwhole("Workstation", badformat, -1, MAXNBWS - 1, -1, station, true) ||
      !lines.optionalbyte("Movable", badformat, 1, op.movable) ||
      (record.fileversion >= 5 && !lines.optionalbyte("Nbr Operators", badformat, 1, operators)))
    return false;
  std::vector<uint16_t> predecessors;
  // The list serves only as a check that the text can be read and names operations within `nops`.
  // What the record keeps is the text itself, in `op.precedences`.
  if (!readprecedencetext(op.precedences, record.nops, predecessors))
    return lines.fail("Operation %d needs an operation the line does not hold ('%s').\n", k, op.precedences.c_str());

  op.kind = kind;
  op.kindset = 0;
  // Bit j of `kindset` is set when time j is not zero. Times of 40, 0 and 25 give 1 + 4 = 5; three
  // zero times give 0, which is then turned into 7, all three bits.
  for (int j = 0; j < 3; ++j) {
    op.bomtimes[j] = op.times[j];
    if (op.times[j] != 0)
      op.kindset |= 1 << j;
  }
  if (op.kindset == 0)
    op.kindset = 7;
  // An empty Fix field is fine here: index 0 of an empty string reads as NUL, so the operation is
  // not fixed. The comparison is with a small 's' only.
  op.fixed = fix[0] == 's' ? 1 : 0;
  // The field was limited to FLT_MAX above, so the narrowing cannot overflow.
  op.reliability = static_cast<float>(reliability);
  op.station = station;
  // An operation needs at least one operator: the run set-up divides its
  // duration by the count.
  op.operators = std::max<uint8_t>(operators, 1);
  op.driftnext = nodrift;
  op.driftprevious = nodrift;
  return true;
}

// A line beginning with '@' between two tables.
bool readseparator(csvlines& lines, const char* missing, const char* wrong)
{
  // `missing` is shown when the text ends here, `wrong` when a line came but is no separator. Only
  // the first character counts, so the length of the '@' row does not matter.
  if (!lines.need(missing))
    return false;
  if (lines.line()[0] == '@')
    return true;
  showmsg(-1, "%s", wrong);
  return false;
}

// Graph positions, one line per operation.
bool readpositions(csvparse& parse)
{
  // These lines carry no operation number, so their order alone ties a position to its operation.
  // `scale` runs once, after `add` has been given every position.
  csvlines& lines = parse.lines;
  orgfileclass& record = *parse.record;
  graphextent extent;
  for (int32_t op = 0; op < record.nops; ++op) {
    int32_t x = 0;
    int32_t y = 0;
    if (!lines.need("Prec position not found.\n") || !lines.whole("Pos X", badformat, 0, INT32_MAX, x) ||
        !lines.whole("Pos Y", badformat, 0, INT32_MAX, y))
      return false;
    extent.add(record, op, x, y);
  }
  extent.scale(record);
  return true;
}

// Links: a count line and one line per link.
bool readlinks(csvparse& parse)
{
  // Each link line is handed to `addlink`, and the links of the operations are checked once the
  // table is complete.
  csvlines& lines = parse.lines;
  orgfileclass& record = *parse.record;
  int32_t count = 0;
  if (!lines.need("Could not nbr of linl.\n") ||
      !lines.whole("Number Of Link Information", badformat, 0, INT32_MAX, count))
    return false;
  record.links = std::make_unique<LinkProperties>();
  for (int32_t l = 0; l < count; ++l) {
    int32_t number = 0;
    std::string description;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    char missing[48];
    std::snprintf(missing, sizeof missing, "Link %d not found.\n", l);
    if (!lines.need(missing) || !lines.whole("Num", badformat, 0, INT32_MAX, number) ||
        !lines.text("Description", description) || !lines.whole("Red", badformat, 0, 255, red) ||
        !lines.whole("Green", badformat, 0, 255, green) || !lines.whole("Blue", badformat, 0, 255, blue))
      return false;
    // From here on the fields may be absent. A missing one only brings the warning, and `field`
    // goes on answering null, so the later calls need no test until their values are used.
    const char* fix = lines.field();
    if (fix == nullptr || *fix == '\0')
      txtwrite(0x1FF0000, "***** Warning old format no type for links...");
    const char* type = lines.field();
    // These two columns are taken and dropped so that the next call lands on the position text.
    lines.field(); // WS
    lines.field(); // Movable
    const char* position = lines.field();
    // A text of exactly 255 characters passes; 256 is refused before `addlink` sees it.
    if (description.size() > linktextroom)
      return lines.fail("Link description too long.\n");
    if (position != nullptr && std::strlen(position) > linktextroom)
      return lines.fail("Link position text too long.\n");
    // `fix`, `type` and `position` point into the line buffer, which the next `need` overwrites,
    // so they must be used within this round. Absent ones are passed as NUL or an empty text.
    addlink(*record.links, description.c_str(), red, green, blue, fix != nullptr ? fix[0] : '\0',
            type != nullptr ? type[0] : '\0', position != nullptr ? position : "");
  }

  // The comparison is with the count the table holds. With 3 links, 0 to 2 pass and 3 is refused;
  // -1, no link, passes as well.
  for (int32_t k = 0; k < record.nops; ++k) {
    const int32_t link = record.ops[static_cast<size_t>(k)].link;
    if (link >= record.links->count)
      return lines.failat(parse.oplines[static_cast<size_t>(k)], "Operation %d has link %d, beyond the %d links.\n", k,
                          link, record.links->count);
  }
  return true;
}

// Workstations: a count line and one line per workstation.
bool readworkstations(csvparse& parse)
{
  csvlines& lines = parse.lines;
  orgfileclass& record = *parse.record;
  if (!readseparator(lines, "No Workstations Information.\n", "No Workstations Information.\n") ||
      !lines.need("Could not nbr of workstations.\n"))
    return false;
  // The count is logged from the raw line, so this must stay ahead of `whole`, which cuts the line
  // at its first field.
  txtwrite(stylereading, "Number of Workstations       : %s\n",
           std::string(lines.line(), std::strcspn(lines.line(), ",")).c_str());
  int32_t count = 0;
  if (!lines.whole("Number Of Workstation", badformat, 0, INT32_MAX, count))
    return false;
  // `count` bounds every index `w` into the station table below. 256 stations still pass, and so
  // do none at all.
  if (count > MAXNBWS)
    return lines.fail("More than %d workstations.\n", MAXNBWS);

  record.workstations = std::make_unique<WSProperties>();
  WSProperties& table = *record.workstations;
  // The count is set before the rows are read, so after a failed row the table already states the
  // full count while the later rows are unfilled.
  table.count = count;
  for (size_t w = 0; w < static_cast<size_t>(count); ++w) {
    int32_t number = 0;
    std::string type;
    int32_t merged = 0;
    int32_t operators = 1;
    // The row is stored at `w` by its order, whatever Num says. The operator count is a column
    // from file version 6 on, one version later than that of the operations; before that it stays
    // 1.
    if (!lines.need("Problem while reading WS attributes.\n") || !lines.whole("Num", badformat, 0, INT32_MAX, number) ||
        !lines.text("Name", table.names[w]) || !lines.text("Type", type) ||
        !lines.text("Position", table.positiontexts[w]) || !lines.whole("Merged", badformat, 0, 255, merged) ||
        !lines.whole("CycleTime", badformat, 0, INT32_MAX, table.cycletimes[w]) ||
        !lines.whole("Max PeakTime", badformat, 0, INT32_MAX, table.peaktimes[w]) ||
        (record.fileversion >= 6 && !lines.whole("Nbr Operators", badformat, 0, 255, operators)))
      return false;
    // An empty type reads as NUL and falls to the default, so the station becomes manual with a
    // warning and the reading goes on.
    switch (type[0]) {
    case 'M':
      table.kinds[w] = kindmanual;
      break;
    case 'R':
      table.kinds[w] = kindrobotized;
      break;
    case 'A':
      table.kinds[w] = kindautomated;
      break;
    default:
      table.kinds[w] = kindmanual;
      txtwrite(styleboldred, "Warning no type fo ws %d.\n", static_cast<int>(w));
      break;
    }
    // The kind as a single bit, so that kinds can be combined in a mask.
    table.kindnumbers[w] = 1 << table.kinds[w];
    // The merged count gives way to the operators of the station, at
    // least one.
    table.operators[w] = static_cast<uint8_t>(std::max(operators, 1));
    table.largestpeak = std::max(table.largestpeak, table.peaktimes[w]);
  }

  // Only now is the number of stations known. With 4 stations an operation may name 0 to 3 or -1;
  // the zoning text is checked against the same count, and `bad` brings back the station to
  // report.
  for (int32_t k = 0; k < record.nops; ++k) {
    const orgoptype& op = record.ops[static_cast<size_t>(k)];
    const uint32_t line = parse.oplines[static_cast<size_t>(k)];
    if (op.station >= count)
      return lines.failat(line, "Operation %d on workstation %d, beyond the %d workstations.\n", k, op.station, count);
    int64_t bad = 0;
    if (!zonestationsvalid(op.zoningrestriction, count, bad))
      return lines.failat(line, "Operation %d is zoned to workstation %lld, beyond the %d workstations.\n", k,
                          static_cast<long long>(bad), count);
  }
  return true;
}

// The optional parameters line and memo.
bool readparametersandmemo(csvparse& parse)
{
  csvlines& lines = parse.lines;
  orgfileclass& record = *parse.record;
  // The text may end here and still count as read whole. A line that does not begin with '@' also
  // ends the reading with success, and what follows it is left unread.
  const csvlines::got got = lines.next();
  if (got != csvlines::got::line)
    return got == csvlines::got::end;
  if (lines.line()[0] != '@')
    return true;

  // Once the '@' has been seen the section is no longer optional: a text that ends here, or ends
  // before the memo is closed, makes the whole read fail.
  if (!lines.need("Could not read Parameters", false))
    return false;
  double average = 0.0;
  double maxfit = 0.0;
  if (!lines.optionalreal("Spr/Bal", badformat, FLT_MAX, average, true))
    return false;
  // The pointer stays good while further fields are taken, because they are cut from a later part
  // of the same buffer. The order is average, include, maximum fit, stop.
  const char* include = lines.field();
  if (!lines.optionalreal("Max%OverIdealToStop", badformat, FLT_MAX, maxfit, true))
    return false;
  const char* stop = lines.field();
  record.AverageOptimization = static_cast<float>(average);
  // Absent, empty or anything not beginning with '1' means 0.
  record.IncludeSolution = include != nullptr && include[0] == '1' ? 1 : 0;
  record.MaxFitPercentage = static_cast<float>(maxfit);
  record.StopWhenAllFits = stop != nullptr && stop[0] == '1' ? 1 : 0;

  for (;;) {
    switch (lines.next()) {
    case csvlines::got::end:
      txtwrite(styleboldred, "Could not read Memo");
      return false;
    case csvlines::got::failed:
      return false;
    case csvlines::got::line:
      break;
    }
    if (lines.line()[0] == '@')
      return true;
    // The memo takes the first field of each line plus a line feed. The field cannot be null here,
    // since `next` has just restarted the fields.
    if (!record.memo.addtext(lines.field()) || !record.memo.addtext("\n")) {
      txtwrite(styleboldred, "Can't read Memo, low memory.");
      return false;
    }
  }
}

bool readlines(csvparse& parse)
{
  csvlines& lines = parse.lines;
  if (!readbanner(parse) || !readheader(parse))
    return false;
  for (int32_t k = 0; k < parse.record->nops; ++k)
    if (!readoperation(parse, k))
      return false;

  // Variants.
  if (!lines.need("Variant table not found.\n"))
    return false;
  if (lines.line()[0] != '@')
    return lines.fail("WRONG NUMBER OF ITEMS.\n");
  if (!readcsvvariants(lines, *parse.record))
    return false;

  // Positions, links, workstations, parameters and memo.
  const char* missing = "Could not read @@@@@@ seperator.\n";
  const char* wrong = "Don't find @@@@@@ seperator.\n";
  // The order is that of the text. `readworkstations` and `readparametersandmemo` take their '@'
  // line themselves, the first because it has its own message, the second because its section may
  // be absent.
  return readseparator(lines, missing, wrong) && readpositions(parse) && readseparator(lines, missing, wrong) &&
         readlinks(parse) && readworkstations(parse) && readparametersandmemo(parse);
}

// Whether a line holds three whole numbers separated by blanks, as the
// first line of a line-balancing file does (seed, cycle time, tasks).
bool balancingheader(std::string_view line)
{
  // "12 60 7" counts three words and answers true. "12 60.5 7" answers false at the dot, as would
  // a sign or a comma, so an ordinary comma-separated header does not match.
  int numbers = 0;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos)
      break;
    // For the last word `find_first_of` answers npos, which `min` brings back to the end of the
    // line.
    const size_t end = std::min(line.find_first_of(" \t", start), line.size());
    const std::string_view word = line.substr(start, end - start);
    if (word.find_first_not_of("0123456789") != std::string_view::npos)
      return false;
    ++numbers;
    at = end;
  }
  return numbers == 3;
}

// When the reading failed before its header was through: what the text
// was taken for, from its first 512 bytes other than carriage returns, so
// that a text says the same with either line end (the lines are read from
// copies, so the text is as it came).
void reportkind(const char* opening)
{
  // `end` counts every byte and `kept` all but the carriage returns, so the view may be longer
  // than 512 bytes but never passes the NUL.
  size_t end = 0;
  for (size_t kept = 0; opening[end] != '\0' && kept < 512; ++end)
    if (opening[end] != '\r')
      ++kept;
  const std::string_view text(opening, end);
  // The cast keeps bytes from 0x80 up out of this test; as signed characters they would be
  // negative and pass for control bytes.
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') {
      txtwrite(stylered, "The file is no text: it holds control bytes.\n");
      return;
    }
  // The first line that is no comment.
  size_t at = 0;
  std::string_view line;
  while (at < text.size()) {
    const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    line = text.substr(at, end - at);
    // One character is skipped, so a CR LF pair yields an empty line in between, which the test
    // below passes over. If only comments are found, `line` ends as one of them or empty, and
    // neither looks like a balancing header.
    at = end + 1;
    if (!line.empty() && line.front() != ';')
      break;
  }
  if (balancingheader(line)) {
    txtwrite(stylered, "The file is a line-balancing file (seed, cycle time and number of tasks on its first "
                       "line), not a line file.\n");
    return;
  }
  txtwrite(stylered, "The file was read as a line file of comma-separated values (it does not begin with '<').\n");
}

} // namespace

// Chooses the messages for a failure and turns it into false; an exhausted memory anywhere below
// ends here too and does not reach the caller.
bool readcsvtext(char* text)
{
  bool read = false;
  bool header = false;
  // A text of blanks and line ends only is settled here, before a reader or a record is made, so
  // `orgfile` keeps its old record.
  if (text[std::strspn(text, " \t\r\n")] == '\0') {
    txtwrite(stylered, "The line file is empty.\n");
  } else {
    try {
      csvlines lines(text);
      csvparse parse{lines, text, nullptr, {}};
      read = readlines(parse);
      header = parse.record != nullptr;
    } catch (const std::bad_alloc&) {
      txtwrite(stylered, "Not enough memory to read the line file.\n");
    }
    // The guess at the kind of file helps only when not even the header could be read. After an
    // abort request the text is not to blame, so nothing is said about it.
    if (!read && !header && !parseabortrequested())
      reportkind(text);
  }
  if (!read)
    txtwrite(styleboldred, "Could not fill structure.\n");
  return read;
}
