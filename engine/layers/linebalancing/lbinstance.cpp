// The line-balancing instance: the bin-packing file with precedence and
// preference blocks.
#include "engine/layers/linebalancing/lbinstance.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/api/channels.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "engine/layers/binpacking/bpfile.h"
#include "engine/layers/binpacking/bpglobals.h"
#include "engine/linefile/linetables.h"

namespace {

// Loads a line-balancing file into global tables: the header and operations through the
// bin-packing readers, then the precedences, then the preferences. readinstancefile drives the
// steps, and each leaves the reader on the line where the next goes on, so their order is fixed.
// The two section readers tell failures apart: false alone ends the section and keeps the
// instance, while refused stops the load. buildsuccessors derives succlist from predlist, the two
// are checked against each other, and precedencesacyclic turns down precedences that no order can
// satisfy.
constexpr uint32_t styleheading = 0xFFFF00;
constexpr uint32_t stylenone = 0x7F7F00;
// One byte of the name field is kept for the terminating zero.
constexpr size_t prefnamemax = sizeof(preference::name) - 1;

void inconsistent()
{
  showmsg(-1, "The %cfile%c is %cinconsistent.%c ", emphasis, emphasis, emphasis, emphasis);
}

// A number that ends its line may be followed by blanks.
std::string_view withouttrailingblanks(std::string_view text)
{
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// An operation number of a block line: a whole number below `count`.
bool readoperation(std::string_view text, uint32_t count, uint32_t linenumber, uint16_t& number)
{
  uint32_t value = 0;
  text = withouttrailingblanks(text);
  if (!parsewhole(text, value) || value >= count) {
    txtwrite(stylered, "Line %u: '%.*s' is no operation number below %u.\n", linenumber,
             static_cast<int>(text.size()), text.data(), count);
    return false;
  }
  // The cast loses nothing: callers pass a count taken from the 16-bit NBROBJ, and value is below
  // it.
  number = static_cast<uint16_t>(value);
  return true;
}

// An operation without a name gives an empty string, because a null pointer must not reach %s.
const char* operationname(uint32_t i) { return objname[i] != nullptr ? objname[i] : ""; }

void listrelation(const char* heading, const precedence* relation, uint32_t count)
{
  txtwrite(styleheading, "%s", heading);
  for (uint32_t i = 0; i < count; ++i) {
    if (relation[i].count == 0)
      continue;
    txtwrite(stylebold, "O%u:", i);
    for (uint16_t e = 0; e < relation[i].count; ++e)
      txtwrite(0, " %u", relation[i].numbers[e]);
    txtwrite(0, ". ");
  }
  txtwrite(0, "\n");
}

void listpreferences(const char* heading, const char* none, const preference* table, int32_t count)
{
  if (count == 0) {
    txtwrite(stylenone, "%s", none);
    return;
  }
  txtwrite(styleheading, "%s", heading);
  for (int32_t e = 0; e < count; ++e) {
    const preference& p = table[e];
    txtwrite(stylebold, "%s %f", p.name, static_cast<double>(p.weight));
    // The number is held signed. The cast brings back the upper half: an operation 40000 is stored
    // as -25536 and looked up as 40000 again.
    txtwrite(0, " %s", operationname(static_cast<uint16_t>(p.number)));
    for (uint16_t m = 0; m < p.operations.count; ++m)
      txtwrite(0, " %s", operationname(p.operations.numbers[m]));
    txtwrite(0, "\n");
  }
}

// Builds `succlist` as the inverse of `predlist`.
bool buildsuccessors(uint32_t count)
{
  // Counting first lets each list be reserved once at its full size. If operation 2 has
  // predecessors 0 and 1, and operation 3 has predecessor 1, the sizes of 0 and 1 are 1 and 2;
  // operation 0 then gets successor 2, and operation 1 gets 2 and 3.
  std::vector<uint16_t> sizes(count, 0);
  for (uint32_t i = 0; i < count; ++i)
    for (uint16_t e = 0; e < predlist[i].count; ++e)
      ++sizes[predlist[i].numbers[e]];
  for (uint32_t i = 0; i < count; ++i)
    if (sizes[i] > 0 && !succlist[i].reserve(sizes[i])) {
      txtwrite(127, "Can't allocate %ub for precedences.\n", sizes[i] * 2u);
      return false;
    }
  for (uint32_t i = 0; i < count; ++i)
    for (uint16_t e = 0; e < predlist[i].count; ++e)
      succlist[predlist[i].numbers[e]].addunique(static_cast<uint16_t>(i));
  return true;
}

// Empties the precedence and preference tables, so that nothing of an
// earlier file survives a load that fails or ends early.
void resettables()
{
  // Runs over the whole tables and not just the current count, because the earlier file may have
  // had more operations.
  for (uint32_t i = 0; i < bpmaxobjects; ++i) {
    predlist[i].clearlist();
    succlist[i].clearlist();
    assocprefs[i].operations.clearlist();
    dissocprefs[i].operations.clearlist();
  }
  nassocprefs = 0;
  ndissocprefs = 0;
}

} // namespace

// Needs succlist to be the inverse of predlist: waiting starts from the predecessor counts and is
// lowered along the successor lists. If 1 needs 2, 2 needs 1 and 0 needs nothing, only 0 is peeled
// and member becomes 1.
bool precedencesacyclic(uint32_t count, uint32_t& member)
{
  // Peels operations without predecessors left; what stays is on or
  // behind a cycle.
  std::vector<uint16_t> waiting(count);
  std::vector<uint16_t> ready;
  for (uint32_t i = 0; i < count; ++i) {
    waiting[i] = predlist[i].count;
    if (waiting[i] == 0)
      ready.push_back(static_cast<uint16_t>(i));
  }
  uint32_t peeled = 0;
  while (!ready.empty()) {
    uint16_t i = ready.back();
    ready.pop_back();
    ++peeled;
    for (uint16_t e = 0; e < succlist[i].count; ++e)
      if (--waiting[succlist[i].numbers[e]] == 0)
        ready.push_back(succlist[i].numbers[e]);
  }
  if (peeled == count)
    return true;
  // Peeled operations have reached 0, so this finds the lowest-numbered one left, which may lie
  // behind the cycle and not on it. On success member is not written.
  member = 0;
  while (member < count && waiting[member] == 0)
    ++member;
  return false;
}

lbinstance::lbinstance() { objsize = sizeof(lbinstance); }

instance* lbinstance::create() { return new lbinstance; }

void lbinstance::destroy() { delete this; }

// Expects the reader on the first '@' line. Each operation in turn has a count line and then one
// line per predecessor: '@2', '0', '1' gives it predecessors 0 and 1. False without refused means
// a malformed section or a failed reservation; lists read before that stay in predlist.
bool lbinstance::readprecedences(bpfilereader& reader, bool& atend, bool& refused)
{
  uint32_t n = NBROBJ;
  uint32_t blocks = 1;
  for (uint32_t i = 0; i < n; ++i) {
    if (atend || reader.line()[0] != '@') {
      inconsistent();
      return false;
    }
    // "@@" ends the precedences: the remaining operations have none.
    if (reader.line()[1] == '@')
      break;
    uint32_t count = 0;
    std::string_view counttext = withouttrailingblanks(reader.line() + 1);
    // The bound also keeps the later cast of count to 16 bits exact.
    if (!parsewhole(counttext, count) || count > n) {
      txtwrite(stylered, "Line %u: operation %u has '%.*s' predecessors; only %u operations exist.\n",
               reader.linenumber(), i, static_cast<int>(counttext.size()), counttext.data(), n);
      refused = true;
      return false;
    }
    if (count == 0) {
      if (!reader.advance(atend)) {
        refused = true;
        return false;
      }
      if (atend)
        break;
      continue;
    }
    ++blocks;
    if (!predlist[i].reserve(static_cast<uint16_t>(count))) {
      txtwrite(127, "Can't allocate %ub for precedences.\n", count * 2u);
      return false;
    }
    for (uint32_t j = 0; j < count; ++j) {
      if (!reader.advance(atend)) {
        refused = true;
        return false;
      }
      if (atend || reader.line()[0] == '@') {
        inconsistent();
        return false;
      }
      uint16_t p = 0;
      if (!readoperation(reader.line(), n, reader.linenumber(), p)) {
        refused = true;
        return false;
      }
      predlist[i].addunique(p);
    }
    if (!reader.advance(atend)) {
      refused = true;
      return false;
    }
    // The next operation's count or the closing '@@' must follow, so a file that ends directly
    // after a list fails the section.
    if (atend || reader.line()[0] != '@') {
      inconsistent();
      return false;
    }
  }
  // Reached through the '@@' break, after n operations or at the end of the file. A missing '@@'
  // is only reported, and the section still counts as read.
  if (atend || std::strncmp(reader.line(), "@@", 2) != 0) {
    showmsg(-1, "%cToo many%c precedence %cconstraints.%c (%u read) ", emphasis, emphasis, emphasis, emphasis,
            blocks);
    showmsg(-1, "Last line: '%.30s'... ", atend ? "" : reader.line());
  }
  return true;
}

bool lbinstance::readpreferences(bpfilereader& reader, bool& refused)
{
  uint32_t n = NBROBJ;
  // The reader still stands on the line where readprecedences stopped, so this steps past it. When
  // no line follows, toolong() decides: if it is false the section simply ends with success,
  // otherwise the file is refused.
  if (!reader.next())
    return !(refused = reader.toolong());
  while (reader.line()[0] == '@') {
    const char* line = reader.line();
    if (line[1] == '@')
      return true;
    if (line[1] != 'A' && line[1] != 'D')
      return false;
    bool associative = line[1] == 'A';
    preference* table = associative ? assocprefs : dissocprefs;
    int32_t& used = associative ? nassocprefs : ndissocprefs;
    // A second block of the same kind starts the table over.
    used = 0;
    uint32_t entries = 0;
    // Skips '@A ' or '@D '; a line with nothing after that gives an empty text instead of a read
    // past its end.
    std::string_view counttext = withouttrailingblanks(std::strlen(line) > 3 ? line + 3 : "");
    if (!parsewhole(counttext, entries) || entries > bpmaxobjects) {
      txtwrite(stylered, "Line %u: '%.*s' is no number of preferences up to %u.\n", reader.linenumber(),
               static_cast<int>(counttext.size()), counttext.data(), bpmaxobjects);
      refused = true;
      return false;
    }
    for (uint32_t e = 0; e < entries; ++e) {
      if (!reader.next() || reader.line()[0] != '@') {
        refused = reader.toolong();
        return false;
      }
      // "@members principal weight [name]"
      const char* cursor = reader.line() + 1;
      bool blank = false;
      std::string_view memberstext = nextfield(cursor, blank);
      // More fields must follow the member count and the principal, while the weight may end the
      // line and leave the name empty. '@2 5 0.5 pair' means 2 members, principal 5, weight 0.5
      // and the name pair, with the members on the next two lines.
      if (!blank)
        return false;
      std::string_view principaltext = nextfield(cursor, blank);
      if (!blank)
        return false;
      std::string_view weighttext = nextfield(cursor, blank);
      std::string_view nametext = blank ? std::string_view(cursor) : std::string_view();
      uint32_t members = 0;
      uint16_t principal = 0;
      double weight = 0.0;
      if (!parsewhole(memberstext, members) || members > n) {
        txtwrite(stylered, "Line %u: '%.*s' is no number of members up to %u.\n", reader.linenumber(),
                 static_cast<int>(memberstext.size()), memberstext.data(), n);
        refused = true;
        return false;
      }
      if (!readoperation(principaltext, n, reader.linenumber(), principal)) {
        refused = true;
        return false;
      }
      if (!parsedecimal(weighttext, weight))
        return false;
      // Without this test snprintf would cut the name silently.
      if (nametext.size() > prefnamemax) {
        txtwrite(stylered, "Line %u: the preference name '%.*s' is longer than %zu characters.\n",
                 reader.linenumber(), static_cast<int>(nametext.size()), nametext.data(), prefnamemax);
        refused = true;
        return false;
      }
      preference& p = table[e];
      // Unnamed entries are named by their place, counted from 1: the first associative one
      // becomes AssocPref001.
      if (nametext.empty())
        std::snprintf(p.name, sizeof p.name, associative ? "AssocPref%03u" : "DissocPref%03u", e + 1);
      else
        std::snprintf(p.name, sizeof p.name, "%.*s", static_cast<int>(nametext.size()), nametext.data());
      p.weight = static_cast<float>(weight);
      p.number = static_cast<int16_t>(principal);
      if (!p.operations.reserve(static_cast<uint16_t>(members)))
        return false;
      for (uint32_t m = 0; m < members; ++m) {
        uint16_t member = 0;
        if (!reader.next()) {
          refused = reader.toolong();
          return false;
        }
        if (!readoperation(reader.line(), n, reader.linenumber(), member)) {
          refused = true;
          return false;
        }
        p.operations.append(member);
      }
      // Raised only when the entry and all its members are in, so a failure midway leaves it at
      // the last complete entry.
      used = static_cast<int32_t>(e + 1);
    }
    // The end of the file after a block ends the section.
    if (!reader.next())
      return !(refused = reader.toolong());
  }
  return true;
}

int32_t lbinstance::readinstancefile(const char* path, int32_t quiet, population* pop, int32_t mode)
{
  // Done before the file is opened, so even a path that cannot be opened leaves the tables empty.
  resettables();
  bpfilereader reader(path);
  if (!reader.isopen()) {
    showmsg(-1, "Can't open '%s'. ", path);
    return 0;
  }
  // Line 1, the unit line and the operations.
  bpheader header;
  if (!readbpheader(reader, path, "CycleTime", header))
    return 0;
  optimumbins = header.optimum;
  if (optimumbins != 0 && quiet == 0)
    txtwrite(0, "Optimum specified as %u.\n", optimumbins);
  bool atend = false;
  if (!readbpobjects(reader, path, header, "Op_%03u", atend))
    return 0;
  // Set before the sections are read, because both take their bounds from NBROBJ.
  NBROBJ = static_cast<uint16_t>(header.count);
  uint32_t n = NBROBJ;

  // Precedences and preferences; a failed section leaves the
  // instance loaded, a number outside the tables refuses it.
  bool refused = false;
  bool precedencesread = readprecedences(reader, atend, refused);
  if (refused)
    return 0;
  // Runs even when the precedence section failed, so that the predecessors read up to that point
  // have their successors for the checks below.
  if (!buildsuccessors(n))
    return 0;
  if (!precedencesread) {
    txtwrite(stylered, "Can't read precedences.\n");
  } else if (!atend) {
    if (!readpreferences(reader, refused)) {
      if (refused)
        return 0;
      txtwrite(stylered, "Error in preferences.\n");
    }
  }
  std::snprintf(name, sizeof name, "%s", path);
  // An optimum of 0 means that the file gave none, so the group count from nextfitgroups takes its
  // place.
  if (optimumbins == 0)
    optimumbins = nextfitgroups(n, false);

  // The seed.
  bool ask = mode != 0 && quiet == 0;
  takeseed(pop, header.seed, ask, quiet != 0);
  if (ask)
    showmsg(-1, "Read %c%u objects.%c N is %u. ExecSeed is %ld. ", emphasis, n, emphasis, optimumbins,
            static_cast<long>(pop != nullptr ? pop->runseed : 0));

  // The lists and their consistency.
  listrelation("Predecessors:\n", predlist, n);
  listrelation("Successors:\n", succlist, n);
  // Each pair must be found from both sides, because the peel below, like the cycle test of the
  // solutions, relies on the two tables describing the same edges.
  for (uint32_t i = 0; i < n; ++i) {
    for (uint16_t e = 0; e < predlist[i].count; ++e) {
      uint16_t p = predlist[i].numbers[e];
      const precedence& back = succlist[p];
      if (std::find(back.numbers, back.numbers + back.count, i) == back.numbers + back.count) {
        txtwrite(stylebold, "Successors of %u do not contain %u.\n", p, i);
        return 0;
      }
    }
    for (uint16_t e = 0; e < succlist[i].count; ++e) {
      uint16_t s = succlist[i].numbers[e];
      const precedence& back = predlist[s];
      if (std::find(back.numbers, back.numbers + back.count, i) == back.numbers + back.count) {
        txtwrite(stylebold, "Predecessors of %u do not contain %u.\n", s, i);
        return 0;
      }
    }
  }
  uint32_t member = 0;
  if (!precedencesacyclic(n, member)) {
    txtwrite(stylered, "The precedences form a cycle: operation %u (%s) cannot be ordered.\n", member,
             operationname(member));
    return 0;
  }

  // The preferences listed, and the theoretical minimum of bins.
  listpreferences("Associative preferences:\n", "No associative preferences.\n", assocprefs, nassocprefs);
  listpreferences("Dissociative preferences:\n", "No dissociative preferences.\n", dissocprefs, ndissocprefs);
  minbins = theoreticalminimum(n);
  txtwrite(styleheading, "Theoretical minimum is %u bins.\n", minbins);
  if (n > 100)
    statuseverygen = 1;
  return 1;
}

void lbinstance::prepareinstance(population* pop, int32_t mode)
{
  groupinstance::prepareinstance(pop, mode);
  if (setupfailed != 0)
    return;
  // Maps every operation to itself, after the base class has prepared the instance and only when
  // that did not fail.
  for (uint32_t i = 0; i < NBROBJ; ++i)
    objectmap[i] = static_cast<uint16_t>(i);
}
