// The variant table of the comma-separated line file.
#include "engine/linefile/csvvariants.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/api/channels.h"
#include "engine/linefile/csvlines.h"
#include "engine/linefile/orgfile.h"

namespace {

// Reads the variant table in one of two forms, chosen by the second field of its count line. The
// explicit form gives each variant its data and then marks, operation by operation, which variants
// it belongs to; the implicit form keeps a graph as text and ties each operation to a node and a
// duration. Both need `nops` and the file version, so the header must have been read into the
// record. Afterwards the cursor stands behind the last operation row.
constexpr const char* badformat = "Invalid format line CSV.\n";
constexpr uint32_t stylereading = 0x1007F00;

bool readexplicit(csvlines& lines, orgfileclass& record, int32_t count)
{
  // Checked before `allocvariants`, as the count sizes the tables and bounds the index `v` below;
  // 1024 itself passes.
  if (count > MAXNBVARIANTS)
    return lines.fail("More variants than %d.\n", MAXNBVARIANTS);
  record.implicitvariants = 0;
  txtwrite(stylereading, "Reading explicit variants (%u models).\n", static_cast<unsigned>(count));
  // Must come before the loops below: they run over the record's own tables and read as many
  // fields as those have entries.
  if (!allocvariants(record, count)) {
    txtwrite(styleboldred, "Can't allocate varnames.\n");
    return false;
  }
  // Files before version 4 have neither the line of names nor the colour lines; the percentages
  // are there in every version.
  const bool named = record.fileversion >= 4;

  // Names, percentages and colours.
  if (named) {
    if (!lines.need("Bad variants.\n"))
      return false;
    // All names share one line, as do all percentages, while each colour has a line of its own.
    for (std::string& name : record.varnames)
      if (!lines.text("Variant name", name))
        return false;
  }
  if (!lines.need("Bad variants.\n"))
    return false;
  for (float& percent : record.varpercents) {
    double read = 0.0;
    if (!lines.real("Percent", "Invalid percentage for variants.\n", FLT_MAX, read))
      return false;
    percent = static_cast<float>(read);
  }
  if (named)
    for (int32_t& color : record.varcolors) {
      int32_t red = 0;
      int32_t green = 0;
      int32_t blue = 0;
      if (!lines.need("Bad variants.\n") || !lines.whole("Red", badformat, 0, 255, red) ||
          !lines.whole("Green", badformat, 0, 255, green) || !lines.whole("Blue", badformat, 0, 255, blue))
        return false;
      // Red takes the lowest byte. Red 255, green 128 and blue 0 give 255 + 128 * 256 = 33023; the
      // range check to 255 keeps one part from spilling into the next.
      color = red | green << 8 | blue << 16;
    }

  // Membership, one line per operation in operation order: a field
  // beginning with '1' puts the operation into that variant.
  for (int32_t k = 0; k < record.nops; ++k) {
    int32_t number = 0;
    // The number is only checked for form; the row belongs to operation `k` by its order.
    if (!lines.need("Variant table not found.\n") || !lines.whole("Operation", badformat, 0, INT32_MAX, number))
      return false;
    for (int32_t v = 0; v < count; ++v) {
      const char* member = nullptr;
      if (!lines.numbertext("Variant", badformat, member))
        return false;
      // Only the first character counts. Other values change nothing, so membership is added and
      // never removed here.
      if (member[0] == '1')
        record.setvariant(k, v);
    }
  }
  return true;
}

bool readimplicit(csvlines& lines, orgfileclass& record, int32_t count)
{
  record.implicitvariants = count;
  txtwrite(stylereading, "Reading implicit variants (%u BOM nodes).\n", static_cast<unsigned>(count));
  try {
    // -1 stands for no node until the row of the operation is read, and a row may give -1 as well.
    record.opbomnodes.assign(static_cast<size_t>(record.nops), -1);
  } catch (const std::bad_alloc&) {
    txtwrite(styleboldred, "Can't allocate orgvarBOMnode.\n");
    return false;
  }
  if (!makeuniquemodel(record)) {
    txtwrite(styleboldred, "Can't allocate varnames.\n");
    return false;
  }

  // The names, percentages and BOM graph lines are kept as written.
  if (!lines.need("Can't read varnames.\n", false))
    return false;
  // Taken before any call of `field`, which would cut the line at its first comma.
  record.varnamesline = lines.line();
  if (!lines.need("Can't read varpercents.\n", false))
    return false;
  record.varpercentsline = lines.line();
  for (int32_t i = 0; i < count; ++i) {
    char missing[48];
    std::snprintf(missing, sizeof missing, "BOM graph line %d not found.\n", i);
    if (!lines.need(missing, false))
      return false;
    // Caught here to name the graph lines in the log; the copies of the two lines above leave such
    // an exception to `readcsvtext`.
    try {
      record.bomgraphlines.emplace_back(lines.line());
    } catch (const std::bad_alloc&) {
      txtwrite(styleboldred, "Can't allocate orgvargraphlines.\n");
      return false;
    }
  }

  // Per operation, numbered in order: its BOM node and its average
  // duration, held in ten-thousandths.
  for (int32_t k = 0; k < record.nops; ++k) {
    int32_t number = 0;
    int32_t node = 0;
    double duration = 0.0;
    if (!lines.need("Variant table not found.\n", false) ||
        !lines.whole("Operation", badformat, 0, INT32_MAX, number))
      return false;
    // Unlike in the explicit form, the number must equal the position of the row, counted from 0,
    // so a missing or swapped row is refused.
    if (number != k)
      return lines.fail("%s", badformat);
    // The bound on the duration leaves room for the factor 10000, so the product still fits a
    // float.
    if (!lines.whole("BOM node", badformat, -1, INT32_MAX, node, true) ||
        !lines.real("AvgDuration", badformat, FLT_MAX / 10000.0 - 1.0, duration))
      return false;
    record.opbomnodes[static_cast<size_t>(k)] = node;
    // Adding 0.5 before `floor` rounds to the nearest whole: 1.23456 becomes 12345.6, then 12346.
    record.ops[static_cast<size_t>(k)].averageduration = static_cast<float>(std::floor(duration * 10000.0 + 0.5));
  }
  return true;
}

} // namespace

bool readcsvvariants(csvlines& lines, orgfileclass& record)
{
  int32_t count = 0;
  int32_t type = 0;
  // An absent or empty type gives 0. Only 1 selects the implicit form; every other value, negative
  // ones included, is read as explicit.
  if (!lines.need("Variant table not found.\n") ||
      !lines.whole("Number of variants", "Invalid nbr of variants.\n", 0, INT32_MAX, count) ||
      !lines.optionalwhole("Type of variants", "Invalid nbr of variants.\n", INT32_MIN, INT32_MAX, 0, type, true))
    return false;
  return type == 1 ? readimplicit(lines, record, count) : readexplicit(lines, record, count);
}
