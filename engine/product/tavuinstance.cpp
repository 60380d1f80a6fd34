// The product instance: the run set-up, the end-of-run hand-over, the
// clipboard exchange and the threads' work arrays.
#include "engine/product/tavuinstance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"
#include "engine/api/hostmenu.h"
#include "engine/framework/cachefolder.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "engine/framework/replacingfile.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/layers/multiproduct/workkinds.h"
#include "engine/linefile/linemodel.h"
#include "engine/linefile/linetables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "engine/product/enginepertsink.h"
#include "engine/product/hardrules.h"
#include "engine/product/oplists.h"
#include "engine/product/progresscharts.h"
#include "engine/product/solutionoutput.h"
#include "engine/product/solutionwriters.h"
#include "engine/product/tavuallowed.h"
#include "engine/product/tavuthdata.h"
#include "engine/product/tavutables.h"
#include "engine/text/qmstring.h"

namespace {

constexpr uint32_t stylefigures = 0x1007F00;
constexpr uint32_t stylehead = 0x17F007F;
constexpr uint32_t stylenote = 0x7F007F;
constexpr uint32_t stylespread = 0x1FF0000;
constexpr uint32_t clipboardroom = 100001; // at most 100000 characters and the NUL

// The solver operation's own row. For a linked operation this is a single row of the link, so code
// that must respect the whole link goes through `linkrows` or `expandops` instead. The line must
// be loaded.
const orgoptype& rowof(uint16_t op) { return orgfile->ops[mplbdata.operations[op].row]; }

// The attribute part of a position text (before its '!'), cut into its
// ';'-ended entries; the piece after the last ';' counts when it is not empty.
std::vector<std::string_view> attributepieces(std::string_view text)
{
  // An entry's index is its attribute group, so empty entries are kept: "a;;b!x" gives "a", "" and
  // "b", putting "b" in group 2, while "a;" gives just "a". The views point into the caller's
  // text, which must outlive them.
  std::vector<std::string_view> pieces;
  text = text.substr(0, text.find('!'));
  while (!text.empty()) {
    size_t end = text.find(';');
    pieces.push_back(text.substr(0, end));
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return pieces;
}

// An entry that names no attribute value.
bool namesnothing(std::string_view entry) { return entry.empty() || entry == "*"; }

// A solver operation's duration: its row's average duration, or its link's
// time, in hundredths.
double durationof(uint16_t op)
{
  // The link's time replaces the row's when the link number lies within the link table; otherwise
  // the row's average duration counts. 4500 in either source gives 45.
  const operation& record = mplbdata.operations[op];
  if (record.link != nolink && orgfile->links != nullptr && record.link < static_cast<uint32_t>(orgfile->links->count))
    return 0.01 * orgfile->links->linktimes[record.link];
  return 0.01 * rowof(op).averageduration;
}

// A count of 0 is read as one operator, because durations are divided by the result.
uint8_t operatorsof(uint8_t count) { return count == 0 ? 1 : count; }

// A number at `text[at]` by the `atol` rules (blanks, a sign, digits; 0
// when none stand there), within a range that fits a station number.
long numberat(std::string_view text, size_t at)
{
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
    ++at;
  bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+'))
    ++at;
  long value = 0;
  // The cap is applied after each digit, so the value never exceeds 1000000 before the next
  // multiplication and a long run of digits cannot overflow.
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value = std::min(value * 10 + (text[at] - '0'), 1000000L);
  return negative ? -value : value;
}

// The workstations a zoning restriction allows solver operation `op`
// (named in the logs), one byte each: an empty restriction or "{}" allows
// every one; every "(" starts a range a, or a:b, b below a counting as a;
// a restriction that allows no workstation of the line allows them all.
void zoneofop(std::string_view text, uint32_t op, std::vector<uint8_t>& zone)
{
  if (text.empty() || text == "{}") {
    std::fill(zone.begin(), zone.end(), uint8_t{1});
    return;
  }
  std::fill(zone.begin(), zone.end(), uint8_t{0});
  bool any = false;
  for (size_t open = text.find('('); open != std::string_view::npos; open = text.find('(', open + 1)) {
    const size_t colon = text.find(':', open + 1);
    const long a = numberat(text, open + 1);
    // A colon belongs to this range when it stands before the next "(". In "(3)(5:7)" the first
    // range therefore stays 3 to 3 and does not borrow the 7 of the second. Closing brackets are
    // not looked at.
    long b = colon < text.find('(', open + 1) ? numberat(text, colon + 1) : a;
    if (b < a) {
      txtwrite(stylered, "Zoning (%u:%u)->(%u) on op %u.\n", static_cast<unsigned>(a), static_cast<unsigned>(b),
               static_cast<unsigned>(a), op);
      b = a;
    }
    // Stations beyond the line's are no stations of the zoning.
    for (long ws = std::max(a, 0L); ws <= b && ws < static_cast<long>(zone.size()); ++ws) {
      zone[static_cast<size_t>(ws)] = 1;
      any = true;
    }
  }
  if (!any) {
    txtwrite(stylered, "Invalid zoning for op %u, reset to none.\n", op);
    std::fill(zone.begin(), zone.end(), uint8_t{1});
  }
}

} // namespace

tavuinstance::tavuinstance() { objsize = sizeof(tavuinstance); }

// The qualified call names this class's own clearing, which frees this layer's tables and then
// runs the base's.
tavuinstance::~tavuinstance() { tavuinstance::clearinstance(); }

instance* tavuinstance::create() { return new tavuinstance; }

// The object must come from `create` (plain `new`) and must not be touched after this call.
void tavuinstance::destroy() { delete this; }

void tavuinstance::loadfailed(population*) {}

uint32_t tavuinstance::groupestimate()
{
  // Without a line the estimate is 0; otherwise it is the station count held within 0 to MAXNBWS,
  // so a negative or excessive count from the line does no harm to the caller's sizing.
  if (orgfile == nullptr || orgfile->workstations == nullptr)
    return 0;
  return static_cast<uint32_t>(std::clamp(orgfile->workstations->count, 0, static_cast<int32_t>(MAXNBWS)));
}

void tavuinstance::clearinstance()
{
  // This layer's state goes first and the base's last. Tables, hard-rule bounds, attributes,
  // positions and the tail store are reset together, because the masks in one refer to bits handed
  // out by another.
  freetavutables();
  linebounds = hardbounds();
  linebreach.clear();
  for (attributeentry& entry : attributes)
    entry = attributeentry();
  nbrattributes = 0;
  std::fill(std::begin(attributegroups), std::end(attributegroups), 0u);
  positions = positiontable();
  nbrpositions = 0;
  badtails.reset(0);
  mplbinstance::clearinstance();
}

// ---------------------------------------------------------------- threads

bool tavuinstance::newthreaddata(threaddatatype** record)
{
  // On failure `*record` is null and the result false; nothing is thrown. The arrays are not made
  // here but in `allocthreadarrays`.
  auto* made = new (std::nothrow) tavuthdatatype;
  if (made != nullptr)
    made->threadnbr = -1;
  *record = made;
  return made != nullptr;
}

void tavuinstance::freethreaddata(threaddatatype* record)
{
  if (record == nullptr)
    return;
  // The arrays go before the record that holds them. The record is then deleted as the type
  // `newthreaddata` created.
  freethreadarrays(record);
  delete static_cast<tavuthdatatype*>(record);
}

bool tavuinstance::allocthreadarrays(threaddatatype* record)
{
  if (!mplbinstance::allocthreadarrays(record))
    return false;
  // The records are sized for the larger of the two numberings, solver operations and line rows: a
  // linked operation stands for several rows, so a list expanded into rows can be longer than
  // NBROBJ.
  uint32_t n = NBROBJ;
  if (orgfile != nullptr)
    n = std::max<uint32_t>(n, static_cast<uint32_t>(std::max(orgfile->nops, 0)));
  return static_cast<tavuthdatatype*>(record)->allocrecords(n);
}

void tavuinstance::freethreadarrays(threaddatatype* record)
{
  // The reverse of the allocation order: this layer's records first, then the base's arrays.
  static_cast<tavuthdatatype*>(record)->freerecords();
  mplbinstance::freethreadarrays(record);
}

// ------------------------------------------------------ hand-over, clipboard

int32_t tavuinstance::canclose(population* pop)
{
  // A line from a file closes without asking; otherwise the user confirms,
  // and without a result pointer there is nothing to hand back.
  if (externaltext == nullptr)
    return -1;
  // A "no" returns 0, as do the failures further down, so the solution is not lost because its
  // output could not be made. 1 lets the run end, with or without a result stored.
  if (!askyn(-1, "End the optimization and\nreturn the results?"))
    return 0;
  if (resultpointer == nullptr)
    return 1;
  // Line data freed by the host leaves nothing to write the solution
  // from: the run still ends, and the log says why no result comes back.
  if (orgfile == nullptr) {
    txtwrite(styleboldred, "No result is handed back: the line's data was freed before the close.\n");
    return 1;
  }
  // The solution, written as the output text.
  QMString text;
  // A missing population, solution or writer counts the same as a writer that fails. `text` is
  // read afterwards only when the writer succeeded and left a text.
  if (pop == nullptr || pop->solution2output == nullptr || productwriters.outputfile == nullptr ||
      !productwriters.outputfile(pop->solution2output, text) || text.text == nullptr) {
    txtwrite(styleboldred, "The solution output could not be written.\n");
    return 0;
  }
  // The host receives its own copy of the text.
  auto* block = static_cast<char*>(std::malloc(static_cast<size_t>(text.length) + 1));
  if (block == nullptr) {
    showmsg(-1, "Not enough memory to write data.");
    return 0;
  }
  // The extra byte carries the closing NUL. The block is not freed here: it passes to
  // `storeresult`, while `text` releases its own buffer on return.
  std::memcpy(block, text.text, static_cast<size_t>(text.length) + 1);
  storeresult(block);
  return 1;
}

// Returns the number of characters handed to the clipboard, 0 when there is no solution or no
// table could be written, and -3 when the text object cannot be allocated.
int32_t tavuinstance::putresultinclipboard(population* pop)
{
  auto* text = new (std::nothrow) QMString;
  if (text == nullptr)
    return -3;
  int32_t length = 0;
  if (pop != nullptr && pop->solution2output != nullptr && productwriters.stationtable != nullptr &&
      productwriters.stationtable(pop->solution2output, *text) && text->text != nullptr) {
    hostcall(txt2clipboardfunc)(text->text);
    length = text->length;
  }
  delete text;
  return length;
}

// Returns the path of the file that received the text, or null after a message. The pointer refers
// to `clipboardpath_`, so it holds until that string is next changed.
const char* tavuinstance::getdatafromclipboard()
{
  // The clipboard's text, refused when empty or too large.
  std::vector<char> buffer(clipboardroom, '\0');
  int32_t copied = hostcall(clipboard2txtfunc)(buffer.data(), static_cast<int32_t>(clipboardroom));
  // The last byte is forced to NUL so that `strlen` ends inside the buffer whatever the host
  // wrote.
  buffer.back() = '\0';
  const size_t length = std::strlen(buffer.data());
  // A text of 100000 characters fills the buffer and cannot be told from one that was cut, so it
  // is refused too; the longest text accepted has 99999.
  if (copied <= 0 || length == 0 || length >= clipboardroom - 1) {
    showmsg(-1, "Clipboard contents too large.");
    return nullptr;
  }
  // Written to the engine's own folder under a new temporary name and
  // renamed, so that no half file stays and no link planted there is
  // followed.
  std::string folder;
  std::string failure;
  if (!cachefolder(folder, failure)) {
    showmsg(-1, "%s\nThe clipboard's text is not written.", failure.c_str());
    return nullptr;
  }
  const std::string path = folder + "/ClipbTmp.tsv";
  replacingfile file;
  switch (file.open(path)) {
  case replacingfile::opening::opened:
    break;
  case replacingfile::opening::notregular:
    showmsg(-1, "%s is not a regular file: the clipboard's text is not written there.", path.c_str());
    return nullptr;
  case replacingfile::opening::failed:
    showmsg(-1, "The clipboard's text cannot be written to %s.", path.c_str());
    return nullptr;
  }
  // `commit` is reached only after a complete write, so a short write does not replace the
  // previous file.
  if (std::fwrite(buffer.data(), 1, length, file.stream()) != length || !file.commit()) {
    showmsg(-1, "The clipboard's text cannot be written to %s.", path.c_str());
    return nullptr;
  }
  clipboardpath_ = path;
  return clipboardpath_.c_str();
}

// ------------------------------------------------- positions and attributes

int32_t tavuinstance::attributeindex(std::string_view text, uint8_t group) const
{
  // Group and text must both match: the same word in two groups is two attributes with separate
  // bits. -1 means the value is unknown.
  for (int32_t i = 0; i < nbrattributes; ++i)
    if (attributes[i].group == group && attributes[i].text == text)
      return i;
  return -1;
}

uint32_t tavuinstance::rowattributes(const orgoptype& row) const
{
  // The mask starts with the kinds the row's work permits and every bit above them set, meaning no
  // restriction. Each named value then narrows its own group.
  uint32_t mask = workkindbits(row.kind) | ~kindbits;
  std::vector<std::string_view> pieces = attributepieces(row.positiontext);
  for (size_t g = 0; g < pieces.size() && g < maxattributegroups; ++g) {
    if (namesnothing(pieces[g]))
      continue;
    int32_t at = attributeindex(pieces[g], static_cast<uint8_t>(g));
    // Clears the other values of the group and nothing else. With group bits 0x18 and the value's
    // bit 0x8, the factor is ~0x18 | 0x8, which removes just 0x10. An unknown value leaves its
    // group open.
    if (at >= 0)
      mask &= ~attributegroups[g] | attributes[at].bit;
  }
  return mask;
}

uint32_t tavuinstance::opattributes(uint16_t op) const
{
  // A linked operation takes only what every row of its link takes.
  const uint32_t link = mplbdata.operations[op].link;
  // `linkrows` must have been built by `makelinkrows`. An operation without a link, or with one
  // outside the table, goes by its own row.
  if (link == nolink || link >= MAXNBLINKS || linkrows[link].empty())
    return rowattributes(rowof(op));
  // The rows' masks are and-ed. Two rows that name different values of one group leave neither
  // bit, and the operation then meets no station for that group, which `checkfeasibility` reports.
  uint32_t mask = ~0u;
  for (uint16_t r : linkrows[link])
    mask &= rowattributes(orgfile->ops[r]);
  return mask;
}

// Builds two independent things from the position texts: operator positions, which tell the
// operators within a station apart, and attributes, which tell stations apart. `setupstations`
// must have run, since the operator counts and kind bits are read here. False is returned after a
// message.
bool tavuinstance::operatorpositions()
{
  pertsink* sink = enginepertsink();
  const uint32_t n = mplbdata.nops;
  const int32_t stations = std::min(orgfile->workstations->count, static_cast<int32_t>(MAXNBWS));
  // Start without positions; the line works with operator positions once any
  // operation names one.
  positionmode = 0;
  positions = positiontable();
  nbrpositions = 0;
  for (uint32_t s = 0; s < n; ++s) {
    oppositionsets[s] = oppositionrecord();
    // `anyposition` stands for no restriction, so operations keep a valid set even when the line
    // names no operator positions.
    oppositionsets[s].masks[0] = anyposition;
    oppositionmask[s] = 0;
    if (namesoperatorpositions(rowof(static_cast<uint16_t>(s)).positiontext))
      positionmode = 1;
  }
  // Stations up to MAXNBWS are reset, not just those of this line, so nothing remains from a
  // longer line set up before.
  for (int32_t ws = 0; ws < MAXNBWS; ++ws) {
    wsoperposexpanded[ws].clear();
    wspositionmask[ws] = anyposition;
  }

  // With operator positions: collect their names, give every station's operators
  // their positions, then every unlinked operation its position set.
  if (positionmode != 0) {
    // The names are gathered from the operations first, because the station step and the operation
    // step below both take the finished `positions` table and its bits.
    for (uint32_t s = 0; s < n; ++s)
      if (collectpositions(rowof(static_cast<uint16_t>(s)).positiontext, positions, sink) < 0) {
        showmsg(-1, "Too many operator positions.");
        return false;
      }
    txtwrite(stylehead, "Handling operator positions (%u).\n", positions.count());
    for (int32_t ws = 0; ws < stations; ++ws) {
      const uint32_t operators = wsoperators[ws];
      std::vector<uint32_t> bits;
      try {
        // One entry per operator, open to any position until `wspositions` assigns the station's
        // named ones.
        bits.assign(operators, anyposition);
      } catch (const std::bad_alloc&) {
        showmsg(-1, "Can't allocate wsoperposexpanded[].");
        return false;
      }
      uint32_t mask = 0;
      int32_t taken = wspositions(orgfile->workstations->positiontexts[ws], static_cast<uint32_t>(ws), operators,
                                  positions, mask, bits, sink);
      if (taken < 0) {
        showmsg(-1, "Too many operator positions.");
        return false;
      }
      wspositionmask[ws] = mask;
      txtwrite(0, "Ws %u:", static_cast<unsigned>(ws));
      for (uint32_t bit : bits) {
        if (bit == anyposition) {
          txtwrite(stylered, " Any");
          continue;
        }
        // Finds the name for the log: position k owns bit 1 << k, so bit 4 is position 2. The
        // search stops at the table's end and prints "?" when no position has that bit.
        uint32_t k = 0;
        while (k < positions.count() && (1u << k) != bit)
          ++k;
        txtwrite(0, " %s(%u)", k < positions.count() ? positions.name(k).c_str() : "?", bit);
      }
      txtwrite(0, "\n");
      wsoperposexpanded[ws] = std::move(bits);
    }
    for (uint32_t s = 0; s < n; ++s) {
      // Linked operations wait for `setuplinkpositions`, which merges the sets of their rows once
      // `setuplineops` has made them.
      if (mplbdata.operations[s].link != nolink)
        continue;
      if (oppositions(rowof(static_cast<uint16_t>(s)).positiontext, oppositionsets[s], s, positions,
                      &oppositionmask[s], sink) == -2) {
        showmsg(-1, "Unknown operator position for op %u.", s);
        return false;
      }
    }
  }
  nbrpositions = static_cast<int32_t>(positions.count());

  // The attribute values, group by group, of every row: each row of a
  // link bears on where its operation goes.
  nbrattributes = 0;
  bool overflow = false;
  for (const orgoptype& row : orgfile->ops) {
    std::vector<std::string_view> pieces = attributepieces(row.positiontext);
    for (size_t g = 0; g < pieces.size(); ++g) {
      if (g >= maxattributegroups) {
        overflow = true;
        break;
      }
      if (namesnothing(pieces[g]) || attributeindex(pieces[g], static_cast<uint8_t>(g)) >= 0)
        continue;
      // The attribute bits share one 32-bit mask with the kind bits, so the number of distinct
      // values is limited. Exceeding it refuses the run, since a value without a bit could not be
      // checked.
      if (nbrattributes == static_cast<int32_t>(maxattributes)) {
        showmsg(-1, "Too many different positions.");
        return false;
      }
      // The bit stays 0 for now; it is given out after sorting.
      attributes[nbrattributes++] = {std::string(pieces[g]), 0, static_cast<uint8_t>(g)};
    }
  }

  // Bits in group, then text order.
  std::sort(attributes, attributes + nbrattributes, [](const attributeentry& a, const attributeentry& b) {
    // Sorting makes the bits depend on the set of values and not on the order of the rows in the
    // line.
    return a.group != b.group ? a.group < b.group : a.text < b.text;
  });
  std::fill(std::begin(attributegroups), std::end(attributegroups), 0u);
  uint32_t groupsused = 0;
  for (int32_t i = 0; i < nbrattributes; ++i) {
    // Values start at bit 3: the first gets 0x8, the second 0x10, the third 0x20. Group masks are
    // the union of their values' bits.
    attributes[i].bit = 1u << (3 + i);
    attributegroups[attributes[i].group] |= attributes[i].bit;
    groupsused = std::max<uint32_t>(groupsused, attributes[i].group + 1u);
  }
  txtwrite(0, "Number of att groups specified: %u.\n", groupsused);
  groupmask[0] = kindbits;
  // A group nobody names gets a full mask, so the test that a common mask meets the group succeeds
  // with any bit set. Real groups demand one of their own bits.
  for (uint32_t g = 0; g < maxattributegroups; ++g)
    groupmask[g + 1] = attributegroups[g] != 0 ? attributegroups[g] : 0xFFFFFFFFu;

  // What every station allows.
  for (int32_t ws = 0; ws < stations; ++ws) {
    std::string_view text = orgfile->workstations->positiontexts[ws];
    // A station without a text keeps the mask from `setupstations`, with every attribute bit open.
    if (text.empty())
      continue;
    text = text.substr(0, text.find('!'));
    uint32_t allowed = 0;
    uint32_t g = 0;
    size_t at = 0;
    while (at < text.size()) {
      // In position mode "+" separates alternatives within a group: "a+b;c" allows a and b in
      // group 0 and c in group 1. Without position mode "+" is an ordinary character of the value.
      size_t end = text.find_first_of(positionmode != 0 ? ";+" : ";", at);
      std::string_view entry = text.substr(at, end == std::string_view::npos ? end : end - at);
      if (g >= maxattributegroups) {
        if (!overflow)
          showmsg(-1, "Too many user attribute groups (max is %u). Ignored beyond.", maxattributegroups);
        break;
      }
      // Groups past the last one an operation names have no bits, so the rest of the text cannot
      // change the mask.
      if (g >= groupsused)
        break;
      int32_t found = namesnothing(entry) ? -1 : attributeindex(entry, static_cast<uint8_t>(g));
      if (found >= 0) {
        allowed |= attributes[found].bit;
      } else {
        if (!namesnothing(entry))
          txtwrite(0, "Unknown user attribute %s.\n", std::string(entry).c_str());
        // An empty entry, "*" or a value no operation names opens the whole group for this
        // station.
        allowed |= attributegroups[g];
      }
      if (end == std::string_view::npos)
        break;
      // The group advances on ";" alone; after "+" the next entry adds to the same group.
      if (text[end] == ';')
        ++g;
      at = end + 1;
    }
    // The attribute part is replaced as a whole, while the station's kind bits from
    // `setupstations` are carried over.
    wsattribmask[ws] = allowed | (wsattribmask[ws] & kindbits);
  }
  // Positions and attributes are ready.
  return true;
}

// ------------------------------------------------------------- the set-up

void tavuinstance::setupstations()
{
  const WSProperties& table = *orgfile->workstations;
  nbrws = static_cast<uint16_t>(table.count);
  for (int32_t ws = 0; ws < MAXNBWS; ++ws) {
    // Stations beyond the table get one operator and an empty mask, so no attribute or kind test
    // succeeds there. Listed ones start with their kind bits and all attribute bits open, which
    // `operatorpositions` may narrow.
    const bool listed = ws < table.count;
    wsoperators[ws] = listed ? operatorsof(table.operators[ws]) : 1;
    wsattribmask[ws] = listed ? (static_cast<uint32_t>(table.kindnumbers[ws]) & kindbits) | ~kindbits : 0;
  }
}

bool tavuinstance::setupweight()
{
  // The user's weight is already a fraction, whereas the line stores a percentage: 35 in the line
  // gives 0.35.
  double weight = peakweightbyuser.load() != 0 ? userpeaktimeweight.load() : orgfile->AverageOptimization * 0.01;
  // The finite test is needed on its own, since a NaN passes both range comparisons.
  if (!std::isfinite(weight) || weight < 0.0 || weight > 1.0) {
    showmsg(-1, "The peak-time weight %g is outside 0 to 1: the line cannot be balanced.", weight);
    return false;
  }
  peaktimeweight = weight;
  // A user's weight is written back to the line as a percentage, 0.35 becoming 35, so that line
  // and run agree.
  if (peakweightbyuser.load() != 0)
    orgfile->AverageOptimization = static_cast<float>(weight * 100.0);
  txtwrite(stylefigures, "Spread Weight                : %f\n", peaktimeweight);
  return true;
}

void tavuinstance::reportlocalopt(population* pop)
{
  // This affects the log only. A missing population, or a best copy of another type, gives a null
  // pointer and is reported as "no replacements".
  auto* best = pop != nullptr ? dynamic_cast<mplbindi*>(pop->bestcopy) : nullptr;
  txtwrite(stylenote, "Localopt enabled,");
  txtwrite(stylenote, best != nullptr && best->mayreplace(0) ? " full.\n" : " no replacements.\n");
}

void tavuinstance::lowerstations()
{
  if (nbrws <= mplbdata.nops)
    return;
  txtwrite(stylered, "Number of workstations %u exceeds the number of operations %u.\n", nbrws, mplbdata.nops);
  nbrws = static_cast<uint16_t>(mplbdata.nops);
  // The line's own table is shortened along with `nbrws`, so later readers of either see the same
  // count: 12 stations for 9 operations become 9. The station times are set up after this and use
  // the lowered number.
  orgfile->workstations->count = nbrws;
  txtwrite(stylehead, "Number of workstations set to %u.\n", nbrws);
}

void tavuinstance::markbasework()
{
  std::fill(std::begin(optionalwork), std::end(optionalwork), int8_t{0});
  for (uint32_t s = 0; s < mplbdata.nops; ++s) {
    const std::string& code = rowof(static_cast<uint16_t>(s)).code;
    // 1 marks base work, -1 optional work and 0 neither. The base test comes first, so a code
    // containing both words counts as base work.
    if (code.find("BASEWORK") != std::string::npos)
      optionalwork[s] = 1;
    else if (code.find("OPTIONWORK") != std::string::npos)
      optionalwork[s] = -1;
  }
}

void tavuinstance::setupdurations()
{
  totalduration = 0.0;
  double base = 0.0;
  for (uint32_t s = 0; s < mplbdata.nops; ++s) {
    opsortweight[s] = durationof(static_cast<uint16_t>(s));
    totalduration += opsortweight[s];
    if (optionalwork[s] == 1)
      base += opsortweight[s];
    // The count is corrected in the table itself, which later steps compare with the stations'
    // operators. The per-operator duration follows from it: 90 shared by 3 operators is 30.
    opoperators[s] = operatorsof(opoperators[s]);
    opoperduration[s] = opsortweight[s] / opoperators[s];
  }
  // `validate` has refused lines whose total duration is not above 0, so the division is defined.
  // The base marks must have been set by `markbasework` before.
  baseworkshare = base / totalduration;
}

bool tavuinstance::setupvariantdurations()
{
  lineopvariantdurations.clear();
  opvariantdurations.clear();
  // With implicit variants both tables stay empty, which later loops over them take as nothing to
  // do.
  if (orgfile->implicitvariants != 0)
    return true;
  const int32_t nv = std::max(orgfile->nvariants, 0);
  const size_t rows = static_cast<size_t>(orgfile->nops);
  const uint32_t n = mplbdata.nops;
  std::vector<double> covered;
  try {
    lineopvariantdurations.assign(static_cast<size_t>(nv), std::vector<double>(rows, 0.0));
    opvariantdurations.assign(static_cast<size_t>(nv), std::vector<double>(n, 0.0));
    covered.assign(rows, 0.0);
  } catch (const std::bad_alloc&) {
    lineopvariantdurations.clear();
    opvariantdurations.clear();
    showmsg(-1, "Can't allocate the variant durations.");
    return false;
  }
  // A variant without an entry in the percentage table has a share of 0.
  const auto percentof = [](int32_t v) {
    return static_cast<size_t>(v) < orgfile->varpercents.size() ? orgfile->varpercents[static_cast<size_t>(v)] : 0.0;
  };
  // The three times of the row are summed, multiplied by 100 and divided among its operators: 0.2
  // + 0.3 + 0 with two operators gives 25.
  const auto bomwork = [](const orgoptype& row) {
    return (static_cast<double>(row.bomtimes[0]) + row.bomtimes[1] + row.bomtimes[2]) * 100.0 / operatorsof(row.operators);
  };

  // Each row's work per variant, weighted by the variant's share.
  const int32_t custom = orgfile->custommodels == 1 ? 1 : 0;
  // With custom models, variant 0 is their collective column. It is skipped here and derived below
  // from what the other variants leave over.
  for (int32_t v = custom; v < nv; ++v)
    for (size_t r = 0; r < rows; ++r)
      if (orgfile->invariant(static_cast<int32_t>(r), v)) {
        // The work is stored unweighted; the variant's percentage goes into `covered`, the share
        // of production accounted for so far.
        lineopvariantdurations[static_cast<size_t>(v)][r] = bomwork(orgfile->ops[r]);
        covered[r] += percentof(v);
      }

  // What the models leave of an operation is the custom models' share.
  if (orgfile->nmodels > 0 || custom != 0) {
    const double customshare = custom != 0 ? percentof(0) : 0.0;
    for (size_t r = 0; r < rows; ++r) {
      const orgoptype& row = orgfile->ops[r];
      const bool node = row.bomnode >= 0 && static_cast<size_t>(row.bomnode) < orgfile->bomnodes.size();
      // The share of production that needs the row: its BOM node's percentage, or 100 when it has
      // no valid node.
      const double reference = node ? orgfile->bomnodes[static_cast<size_t>(row.bomnode)].percentage : 100.0;
      const double remainder = reference - covered[r];
      if (custom == 0) {
        // Without custom models nothing can take up a difference, so the variants must account for
        // the reference to within 0.01 points either way.
        if (remainder < -0.01 || remainder > 0.01) {
          showmsg(-1, "Inconsistent proportions of models and options.");
          return false;
        }
        continue;
      }
      if (remainder < -0.01) {
        showmsg(-1,
                "Inconsistent proportions of models and options.\nModels contain too much of operation\n%s (code "
                "%s),\nmaking up %.2f%% > %.2f%% of total production.",
                row.name.c_str(), row.code.c_str(), covered[r], reference);
        return false;
      }
      // The custom models can absorb at most their own share. With a share of 40, a row lacking 45
      // points cannot be explained and the line is refused.
      if (remainder > customshare + 0.01) {
        showmsg(-1,
                "Inconsistent proportions of models and options.\nModels contain too little of operation\n\"%s\" "
                "(code \"%s\"),\nleaving out %.2f%% > %.2f%% of total production.",
                row.name.c_str(), row.code.c_str(), remainder, customshare);
        return false;
      }
      // Not every custom model needs the row, so the column holds a mean. Reference 100, covered
      // 70 and a custom share of 40 leave 30, and the row counts with 30 / 40 of its work. A zero
      // share leaves the column at 0.
      if (customshare > 0.0)
        lineopvariantdurations[0][r] = bomwork(row) * remainder / customshare;
    }
  }

  // Per solver operation: the sum over its rows.
  std::vector<uint16_t> members(rows);
  for (uint32_t s = 0; s < n; ++s) {
    const uint16_t op = static_cast<uint16_t>(s);
    // `members` has room for every row of the line, so the rows behind one solver operation fit.
    // An unlinked operation simply sums its own.
    const uint32_t count = expandops(members, std::span<const uint16_t>(&op, 1));
    for (int32_t v = 0; v < nv; ++v) {
      double sum = 0.0;
      for (uint32_t m = 0; m < count; ++m)
        sum += lineopvariantdurations[static_cast<size_t>(v)][members[m]];
      opvariantdurations[static_cast<size_t>(v)][s] = sum;
    }
  }
  return true;
}

void tavuinstance::setupstationtimes()
{
  // Operators are scheduled when some station has more than one.
  pertengaged = 0;
  // Goes by the lowered station count, so a station dropped by `lowerstations` cannot switch PERT
  // mode on by itself.
  for (uint16_t ws = 0; ws < nbrws; ++ws)
    if (wsoperators[ws] > 1)
      pertengaged = 1;
  if (pertengaged != 0)
    txtwrite(stylered, "Multiple operators per station, PERT calculus engaged.\n");
  // The line's cycle and peak times over its stations.
  totalcycle_ = 0.0;
  totalpeak_ = 0.0;
  for (int32_t ws = 0; ws < MAXNBWS; ++ws) {
    const bool used = ws < nbrws;
    // The line's times are scaled by 100, so 5 becomes 500. Ideal and cycle time start equal;
    // `reporttotals` may rescale the ideal time afterwards. Entries past the last station are 0
    // and add nothing to the totals.
    wsidealtime[ws] = wscycletime[ws] = used ? orgfile->workstations->cycletimes[ws] * 100.0 : 0.0;
    wspeaklimit[ws] = used ? orgfile->workstations->peaktimes[ws] * 100.0 : 0.0;
    totalcycle_ += wscycletime[ws];
    totalpeak_ += wspeaklimit[ws];
  }
}

bool tavuinstance::setuplineops()
{
  const size_t rows = static_cast<size_t>(orgfile->nops);
  try {
    // These tables go by line row, unlike the `op...` tables, which go by solver operation.
    lineopduration.assign(rows, 0.0);
    lineopoperators.assign(rows, 1);
    lineoppositions.assign(rows, oppositionrecord());
  } catch (const std::bad_alloc&) {
    showmsg(-1, "Can't allocate the operation tables.");
    return false;
  }
  rowpositionmasks_.assign(rows, 0);
  for (size_t r = 0; r < rows; ++r) {
    const orgoptype& row = orgfile->ops[r];
    lineopoperators[r] = operatorsof(row.operators);
    // The time of one operator: an average of 6000 with 2 operators gives 30.
    lineopduration[r] = row.averageduration * 0.01 / lineopoperators[r];
    // The named positions are kept per row because `setuplinkpositions` merges them later. A
    // result of -2 ends the set-up.
    if (oppositions(row.positiontext, lineoppositions[r], static_cast<uint32_t>(r), positions,
                    &rowpositionmasks_[r], enginepertsink()) == -2)
      return false;
  }
  return true;
}

void tavuinstance::setupdrift()
{
  const uint32_t n = mplbdata.nops;
  // Cleared over the full arrays, so an early return for a line without drift leaves no link from
  // a former set-up.
  std::fill(std::begin(opdriftprev), std::end(opdriftprev), tavunone);
  std::fill(std::begin(opdriftnext), std::end(opdriftnext), tavunone);
  std::fill(std::begin(opdrifthead), std::end(opdrifthead), tavunone);
  std::fill(std::begin(driftrole), std::end(driftrole), uint8_t{0});
  driftheads.clear();

  // The drift links of every operation's first row, as solver operations.
  const auto solverof = [](uint16_t row) {
    // Row numbers become solver numbers. `found` stays `tavunone` for a row that has no drift link
    // or one pointing outside the line.
    uint16_t found = tavunone;
    if (row != nodrift && row < orgfile->nops)
      resolveoplist(std::span<uint16_t>(&found, 1), std::span<const uint16_t>(&row, 1));
    return found;
  };
  for (uint32_t s = 0; s < n; ++s) {
    const orgoptype& row = rowof(static_cast<uint16_t>(s));
    opdriftnext[s] = solverof(row.driftnext);
    opdriftprev[s] = solverof(row.driftprevious);
    // Two rows of one link resolve to the same solver operation, so a drift between them turns up
    // here as a link to itself.
    if (opdriftnext[s] == s || opdriftprev[s] == s) {
      txtwrite(stylered, "Drift link of op %u to itself dropped.\n", s);
      opdriftnext[s] = opdriftprev[s] = tavunone;
    }
  }

  // Chains from their heads; a chain ends where the links disagree, and a
  // member met twice closes a loop: the walk stops there.
  std::vector<uint8_t> visited(n, 0);
  std::vector<uint16_t> chain;
  for (uint32_t s = 0; s < n; ++s) {
    // A head has a successor and no predecessor. A closed loop has no head, so it is not walked
    // here and falls to the sweep after this loop.
    if (opdriftprev[s] != tavunone || opdriftnext[s] == tavunone)
      continue;
    chain.assign(1, static_cast<uint16_t>(s));
    visited[s] = 1;
    for (uint16_t at = static_cast<uint16_t>(s);;) {
      uint16_t next = opdriftnext[at];
      // Both directions must agree: if A names B as next but B names another as previous, the
      // chain ends at A. Clearing the link here also guarantees that later walks along
      // `opdriftnext` terminate.
      if (next == tavunone || visited[next] != 0 || opdriftprev[next] != at) {
        opdriftnext[at] = tavunone;
        break;
      }
      visited[next] = 1;
      chain.push_back(next);
      at = next;
    }
    if (chain.size() < 2)
      continue;
    driftheads.push_back(static_cast<uint16_t>(s));
    for (size_t i = 0; i < chain.size(); ++i) {
      opdrifthead[chain[i]] = static_cast<uint16_t>(s);
      // Role 3 is the head, 1 the last member and 2 those between; 0 remains for operations
      // outside chains. A chain of four gets 3, 2, 2, 1.
      driftrole[chain[i]] = i == 0 ? 3 : i + 1 == chain.size() ? 1 : 2;
    }
  }
  // Links that no accepted chain took up, such as loops or one-sided predecessors, are removed, so
  // an operation with a drift link afterwards is known to have a head.
  for (uint32_t s = 0; s < n; ++s)
    if (opdrifthead[s] == tavunone && (opdriftnext[s] != tavunone || opdriftprev[s] != tavunone)) {
      txtwrite(stylered, "Drift links of op %u form no chain; dropped.\n", s);
      opdriftnext[s] = opdriftprev[s] = tavunone;
    }

  if (driftheads.empty())
    return;
  txtwrite(stylehead, "%u drifting operations:\n", static_cast<unsigned>(driftheads.size()));
  std::vector<uint16_t> members(static_cast<size_t>(orgfile->nops));
  for (uint16_t head : driftheads) {
    for (uint16_t at = head; at != tavunone; at = opdriftnext[at]) {
      const uint32_t count = expandops(members, std::span<const uint16_t>(&at, 1));
      if (at != head)
        txtwrite(stylenote, " -> ");
      if (count > 1)
        txtwrite(stylenote, "[");
      for (uint32_t m = 0; m < count; ++m)
        txtwrite(stylenote, m == 0 ? "'%s'(%u)" : "+'%s'(%u)", orgfile->ops[members[m]].name.c_str(),
                 static_cast<unsigned>(members[m]));
      if (count > 1)
        txtwrite(stylenote, "]");
    }
    txtwrite(0, "\n");
  }
}

void tavuinstance::setuplinkpositions()
{
  std::vector<uint16_t> members(static_cast<size_t>(orgfile->nops));
  for (uint32_t s = 0; s < mplbdata.nops; ++s) {
    if (mplbdata.operations[s].link == nolink)
      continue;
    const uint16_t op = static_cast<uint16_t>(s);
    const uint32_t count = expandops(members, std::span<const uint16_t>(&op, 1));
    // A row without a restriction adds none to its link's.
    uint32_t mask = 0;
    uint32_t named = 0;
    for (uint32_t m = 0; m < count; ++m) {
      // Restrictions are united: rows with 0x1 and 0x4 give the operation 0x5. An open row is left
      // out, since or-ing `anyposition` in would swallow the named ones. `setuplineops` must have
      // filled the row records.
      const uint32_t rowmask = lineoppositions[members[m]].masks[0];
      if (rowmask != anyposition)
        mask |= rowmask;
      named |= rowpositionmasks_[members[m]];
    }
    oppositionsets[s] = oppositionrecord();
    oppositionsets[s].masks[0] = mask != 0 ? mask : anyposition;
    oppositionmask[s] = named;
  }
}

void tavuinstance::reporttotals()
{
  txtwrite(stylehead, "Total times:\n");
  txtwrite(stylenote, "  Op durations: %.0f\n", totalduration);
  txtwrite(stylenote, "  Cycle times : %.0f\n", totalcycle_);
  txtwrite(stylenote, "  Max peaks   : %.0f\n", totalpeak_);
  // The ideal times are scaled so that their sum equals the work: durations of 900 against cycles
  // of 1000 multiply each by 0.9. Differences up to 0.1 % are left alone, and the cycle times
  // themselves stay as given.
  if (totalduration > 0.0 && std::fabs(totalcycle_ - totalduration) > 0.001 * totalduration && totalcycle_ > 0.0)
    for (uint16_t ws = 0; ws < nbrws; ++ws)
      wsidealtime[ws] *= totalduration / totalcycle_;
}

bool tavuinstance::setupzoning()
{
  freezoning();
  std::vector<uint8_t> rowzone;
  for (uint32_t s = 0; s < mplbdata.nops; ++s) {
    std::vector<uint8_t>& zone = zonewsok4op[s];
    try {
      zone.assign(nbrws, 0);
      rowzone.assign(nbrws, 0);
    } catch (const std::bad_alloc&) {
      txtwrite(stylered, "Can't allocate zonewsok4op.\n");
      return true;
    }
    // A linked operation goes where the zonings of all its rows allow.
    const uint32_t link = mplbdata.operations[s].link;
    if (link == nolink || link >= MAXNBLINKS || linkrows[link].empty()) {
      zoneofop(rowof(static_cast<uint16_t>(s)).zoningrestriction, s, zone);
      continue;
    }
    // The intersection starts from everything allowed. Rows zoned (1:3) and (3:5) leave station 3
    // alone.
    std::fill(zone.begin(), zone.end(), uint8_t{1});
    for (uint16_t r : linkrows[link]) {
      zoneofop(orgfile->ops[r].zoningrestriction, s, rowzone);
      for (size_t ws = 0; ws < zone.size(); ++ws)
        zone[ws] &= rowzone[ws];
    }
    // Only a link can end up empty, since `zoneofop` resets a single row's useless zoning to all
    // stations. A link without a common station could not be placed, so the run is refused.
    if (std::find(zone.begin(), zone.end(), uint8_t{1}) == zone.end()) {
      const std::string& name = orgfile->links != nullptr ? orgfile->links->names[link] : std::string();
      showmsg(-1, "The zonings of the operations of link %u ('%s') share no workstation.", link, name.c_str());
      return false;
    }
  }
  return true;
}

void tavuinstance::positionzoning()
{
  txtwrite(0, "Translating operator positions to zonings.\n");
  for (uint32_t s = 0; s < mplbdata.nops; ++s) {
    const uint32_t mask = oppositionsets[s].masks[0];
    std::vector<uint8_t>& zone = zonewsok4op[s];
    if (mask == anyposition || mask == 0 || zone.empty())
      continue;
    // The station must offer every position the operation asks for, not just one: a mask of 0x5
    // closes a station that has 0x1. Stations are only closed here, so the zoning proper must
    // already be in place.
    for (uint16_t ws = 0; ws < nbrws && ws < zone.size(); ++ws)
      if ((mask & wspositionmask[ws]) != mask)
        zone[ws] = 0;
  }
}

void tavuinstance::setupfixed()
{
  std::fill(std::begin(opfixedws), std::end(opfixedws), tavunone);
  std::fill(std::begin(wsholdsfixed), std::end(wsholdsfixed), uint8_t{0});
  for (uint32_t s = 0; s < mplbdata.nops; ++s) {
    const operation& op = mplbdata.operations[s];
    // Fixed means that the line gives a station and the operation is marked as not movable; either
    // alone leaves it free.
    if (op.filestation == nofilestation || op.movable != 0)
      continue;
    // The number may lie past the end because `lowerstations` reduced the count. Such an operation
    // is logged and treated as free.
    if (op.filestation >= nbrws) {
      txtwrite(stylered, "Op %u is fixed to workstation %u, beyond the %u workstations; it stays free.\n", s,
               op.filestation, nbrws);
      continue;
    }
    opfixedws[s] = static_cast<uint16_t>(op.filestation);
    wsholdsfixed[op.filestation] = 1;
  }
}

void tavuinstance::checkfeasibility()
{
  txtwrite(0, "Checking pristine position attribute feasibility...");
  for (uint32_t s = 0; s < mplbdata.nops; ++s) {
    bool fits = false;
    // A station fits when it has enough operators (PERT mode), its zoning allows the operation and
    // their masks meet. A misfit is logged and the set-up goes on.
    for (uint16_t ws = 0; ws < nbrws && !fits; ++ws)
      fits = (pertengaged == 0 || opoperators[s] <= wsoperators[ws]) && zoningallows(static_cast<uint16_t>(s), ws) &&
             attributesmeet(wsattribmask[ws] & opattribmask[s]);
    if (!fits)
      txtwrite(stylered, "Operation %u doesn't fit on any ws.\n", s);
  }
  txtwrite(0, "done.\n");
}

bool tavuinstance::setupdistances()
{
  const uint32_t n = mplbdata.nops;
  const bool implicit = orgfile->implicitvariants != 0;
  // Drops the four structures together, so a failed set-up leaves no partly filled table, and
  // returns false for the caller to pass on.
  const auto outofmemory = [] {
    forwarddistance.clear();
    backwarddistance.clear();
    sharedvariant.clear();
    fixoperations.clear();
    showmsg(-1, "Can't allocate the precedence distances.");
    return false;
  };
  if (!forwarddistance.make(n) || !backwarddistance.make(n) || (!implicit && !sharedvariant.make(n)))
    return outofmemory();
  if (implicit)
    sharedvariant.clear();

  // Variant sets as words, "Custom models" left out.
  if (!implicit) {
    // Rounded up to whole 64-bit words, at least one: 70 variants take (70 + 63) / 64 = 2.
    const uint32_t words = static_cast<uint32_t>(std::max(mplbdata.variants->nvariants, 1) + 63) / 64;
    std::vector<uint64_t> sets(static_cast<size_t>(n) * words, 0);
    for (uint32_t s = 0; s < n; ++s)
      for (int32_t v = orgfile->custommodels == 1 ? 1 : 0; v < mplbdata.variants->nvariants; ++v)
        if (mplbdata.operations[s].invariant(v))
          sets[static_cast<size_t>(s) * words + static_cast<uint32_t>(v) / 64] |= uint64_t{1} << (v % 64);
    // The relation is symmetric, so half the pairs are tested and both cells written. The diagonal
    // is included: an operation shares a variant with itself when it occurs in one.
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t j = i; j < n; ++j)
        for (uint32_t w = 0; w < words; ++w)
          if ((sets[static_cast<size_t>(i) * words + w] & sets[static_cast<size_t>(j) * words + w]) != 0) {
            sharedvariant.row(i)[j] = sharedvariant.row(j)[i] = 1;
            break;
          }
  }

  // Transitive precedence.
  std::vector<uint16_t> reached(n);
  std::vector<uint8_t> marks;
  const std::span<const precedence> preds(predlist, n);
  const std::span<const precedence> succs(succlist, n);
  for (uint32_t i = 0; i < n; ++i) {
    // Everything before i gets a mark in column i, so a non-zero cell (a, b) of the forward table
    // means a precedes b. The backward table is filled the same way from the successors.
    const uint32_t before = reachclosure(preds, n, static_cast<uint16_t>(i), reached, marks);
    for (uint32_t k = 0; k < before; ++k)
      forwarddistance.row(reached[k])[i] = 1;
    const uint32_t after = reachclosure(succs, n, static_cast<uint16_t>(i), reached, marks);
    for (uint32_t k = 0; k < after; ++k)
      backwarddistance.row(reached[k])[i] = 1;
  }

  // Station distances.
  stationdistance forward(succs, opdriftnext, n);
  stationdistance backward(preds, opdriftprev, n);
  // The distances are worked out along an order of the operations, which a cycle does not have.
  // This must be settled before the rows are computed.
  if (!forward.ordered() || !backward.ordered()) {
    showmsg(-1, "The precedences form a cycle: no station distances.");
    return false;
  }
  for (uint32_t i = 0; i < n; ++i)
    forward(static_cast<uint16_t>(i), forwarddistance.row(i));
  for (uint32_t i = 0; i < n; ++i)
    backward(static_cast<uint16_t>(i), backwarddistance.row(i));
  // The searches walk the distances of one operation at a time; the
  // bounds only those that no direct successor implies.
  if (!forwarddistance.indexrows() || !backwarddistance.indexrows())
    return outofmemory();
  const auto effective = [](uint32_t a, uint32_t b) {
    // A pair with a fixed operation counts with at least 2: a distance of 1 is raised to 2, while
    // 3 stays 3.
    const int32_t d = forwarddistance.at(a, b);
    return (opfixed[a] != 0 || opfixed[b] != 0) && d < 2 ? 2 : d;
  };
  std::vector<uint8_t> direct(n, 0);
  // n is no operation's number, so it says that no row's successors are marked yet.
  uint32_t marked = n;
  // The raised distance of each kept pair, 0 for a pair left out.
  const auto binding = [&](uint32_t a, uint16_t b) -> uint8_t {
    const precedence& list = succs[a];
    // `direct` is kept while calls stay on the same row a. On a change just the former row's marks
    // are erased, which avoids clearing the whole array per row.
    if (marked != a) {
      if (marked < n)
        for (uint16_t e = 0; e < succs[marked].count; ++e)
          if (succs[marked].numbers[e] < n)
            direct[succs[marked].numbers[e]] = 0;
      for (uint16_t e = 0; e < list.count; ++e)
        if (list.numbers[e] < n)
          direct[list.numbers[e]] = 1;
      marked = a;
    }
    const int32_t d = effective(a, b);
    // Pairs with a direct successor are kept without further test, since the others are judged by
    // what these imply.
    if (direct[b] != 0)
      return static_cast<uint8_t>(d);
    for (uint16_t e = 0; e < list.count; ++e) {
      // The pair is left out when a successor c already enforces it. With a to c at 2 and c to b
      // at 3, the implied distance is 2 + 3 - 1 = 4, so a distance of 4 or less adds nothing.
      const uint16_t c = list.numbers[e];
      if (c < n && forwarddistance.at(c, b) != 0 && effective(a, c) + effective(c, b) - 1 >= d)
        return 0;
    }
    return static_cast<uint8_t>(d);
  };
  if (!forwarddistance.indexkept(binding))
    return outofmemory();
  try {
    fixoperations.clear();
    for (uint32_t i = 0; i < n; ++i)
      if (opfixed[i] != 0)
        fixoperations.push_back(static_cast<uint16_t>(i));
  } catch (const std::bad_alloc&) {
    return outofmemory();
  }
  return true;
}

bool tavuinstance::setupopenfloors()
{
  const uint32_t n = mplbdata.nops;
  const uint16_t W = nbrws;
  const auto open = [](uint16_t op, uint16_t ws) {
    return (pertengaged == 0 || wsoperators[ws] >= opoperators[op]) && zoningallows(op, ws);
  };
  try {
    opopenfloor.assign(n, {});
    for (uint32_t s = 0; s < n; ++s) {
      const uint16_t op = static_cast<uint16_t>(s);
      // An operation open at every station keeps an empty floor vector; a reader must take empty
      // as "no station closed".
      bool closed = false;
      for (uint16_t ws = 0; ws < W && !closed; ++ws)
        closed = !open(op, ws);
      if (!closed)
        continue;
      std::vector<int16_t>& floor = opopenfloor[s];
      floor.resize(W);
      // `floor[ws]` is the highest open station not above ws, or -1 when there is none. Open at 1
      // and 3 of five stations gives -1, 1, 1, 3, 3.
      int16_t last = -1;
      for (uint16_t ws = 0; ws < W; ++ws) {
        if (open(op, ws))
          last = static_cast<int16_t>(ws);
        floor[ws] = last;
      }
    }
    // The classes of descent, numbered as they first occur.
    std::map<std::pair<uint32_t, std::vector<int16_t>>, uint16_t> classes;
    opdescentclass.assign(n, 0);
    for (uint32_t s = 0; s < n; ++s) {
      // Operations with the same attribute mask and the same floor share a class number. The map's
      // size is the next free number, and an existing entry keeps its own. The attribute masks
      // must be final by now.
      opdescentclass[s] =
          classes.try_emplace({opattribmask[s], opopenfloor[s]}, static_cast<uint16_t>(classes.size())).first->second;
    }
  } catch (const std::bad_alloc&) {
    opopenfloor.clear();
    opdescentclass.clear();
    showmsg(-1, "Can't allocate the open stations of the operations.");
    return false;
  }
  return true;
}

bool tavuinstance::setupfillable()
{
  const uint32_t n = mplbdata.nops;
  // One bit per operation in whole words for each station: 130 operations take 3 words.
  fillablewords = (n + 63) / 64;
  try {
    fillableops.assign(static_cast<size_t>(nbrws) * fillablewords, 0);
  } catch (const std::bad_alloc&) {
    fillableops.clear();
    fillablewords = 0;
    showmsg(-1, "Can't allocate the stations' fillable operations.");
    return false;
  }
  // Operations of a drift chain are left out, whatever the station allows. The bit of operation 70
  // at station 2 with 3 words per station is bit 6 of word 2 * 3 + 1 = 7.
  for (uint16_t ws = 0; ws < nbrws; ++ws)
    for (uint32_t s = 0; s < n; ++s)
      if (driftrole[s] == 0 && stationallows(static_cast<uint16_t>(s), ws, wsattribmask[ws]))
        fillableops[static_cast<size_t>(ws) * fillablewords + s / 64] |= uint64_t{1} << (s % 64);
  return true;
}

void tavuinstance::setupspread()
{
  double spread = 0.0;
  for (uint32_t s = 0; s < mplbdata.nops; ++s) {
    const operation& op = mplbdata.operations[s];
    // Implicit variants are timed by the row's average duration; otherwise the operation's own
    // time column is used.
    if (orgfile->implicitvariants != 0) {
      spread += rowof(static_cast<uint16_t>(s)).averageduration * 0.01;
      continue;
    }
    // An open kind times in the lowest column it allows.
    const uint8_t column = opcolumn(op.kind, kindundecided);
    // An operation without a time in that column adds nothing to the spread.
    if (column < op.times.size())
      spread += op.times[column];
  }
  txtwrite(stylespread, "Max theorical spread %.2f\n", spread);
  spreadratio = totalduration > 0.0 ? spread / totalduration : 0.0;
}

void tavuinstance::choosework()
{
  workmode = 0;
  basetotalcosted = 0;
  // A single operation that is neither base nor optional work makes the choice pointless: the
  // defaults stand and the planner is not asked.
  for (uint32_t s = 0; s < mplbdata.nops; ++s)
    if (optionalwork[s] == 0)
      return;
  char** menu = newmenu("Base/Optional work handling", "");
  if (menu == nullptr)
    return;
  addmenuitems(menu, {"Compute aggregate cost", "Base work only", "Optional work only",
                      "Ignore base/option distinction"});
  // The result is the entry's position from 0. The last entry, and a result outside the list,
  // leave both settings at 0.
  const int32_t choice = showmenu(menu);
  freemenu(menu);
  switch (choice) {
  case 0:
    txtwrite(styleboldred, "BaseWork and Total Balance costed.\n");
    basetotalcosted = 1;
    break;
  case 1:
    txtwrite(styleboldred, "Handle Base work only.\n");
    workmode = 1;
    break;
  case 2:
    txtwrite(styleboldred, "Handle Optional work only.\n");
    workmode = -1;
    break;
  default: break;
  }
}

bool tavuinstance::countwork()
{
  countedlineopduration.clear();
  countedlinevariantdurations.clear();
  countedopvariantdurations.clear();
  // Empty counted tables go with mode 0, where the full durations apply.
  if (workmode == 0)
    return true;
  try {
    // The choice is applied to copies; the original tables keep the complete durations.
    countedlineopduration = lineopduration;
    countedlinevariantdurations = lineopvariantdurations;
    countedopvariantdurations = opvariantdurations;
  } catch (const std::bad_alloc&) {
    countedlineopduration.clear();
    countedlinevariantdurations.clear();
    countedopvariantdurations.clear();
    showmsg(-1, "Can't allocate the durations of the work chosen.");
    return false;
  }
  // The operations of the other work and the rows they stand for take no
  // time, in every variant.
  std::vector<uint16_t> rows(lineopduration.size() + 1);
  for (uint32_t s = 0; s < mplbdata.nops; ++s) {
    const uint16_t op = static_cast<uint16_t>(s);
    if (workcounted(op))
      continue;
    // An operation not counted is zeroed under both numberings, here by solver number and below by
    // its rows, so that timings by either agree. With implicit variants the variant tables are
    // empty and just the row durations change.
    for (std::vector<double>& table : countedopvariantdurations)
      table[s] = 0.0;
    const uint32_t count = expandops(rows, std::span<const uint16_t>(&op, 1));
    for (uint32_t m = 0; m < count; ++m) {
      if (rows[m] < countedlineopduration.size())
        countedlineopduration[rows[m]] = 0.0;
      for (std::vector<double>& table : countedlinevariantdurations)
        if (rows[m] < table.size())
          table[rows[m]] = 0.0;
    }
  }
  return true;
}

bool tavuinstance::validate()
{
  // The checks only read, so a refused line is left as it was. The null tests come first because
  // the later checks read through these pointers.
  if (orgfile == nullptr || orgfile->workstations == nullptr || datainout == nullptr || mplbdata.nops == 0 ||
      mplbdata.nops != mplbdata.operations.size()) {
    showmsg(-1, "No line is loaded: the run cannot be set up.");
    return false;
  }
  // The tables go by both counts: they must agree.
  if (NBROBJ != mplbdata.nops) {
    showmsg(-1, "Warning: NBROBJ %u, yet realnboper %u.", NBROBJ, mplbdata.nops);
    return false;
  }
  const WSProperties& table = *orgfile->workstations;
  if (table.count < 1 || table.count > MAXNBWS) {
    showmsg(-1, "The line has %d workstations; 1 to %d can be balanced.", table.count, MAXNBWS);
    return false;
  }
  // `lowerstations` will later cut the stations to the number of operations, so times of stations
  // that will be dropped are not held against the line.
  const int32_t used = std::min<int32_t>(table.count, static_cast<int32_t>(mplbdata.nops));
  for (int32_t ws = 0; ws < used; ++ws)
    if (table.cycletimes[ws] <= 0 || table.peaktimes[ws] <= 0) {
      showmsg(-1, "Workstation %d has cycle time %d and maximum peak time %d; both must be above 0.", ws,
              table.cycletimes[ws], table.peaktimes[ws]);
      return false;
    }
  double total = 0.0;
  for (uint32_t s = 0; s < mplbdata.nops; ++s)
    total += durationof(static_cast<uint16_t>(s));
  // Written as a negated comparison so that a NaN total is refused as well. Later steps divide by
  // this total.
  if (!(total > 0.0) || !std::isfinite(total)) {
    showmsg(-1, "The operations of the line take no time: there is nothing to balance.");
    return false;
  }
  return true;
}

void tavuinstance::makelinkrows()
{
  // The lists are emptied first because the rows are appended; a repeated set-up would otherwise
  // list them twice. Rows come out in ascending order.
  for (std::vector<uint16_t>& rows : linkrows)
    rows.clear();
  for (int32_t r = 0; r < orgfile->nops; ++r) {
    const int32_t link = orgfile->ops[static_cast<size_t>(r)].link;
    if (link >= 0 && link < MAXNBLINKS)
      linkrows[link].push_back(static_cast<uint16_t>(r));
  }
}

void tavuinstance::prepareinstance(population* pop, int32_t mode)
{
  // The method returns nothing, so a failure is handed on through `setupfailed`.
  const auto fail = [this] { setupfailed = 1; };
  // Mode 0 sets up the line from its data. Other modes skip to the zoning and reuse the stations,
  // durations and drift chains of the earlier set-up, which must still match the loaded line.
  if (mode == 0) {
    if (!validate())
      return fail();
    makelinkrows();
    // Stations, their operators and the weight of the peak.
    setupstations();
    // The stations' operator counts and kind bits must exist before the positions are worked out.
    if (!operatorpositions() || !setupweight())
      return fail();
    // Local improvement, station lowering, base work and durations.
    reportlocalopt(pop);
    lowerstations();
    markbasework();
    setupdurations();
    // Durations per variant.
    if (!setupvariantdurations())
      return fail();
    // Station times, the line's operations and the drift chains.
    setupstationtimes();
    if (!setuplineops())
      return fail();
    setupdrift();
    // Needs the row records of `setuplineops`; the totals that follow need the durations and
    // station times set above.
    setuplinkpositions();
    reporttotals();
    // A line whose result could not be written back is refused before
    // the run rather than after it.
    if (!outputfitsline())
      return fail();
  } else if (orgfile == nullptr || nbrws == 0 || mplbdata.nops != NBROBJ) {
    showmsg(-1, "No line is set up: the run cannot be repeated.");
    return fail();
  }

  // Zoning and the solver operations' tables (the operation counts are
  // checked before anything is written).
  if (!setupzoning()) {
    // Some zones have already been rebuilt when this fails, so the refresh runs on this way out
    // too.
    refreshzoning();
    return fail();
  }
  // The masks rest on the attribute bits and the link rows, and must be ready before the
  // feasibility test, the descent classes and the fillable sets read them.
  for (uint32_t s = 0; s < mplbdata.nops; ++s)
    opattribmask[s] = opattributes(static_cast<uint16_t>(s));
  if (positionmode != 0)
    positionzoning();
  // Comes after the position step, which may have closed further stations, and before the tests
  // that ask `zoningallows`.
  refreshzoning();
  setupfixed();
  checkfeasibility();
  // Whether some assignment meets the hard rules; the members of a line
  // that none meets are not built.
  linebreach = checkhardrules();

  // The line's seed, the multi-product set-up and the average times.
  mplbinstance::prepareinstance(pop, mode);
  // The base set-up returns no result, so its failure is read from the flag.
  if (setupfailed != 0)
    return;

  // The progress charts and the status steps.
  layoutprogresscharts(mplbdata.variants->nvariants, peaktimeweight);
  statusstep = 100;
  statuseverygen = 1;

  // Distances between stations, the variant spread and the tail stores.
  if (!setupdistances() || !setupopenfloors() || !setupfillable())
    return fail();
  setupspread();
  if (!badtails.reset(nbrws)) {
    showmsg(-1, "Can't allocate the bad attribute tail store.");
    return fail();
  }

  // With every operation optional work, the planner chooses how base and
  // optional work are costed, and the station timing counts the work chosen.
  choosework();
  // Runs after the choice and after the duration tables are complete, since it copies them.
  if (!countwork())
    return fail();
}
