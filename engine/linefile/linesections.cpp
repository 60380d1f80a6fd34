// Section routines of the sectioned line file: operations, file
// information, precedences, workstations, links, zones and stations.
#include "engine/linefile/linesections.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/api/channels.h"
#include "engine/text/numbertext.h"
#include "engine/linefile/graphextent.h"
#include "engine/linefile/orgfile.h"
#include "engine/linefile/zonetext.h"
#include "engine/text/quotetext.h"

namespace {

// The longest link name readlinktable takes. A longer name fails the section instead of being cut,
// because resolvelinknames matches operations to links by the whole name.
constexpr size_t linknameroom = 127;

// Usable only once readoperationtable has set `record`: the section routines that start with this
// call depend on the operation table having been read before them.
orgfileclass& recordof(void* user) { return *static_cast<lineparse*>(user)->record; }

bool equalsany(std::string_view entry)
{
  if (entry.size() != 3)
    return false;
  // Setting bit 0x20 turns an ASCII capital into its small letter ('A' 0x41 becomes 0x61), so one
  // comparison covers both cases.
  const char* any = "any";
  for (size_t i = 0; i < 3; ++i)
    if ((entry[i] | 0x20) != any[i])
      return false;
  return true;
}

// The three attribute entries from column `first` on, each followed by
// ';', with "any" (in any letter case) written "*".
std::string attributeentries(const sectionrow& row, size_t first)
{
  // The separators are written for empty entries too, so that the text holds three fields whatever
  // the row says: "Any", "" and "L" give "*;;L;".
  std::string text;
  for (size_t column = first; column < first + 3; ++column) {
    const std::string_view entry = row.field(column);
    if (equalsany(entry))
      text += '*';
    else
      text += entry;
    text += ';';
  }
  return text;
}

// The position text of a row: its attribute entries from column
// `attributes`, '!' and the operator positions of the column after them;
// none when the row stops before that column.
std::string positiontext(const sectionrow& row, size_t attributes)
{
  // The positions column follows the three attribute columns. With attributes from column 8 it is
  // column 11, and the row needs at least 12 columns to have a position text.
  const size_t positions = attributes + 3;
  if (row.size() <= positions)
    return std::string();
  return attributeentries(row, attributes) + "!" + row.text(positions);
}

// Counts the data rows of the open section and checks their numbers.
// @return false after logging a bad row; the count so far stays in `count`.
bool countnumbered(tsvreader& reader, const char* section, const char* message, int32_t& count, bool& aborted)
{
  // This is the first of two passes: the caller learns how many rows to make room for, then
  // rewinds the reader and reads the values. The count doubles as the number expected next, so
  // rows must run 0, 1, 2 and so on without gaps or repeats.
  sectionrow row(reader, section);
  count = 0;
  while (row.next()) {
    if (!row.numbered(count, message))
      return false;
    ++count;
  }
  // The loop ends in the same way at the end of the section and on an abort. True is returned for
  // both, so the caller must look at `aborted` before it uses the count.
  aborted = row.aborted();
  return true;
}

// FILE INFO values: the text after the key's tab up to the line end.
std::string_view infovalue(const char* value)
{
  const char* stop = value;
  while (*stop != '\0' && *stop != '\n')
    ++stop;
  return std::string_view(value, static_cast<size_t>(stop - value));
}

// Reads one whole number within low..high, both included. A missing key is no error and leaves
// `value` as it was, so the caller's present value serves as the default; a bad one is reported
// and leaves `value` untouched too.
bool infowhole(const tsvreader& reader, const char* key, int32_t low, int32_t high, int32_t& value)
{
  const char* found = reader.sectionvalue(key);
  if (found == nullptr)
    return true;
  const std::string_view text = infovalue(found);
  int32_t read = 0;
  if (!readwholenumber(text, read) || read < low || read > high) {
    reportat(reader, "FILE INFO", found, "Bad value '%s' of %s.\n", quotetext(text).c_str(), key);
    return false;
  }
  value = read;
  return true;
}

// The counterpart of infowhole for reals, but here the bounds themselves are excluded. With
// -HUGE_VAL and HUGE_VAL as bounds any finite number passes and the infinities do not.
bool inforeal(const tsvreader& reader, const char* key, double low, double high, double& value)
{
  const char* found = reader.sectionvalue(key);
  if (found == nullptr)
    return true;
  const std::string_view text = infovalue(found);
  double read = 0.0;
  // Written as a negated "inside the range", the test also refuses a NaN, for which both
  // comparisons are false.
  if (!readrealnumber(text, read) || !(read > low && read < high)) {
    reportat(reader, "FILE INFO", found, "Bad value '%s' of %s.\n", quotetext(text).c_str(), key);
    return false;
  }
  value = read;
  return true;
}

void reportoperation(const tsvreader& reader, const lineparse& parse, int32_t op, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Reports a fault of an operation that is found after its table was read. The place comes from the
// row offset kept in `oprows`, so the message points at the operation's own row and not at where
// the reader stands now.
void reportoperation(const tsvreader& reader, const lineparse& parse, int32_t op, const char* format, ...)
{
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // The finished message goes through "%s", so that a percent sign in a name from the file is not
  // taken for a format.
  reportat(reader, "OPERATION TABLE", parse.text + parse.oprows[static_cast<size_t>(op)], "%s", message);
}

} // namespace

// Reads the table in two passes, first to count and check, then to fill a record made for exactly
// that many operations. It makes the record that the other sections add to, so it must run before
// them.
int8_t readoperationtable(tsvreader& reader, void* user)
{
  lineparse& parse = *static_cast<lineparse*>(user);
  const char* section = "OPERATION TABLE";

  // Count the rows and check their numbers.
  int32_t count = 0;
  bool aborted = false;
  if (!countnumbered(reader, section, "Operation number out of sequence.\n", count, aborted))
    return sectionfailed;
  if (aborted)
    return sectionaborted;
  txtwrite(stylebold, "%u operations.\n", static_cast<unsigned>(count));
  // The limits are tested before the record is made: a table that is too long or empty leaves the
  // previous `orgfile` in place.
  if (count > MAXNBROBJ) {
    showmsg(-1, "Instance NBROBJ %u greater than %u. ", static_cast<unsigned>(count), static_cast<unsigned>(MAXNBROBJ));
    return sectionfailed;
  }
  if (count == 0) {
    showmsg(-1, "Instance NBROBJ %d. ", count);
    return sectionfailed;
  }

  // Make the record; it is the parsed line from now on.
  orgfileclass* record = new (std::nothrow) orgfileclass(count);
  if (record == nullptr)
    return sectionnomemory;
  // The old line goes only after the new record exists, so a null allocation keeps it. `orgfile`
  // and `parse.record` then name the same object. A row that fails below returns with the new,
  // partly filled record in place, not the old one.
  delete orgfile;
  orgfile = record;
  parse.record = record;
  parse.oprows.assign(static_cast<size_t>(count), 0);

  // One row per line.
  reader.rewindlines();
  sectionrow row(reader, section);
  // The index needs no check against the count, since this pass goes over the rows that the first
  // pass counted.
  for (int32_t k = 0; row.next(); ++k) {
    orgoptype& op = record->ops[static_cast<size_t>(k)];
    // Kept as an offset into the text for reportoperation, which needs it when link names and
    // zones are checked later.
    parse.oprows[static_cast<size_t>(k)] = static_cast<size_t>(row.line() - parse.text);
    op.driftnext = nodrift;
    op.driftprevious = nodrift;
    op.movable = 1;
    op.fixed = 0;
    op.link = -1;
    op.station = -1;
    op.name = row.text(1);
    op.code = row.text(2);
    op.typetext = row.text(3);
    // Other codes that typecode may give are refused here, which also keeps `kind` fit as an index
    // into the times and as a shift count below.
    const int8_t kind = typecode(op.typetext.c_str());
    if (kind != kindmanual && kind != kindrobotized)
      return row.fail("Bad operation type '%s'.\n", quotetext(op.typetext).c_str());
    op.kind = kind;
    op.kindset = 1 << kind;
    int32_t time = 0;
    if (!row.whole(4, time, 0, 0, INT32_MAX))
      return sectionfailed;
    // The row's single time goes into the slot of its kind. Both arrays start out equal; the
    // conversion to the line model may later overwrite `times` with average durations.
    op.times[kind] = time;
    op.bomtimes[kind] = time;
    op.linkname = row.text(5);
    if (!row.byte(6, op.fixed, 0) || !row.byte(7, op.operators, 1))
      return sectionfailed;
    // Columns 8 to 10 hold the attributes and 11 the operator positions; the zone follows in
    // column 12.
    op.positiontext = positiontext(row, 8);
    if (!row.whole(12, op.zone, 0, 0, INT32_MAX))
      return sectionfailed;
  }
  return row.aborted() ? sectionaborted : sectionread;
}

int8_t readfileinfo(tsvreader& reader, void* user)
{
  orgfileclass& record = recordof(user);
  // The narrower fields are read through wider locals that start from the record's present values,
  // so a key the file lacks changes nothing.
  int32_t includesolution = record.IncludeSolution;
  int32_t variantmodel = record.VariantModel;
  double maxfit = record.MaxFitPercentage;
  double average = record.AverageOptimization;
  double stopwhenallfits = record.StopWhenAllFits;
  // The chain stops at the first bad value. Keys read straight into the record before it, such as
  // the seed, have then already changed, while those held in locals have not.
  const bool read = infowhole(reader, "Seed", INT32_MIN, INT32_MAX, record.seed) &&
                    infowhole(reader, "PreferredCT", 0, INT32_MAX, record.preferredct) &&
                    infowhole(reader, "PreferredMP", 0, INT32_MAX, record.preferredmp) &&
                    infowhole(reader, "FileVersion", INT32_MIN, INT32_MAX, record.fileversion) &&
                    infowhole(reader, "IncludeSolution", 0, 255, includesolution) &&
                    infowhole(reader, "VariantModel", 0, 255, variantmodel) &&
                    inforeal(reader, "MaxFitPercentage", -HUGE_VAL, HUGE_VAL, maxfit) &&
                    inforeal(reader, "AverageOptimization", -HUGE_VAL, HUGE_VAL, average) &&
                    inforeal(reader, "StopWhenAllFits", -1.0, 256.0, stopwhenallfits);
  if (!read)
    return sectionfailed;
  record.IncludeSolution = static_cast<uint8_t>(includesolution);
  record.IncludeSolution2 = static_cast<uint8_t>(includesolution);
  record.VariantModel = static_cast<uint8_t>(variantmodel);
  record.MaxFitPercentage = static_cast<float>(maxfit);
  record.AverageOptimization = static_cast<float>(average);
  // The open range -1 to 256 is cut toward zero and so fits a byte: -0.5 gives 0 and 255.9 gives
  // 255.
  record.StopWhenAllFits = static_cast<uint8_t>(std::trunc(stopwhenallfits));
  return sectionread;
}

int8_t readprecedenceconstraints(tsvreader& reader, void* user)
{
  orgfileclass& record = recordof(user);
  // The rows below append, so old text is cleared first; without this a second reading would add
  // to the earlier lists.
  for (orgoptype& op : record.ops)
    op.precedences.clear();
  sectionrow row(reader, "PRECEDENCE CONSTRAINTS");
  while (row.next()) {
    int32_t op = 0;
    int32_t predecessor = 0;
    if (!row.requiredwhole(0, op, INT32_MIN, INT32_MAX) || !row.requiredwhole(1, predecessor, INT32_MIN, INT32_MAX))
      return sectionfailed;
    if (op < 0 || op >= record.nops)
      return row.fail("Operation %d beyond the %d operations.\n", op, record.nops);
    if (predecessor < 0 || predecessor >= record.nops)
      return row.fail("Predecessor %d of operation %d beyond the %d operations.\n", predecessor, op, record.nops);
    // Predecessors gather in row order, each closed by ';': rows naming 3 and then 7 give "3;7;".
    // Repeats and an operation naming itself are let through here; the conversion to the line
    // model deals with the latter.
    std::string& text = record.ops[static_cast<size_t>(op)].precedences;
    text += std::to_string(predecessor);
    text += ';';
  }
  return row.aborted() ? sectionaborted : sectionread;
}

int8_t readprecedencegraph(tsvreader& reader, void* user)
{
  orgfileclass& record = recordof(user);
  graphextent extent;
  sectionrow row(reader, "PRECEDENCE GRAPH");
  while (row.next()) {
    int32_t op = 0;
    double x = 0.0;
    double y = 0.0;
    if (!row.requiredwhole(0, op, INT32_MIN, INT32_MAX) || !row.requiredreal(1, x) || !row.requiredreal(2, y))
      return sectionfailed;
    if (op < 0 || op >= record.nops)
      return row.fail("Operation %d beyond the %d operations.\n", op, record.nops);
    extent.add(record, op, x, y);
  }
  if (row.aborted())
    return sectionaborted;
  // Scaling waits until the last row because it depends on the extent of all the points. An
  // aborted section returns before it.
  extent.scale(record);
  return sectionread;
}

int8_t readworkstationtable(tsvreader& reader, void* user)
{
  orgfileclass& record = recordof(user);
  const char* section = "WORKSTATION TABLE";

  int32_t count = 0;
  {
    sectionrow row(reader, section);
    while (row.next()) {
      // Tested before the row is counted, so exactly MAXNBWS workstations are still accepted. This
      // bound also protects the unchecked index `w` of the second pass.
      if (count == MAXNBWS)
        return row.fail("More than %d workstations.\n", MAXNBWS);
      if (!row.numbered(count, "Workstation number out of sequence.\n"))
        return sectionfailed;
      ++count;
    }
    if (row.aborted())
      return sectionaborted;
  }

  // The table is replaced only after all rows were counted and numbered correctly; a failure
  // before this point keeps the earlier one.
  record.workstations = std::make_unique<WSProperties>();
  WSProperties& table = *record.workstations;
  table.count = count;
  txtwrite(stylebold, "%u workstations.\n", static_cast<unsigned>(count));

  reader.rewindlines();
  sectionrow row(reader, section);
  for (size_t w = 0; row.next(); ++w) {
    table.names[w] = row.text(1);
    const std::string_view type = row.field(2);
    if (type == "M") {
      table.kinds[w] = kindmanual;
      table.kindnumbers[w] = 1;
    } else if (type == "R") {
      table.kinds[w] = kindrobotized;
      table.kindnumbers[w] = 2;
    } else {
      return row.fail("Bad workstation type '%s'.\n", quotetext(type).c_str());
    }
    // Column 3 is not read: the cycle time follows in column 4.
    if (!row.whole(4, table.cycletimes[w], 0, 0, INT32_MAX) || !row.whole(5, table.peaktimes[w], 0, 0, INT32_MAX) ||
        !row.byte(6, table.operators[w], 1))
      return sectionfailed;
    table.positiontexts[w] = positiontext(row, 7);
  }
  return row.aborted() ? sectionaborted : sectionread;
}

int8_t readlinktable(tsvreader& reader, void* user)
{
  LinkProperties& links = *recordof(user).links;
  sectionrow row(reader, "LINK TABLE");
  while (row.next()) {
    // Surplus rows are dropped unchecked and the section still counts as read. An operation naming
    // a dropped link fails later in resolvelinknames, unless a kept link has the same name.
    if (links.count == MAXNBLINKS) {
      txtwrite(stylered, "Too many links, overflow ignored.\n");
      return sectionread;
    }
    // `links.count` is both the number expected and the limit tested above. It is not raised in
    // this loop, which relies on addlink for that.
    if (!row.numbered(links.count, "Links out of sequence.\n"))
      return sectionfailed;
    const std::string name = row.text(1);
    if (name.size() > linknameroom)
      return row.fail("Link name too long.\n");
    const std::string_view type = row.field(2);
    if (type != "M" && type != "R")
      return row.fail("Bad link type '%s'.\n", quotetext(type).c_str());
    // The fixed flag: a number (nonzero: fixed), or the letters of the
    // comma-separated form, 's' fixed and 'n' not.
    bool fixed = row.field(3) == "s";
    if (!fixed && row.field(3) != "n") {
      uint8_t flag = 0;
      if (!row.byte(3, flag, 0))
        return sectionfailed;
      fixed = flag != 0;
    }
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    if (!row.byte(8, red, 0) || !row.byte(9, green, 0) || !row.byte(10, blue, 0))
      return sectionfailed;
    addlink(links, name.c_str(), red, green, blue, fixed ? 's' : 'n', type[0], positiontext(row, 4).c_str());
  }
  return row.aborted() ? sectionaborted : sectionread;
}

// Turns the link names of the operations into link numbers, so it needs both the operation table
// and the link table complete. Operations without a link name keep the -1 they were given at
// reading.
bool resolvelinknames(const tsvreader& reader, lineparse& parse)
{
  orgfileclass& record = *parse.record;
  const LinkProperties& links = *record.links;
  std::unordered_map<std::string_view, int32_t> byname;
  // Going from the last link to the first lets the lowest number win when names repeat: if links 2
  // and 5 share a name, 5 is entered first and then overwritten by 2. The keys are views into the
  // link names, which must not change while the map is in use.
  for (int32_t link = links.count - 1; link >= 0; --link)
    byname[links.names[static_cast<size_t>(link)]] = link;
  for (int32_t k = 0; k < record.nops; ++k) {
    orgoptype& op = record.ops[static_cast<size_t>(k)];
    if (op.linkname.empty())
      continue;
    const auto found = byname.find(op.linkname);
    if (found == byname.end()) {
      reportoperation(reader, parse, k, "Operation %d names link '%s', which no link has.\n", k,
                        quotetext(op.linkname).c_str());
      return false;
    }
    op.link = found->second;
  }
  return true;
}

// Reads the zones in two passes, as the operation table is read. The workstation table must exist
// already, since each zone's station text is checked against its count.
int8_t readzonetable(tsvreader& reader, void* user)
{
  orgfileclass& record = recordof(user);
  const char* section = "ZONE TABLE";
  int32_t count = 0;
  bool aborted = false;
  if (!countnumbered(reader, section, "Zones out of sequence.\n", count, aborted))
    return sectionfailed;
  if (aborted)
    return sectionaborted;
  record.zones.assign(static_cast<size_t>(count), orgzonetype());

  reader.rewindlines();
  sectionrow row(reader, section);
  for (size_t zone = 0; row.next(); ++zone) {
    record.zones[zone].name = row.text(1);
    record.zones[zone].stations = row.text(2);
    int64_t bad = 0;
    if (!zonestationsvalid(record.zones[zone].stations, record.workstations->count, bad))
      return row.fail("Zone %zu names workstation %lld, beyond the %d workstations.\n", zone,
                      static_cast<long long>(bad), record.workstations->count);
  }
  if (row.aborted())
    return sectionaborted;
  // Set only on success. A table without rows gives 0, which assignzones treats like a line
  // without zones.
  record.nzones = count;
  return sectionread;
}

bool assignzones(const tsvreader& reader, lineparse& parse)
{
  orgfileclass& record = *parse.record;
  // Without zones the line gets a single one, and every operation is put into it, whatever zone
  // number its row gave. `nzones` stays 0, which is why the check below goes by the size of
  // `zones`.
  if (record.nzones == 0) {
    record.zones.assign(1, orgzonetype{"All stations", "{}"});
    for (orgoptype& op : record.ops)
      op.zone = 0;
  }
  const int32_t zones = static_cast<int32_t>(record.zones.size());
  for (int32_t k = 0; k < record.nops; ++k) {
    orgoptype& op = record.ops[static_cast<size_t>(k)];
    // Only the upper end needs a test: the operation table admits no zone below 0.
    if (op.zone >= zones) {
      reportoperation(reader, parse, k, "Operation %d is in zone %d, beyond the %d zones.\n", k, op.zone, zones);
      return false;
    }
    op.zoningrestriction = record.zones[static_cast<size_t>(op.zone)].stations;
  }
  return true;
}

int8_t readoperationstationtable(tsvreader& reader, void* user)
{
  orgfileclass& record = recordof(user);
  const int32_t workstations = record.workstations->count;
  sectionrow row(reader, "OPERATION STATION TABLE");
  for (int32_t k = 0; row.next(); ++k) {
    if (!row.numbered(k, "Operations on workstations out of sequence.\n"))
      return sectionfailed;
    // Rows beyond the last operation are ignored, though the first of them must still carry the
    // right number. With fewer rows than operations, the remaining operations stay movable and
    // without a station.
    if (k >= record.nops)
      break;
    int32_t station = 0;
    orgoptype& op = record.ops[static_cast<size_t>(k)];
    if (!row.requiredwhole(1, station, INT32_MIN, INT32_MAX) || !row.byte(2, op.movable, 0))
      return sectionfailed;
    // -1 stands for no station and is the only negative number allowed.
    if (station != -1 && (station < 0 || station >= workstations))
      return row.fail("Operation %d on workstation %d, beyond the %d workstations.\n", k, station, workstations);
    op.station = station;
  }
  return row.aborted() ? sectionaborted : sectionread;
}

// Accepts the section without keeping anything of it.
int8_t readfilememo(tsvreader&, void*) { return sectionread; }
