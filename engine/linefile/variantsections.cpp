// Section routines for variants, BOM nodes and models of the sectioned line
// file.
#include "engine/linefile/variantsections.h"

#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>

#include "engine/api/channels.h"
#include "engine/linefile/orgfile.h"
#include "engine/linefile/sectionrows.h"
#include "engine/text/quotetext.h"

namespace {

// BOM node numbers are kept in 16-bit lists.
constexpr int32_t maxbomnodes = 0xFFFF;

// Fits only routines whose user data is a lineparse, and the record must exist by then. The two
// model list routines get a modelparse instead.
orgfileclass& recordof(void* user) { return *static_cast<lineparse*>(user)->record; }

// A share of a whole (a percentage or a model frequency): never negative.
bool share(sectionrow& row, size_t column, double& value)
{
  // An empty or missing field counts as 0 and passes.
  if (!row.real(column, value, 0.0))
    return false;
  if (value < 0.0) {
    row.fail("Negative share %g in column %zu.\n", value, column + 1);
    return false;
  }
  return true;
}

// Counts the numbered rows of a variant table.
// @return the count, or a negative section answer.
int32_t countvariantrows(tsvreader& reader, const char* section, int32_t largest)
{
  // This pass stores nothing; it lets callers size their arrays before they rewind and read the
  // rows again. Counts are never negative, so one return value can carry both the count and the
  // failure answers.
  sectionrow row(reader, section);
  int32_t count = 0;
  while (row.next()) {
    // Tested before the row is counted: with a limit of 65535 the 65536th row is refused, so the
    // highest row number is 65534.
    if (count == largest) {
      row.fail("More than %d rows.\n", largest);
      return sectionfailed;
    }
    // A row number that cannot be read ends with the same answer as one out of order.
    if (!row.numbered(count, "Variants out of sequence.\n"))
      return sectionbadsequence;
    ++count;
  }
  return row.aborted() ? sectionaborted : count;
}

// User data shared by the model list routines. Models are kept by index and not by pointer,
// because the vector may move its elements while it grows.
struct modelparse {
  orgfileclass& record;
  std::unordered_map<std::string, size_t> models; ///< model index by name
  std::unordered_map<std::string, int32_t> nodes; ///< first BOM node by name
  size_t model = 0;                               ///< model whose option list is read
  bool opened = false;                            ///< its section was found
};

int8_t readmodellist(tsvreader& reader, void* user)
{
  modelparse& parse = *static_cast<modelparse*>(user);
  orgfileclass& record = parse.record;
  sectionrow row(reader, "MODEL LIST");
  while (row.next()) {
    double frequency = 0.0;
    if (!share(row, 1, frequency))
      return sectionfailed;
    const std::string name = row.text(0);
    // The index offered is the one a new model would get, so it is right only if the model is
    // appended at once. For a known name the entry keeps its old index and no model is added.
    auto [entry, added] = parse.models.try_emplace(name, record.models.size());
    if (added) {
      record.models.emplace_back();
      record.models.back().name = name;
      record.nmodels = static_cast<int32_t>(record.models.size());
    }
    // Repeated names add up: rows of 30 and 20 for one model give a single model with frequency
    // 50.
    record.models[entry->second].frequency += static_cast<float>(frequency);
  }
  return row.aborted() ? sectionaborted : sectionread;
}

int8_t readoptionlist(tsvreader& reader, void* user)
{
  modelparse& parse = *static_cast<modelparse*>(user);
  orgmodeltype& model = parse.record.models[parse.model];
  // Set even when the section turns out to hold no rows, so that an empty option list differs from
  // an absent one.
  parse.opened = true;
  sectionrow row(reader, "MODEL OPTION LIST");
  while (row.next()) {
    const std::string option = row.line();
    const auto node = parse.nodes.find(option);
    // An unknown option is only logged; the rest of the list is still read and the parse does not
    // fail.
    if (node == parse.nodes.end()) {
      txtwrite(stylered, "Unknown option '%s' ignored in model %s\n", quotetext(option).c_str(),
               quotetext(model.name).c_str());
      continue;
    }
    model.optionnames.push_back(option);
    model.optionnodes.push_back(node->second);
    model.noptions = static_cast<int32_t>(model.optionnames.size());
  }
  return row.aborted() ? sectionaborted : sectionread;
}

} // namespace

int8_t readvariantstable(tsvreader& reader, void* user)
{
  orgfileclass& record = recordof(user);
  const char* section = "VARIANTS TABLE";
  // The first pass checks the numbering and gives the number of variants, which the arrays need
  // before any row can be stored.
  const int32_t count = countvariantrows(reader, section, INT32_MAX);
  if (count < 0)
    return static_cast<int8_t>(count);
  if (!allocvariants(record, count))
    return sectionnomemory;

  // The second pass meets the same rows again, so v stays below the count the arrays were made
  // for.
  reader.rewindlines();
  sectionrow row(reader, section);
  for (size_t v = 0; row.next(); ++v) {
    double percentage = 0.0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    if (!share(row, 2, percentage) || !row.byte(3, red, 0) || !row.byte(4, green, 0) || !row.byte(5, blue, 0))
      return sectionfailed;
    record.varnames[v] = row.text(1);
    record.varpercents[v] = static_cast<float>(percentage);
    // Red takes the lowest byte, then green, then blue: 255, 128, 0 gives 255 + 128 * 256 = 33023.
    record.varcolors[v] = red | green << 8 | blue << 16;
  }
  return row.aborted() ? sectionaborted : sectionread;
}

int8_t readoperationvariantstable(tsvreader& reader, void* user)
{
  orgfileclass& record = recordof(user);
  sectionrow row(reader, "OPERATION VARIANTS TABLE");
  for (int32_t k = 0; row.next(); ++k) {
    // The numbering is checked before the operation limit, so a surplus row must still be in
    // sequence. Surplus rows that are end the reading without a failure.
    if (!row.numbered(k, "Variant operations out of sequence.\n"))
      return sectionbadsequence;
    if (k >= record.nops)
      break;
    for (size_t column = 1; column < row.size(); ++column) {
      int32_t member = 0;
      if (!row.whole(column, member, 0, INT32_MIN, INT32_MAX))
        return sectionfailed;
      // Zeros are passed over before the variant limit is tested, so extra columns do no harm
      // while they are empty or 0. Any other number, negative ones too, marks the operation as a
      // member.
      if (member == 0)
        continue;
      // Column 0 holds the row number, so column 1 belongs to variant 0.
      const int32_t v = static_cast<int32_t>(column) - 1;
      if (v >= record.nvariants)
        return row.fail("Operation %d in variant %d, beyond the %d variants.\n", k, v, record.nvariants);
      record.setvariant(k, v);
    }
  }
  return row.aborted() ? sectionaborted : sectionread;
}

int8_t readimplicitvariantstable(tsvreader& reader, void* user)
{
  orgfileclass& record = recordof(user);
  const char* section = "IMPLICIT VARIANTS TABLE";
  // The limit keeps every node number within the 16 bits of the neighbour lists.
  const int32_t count = countvariantrows(reader, section, maxbomnodes);
  if (count < 0)
    return static_cast<int8_t>(count);
  try {
    record.bomnodepercents.assign(static_cast<size_t>(count), 0.0f);
    record.bomnodes.assign(static_cast<size_t>(count), bomnodeinfotype());
    // A precedence cannot be copied, so these vectors are built at their size and moved in, not
    // assigned from a sample. The lists have no room yet; the precedence table reserves it.
    record.bomsuccs = std::vector<precedence>(static_cast<size_t>(count));
    record.bompreds = std::vector<precedence>(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return sectionnomemory;
  }
  // Set once all four vectors have their size, since other routines test node numbers against this
  // count before they index them.
  record.nbomnodes = count;

  reader.rewindlines();
  sectionrow row(reader, section);
  for (int32_t i = 0; row.next(); ++i) {
    bomnodeinfotype& node = record.bomnodes[static_cast<size_t>(i)];
    double percentage = 0.0;
    double second = 0.0;
    // Unlike the first percentage, the second may be negative.
    if (!share(row, 2, percentage) || !row.real(3, second, 0.0))
      return sectionfailed;
    node.number = i;
    node.name = row.text(1);
    node.percentage = static_cast<float>(percentage);
    // Stored a second time by node number, which is where the operation table looks it up.
    record.bomnodepercents[static_cast<size_t>(i)] = node.percentage;
    node.secondpercentage = static_cast<float>(second);
    node.nodetype = row.field(4).empty() ? '\0' : row.field(4)[0];
  }
  return row.aborted() ? sectionaborted : sectionread;
}

int8_t readvariantprecedencetable(tsvreader& reader, void* user)
{
  orgfileclass& record = recordof(user);
  const char* section = "VARIANT PRECEDENCE TABLE";
  const size_t nodes = static_cast<size_t>(record.nbomnodes);
  // Rows are counted before any are stored, because a list does not check its room when a number
  // is added.
  std::vector<uint32_t> successors(nodes, 0);
  std::vector<uint32_t> predecessors(nodes, 0);

  // Count per node how often it stands in each column.
  {
    sectionrow row(reader, section);
    while (row.next()) {
      int32_t before = 0;
      int32_t after = 0;
      if (!row.requiredwhole(0, before, INT32_MIN, INT32_MAX) || !row.requiredwhole(1, after, INT32_MIN, INT32_MAX))
        return sectionfailed;
      // Both numbers are tested before either is used as an index, and the filling pass relies on
      // this test.
      for (int32_t node : {before, after})
        if (node < 0 || node >= record.nbomnodes)
          return row.fail("BOM node %d beyond the %d BOM nodes.\n", node, record.nbomnodes);
      // Repeated rows are counted each time, so these counts are upper bounds for the lists, not
      // their final lengths.
      ++successors[static_cast<size_t>(before)];
      ++predecessors[static_cast<size_t>(after)];
    }
    if (row.aborted())
      return sectionaborted;
  }

  // Reserve the lists. They hold no number twice, so no list needs
  // more room than there are nodes.
  for (size_t node = 0; node < nodes; ++node) {
    // With 3 nodes and 5 rows that start at node 0, the count is 5 but the room is 3, as at most 3
    // different numbers can follow. The cap also makes the cast to 16 bits lossless.
    const auto room = [nodes](uint32_t count) { return static_cast<uint16_t>(std::min<size_t>(count, nodes)); };
    // Reserving also empties the list, and a node without neighbours still gets room for one
    // number.
    if (!record.bomsuccs[node].reserve(room(successors[node])) ||
        !record.bompreds[node].reserve(room(predecessors[node]))) {
      txtwrite(stylered, "Not enough memory for the BOM node lists.\n");
      return sectionfailed;
    }
  }

  // Fill them.
  reader.rewindlines();
  sectionrow row(reader, section);
  while (row.next()) {
    int32_t before = 0;
    int32_t after = 0;
    // The answers are not tested because the first pass has already accepted the same fields.
    row.requiredwhole(0, before, INT32_MIN, INT32_MAX);
    row.requiredwhole(1, after, INT32_MIN, INT32_MAX);
    // Each row is entered in both directions, and a repeated pair changes nothing the second time.
    record.bomsuccs[static_cast<size_t>(before)].addunique(static_cast<uint16_t>(after));
    record.bompreds[static_cast<size_t>(after)].addunique(static_cast<uint16_t>(before));
  }
  return row.aborted() ? sectionaborted : sectionread;
}

int8_t readimplicitvariantoperationtable(tsvreader& reader, void* user)
{
  orgfileclass& record = recordof(user);
  sectionrow row(reader, "IMPLICIT VARIANT OPERATION TABLE");
  for (int32_t k = 0; row.next(); ++k) {
    if (!row.numbered(k, "Variant operations out of sequence.\n"))
      return sectionbadsequence;
    if (k >= record.nops)
      break;
    int32_t node = 0;
    if (!row.requiredwhole(1, node, INT32_MIN, INT32_MAX))
      return sectionfailed;
    orgoptype& op = record.ops[static_cast<size_t>(k)];
    // An operation without a valid node counts in full.
    double percentage = 100.0;
    if (node >= 0 && node < record.nbomnodes) {
      op.bomnode = node;
      percentage = record.bomnodepercents[static_cast<size_t>(node)];
    } else {
      // A bad number is treated like -1, which means no node; it differs only in being logged, and
      // reading goes on.
      op.bomnode = -1;
      if (node != -1)
        txtwrite(stylered, "Bad BOM node for op %u.\n", static_cast<unsigned>(k));
    }
    // Widening the first term makes the whole sum run in double. A node of 50 percent with times
    // 2, 3 and 5 gives 50 * 100 * 10 = 50000.
    const double times = static_cast<double>(op.bomtimes[0]) + op.bomtimes[1] + op.bomtimes[2];
    op.averageduration = static_cast<float>(percentage * 100.0 * times);
  }
  return row.aborted() ? sectionaborted : sectionread;
}

// Turns the models into variants, with their frequencies as percentages. Answers 1 when done, -1
// without models and -3 when the variants cannot be allocated. The operations' BOM nodes and the
// option lists must have been read before.
int8_t modelvariants(orgfileclass& record)
{
  if (record.nmodels == 0)
    return -1;

  double sum = 0.0;
  for (const orgmodeltype& model : record.models)
    sum += model.frequency;
  // Frequencies of 80 and 40 sum to 120 and become about 66.67 and 33.33. Sums below 100 are not
  // scaled up.
  if (sum > 100.0) {
    txtwrite(stylered, "Total model frequency %f, normalized to 100.\n", sum);
    for (orgmodeltype& model : record.models)
      model.frequency = static_cast<float>(model.frequency * 100.0 / sum);
    // Set exactly, so that rounding in the scaled values cannot leave a remainder for custom
    // models.
    sum = 100.0;
  }

  // Frequencies of 60 and 30 leave 10 percent, which becomes an extra variant 0. The tolerance
  // keeps small rounding errors from creating one.
  const int32_t custom = 100.0 - sum > 0.0001 ? 1 : 0;
  if (!allocvariants(record, record.nmodels + custom))
    return -3;
  record.custommodels = custom;
  if (custom != 0) {
    record.varnames[0] = "Custom models";
    record.varpercents[0] = static_cast<float>(100.0 - sum);
    record.varcolors[0] = 0;
  }
  for (int32_t m = 0; m < record.nmodels; ++m) {
    // Model m becomes variant m, or m + 1 when the custom variant takes position 0.
    const size_t v = static_cast<size_t>(m + custom);
    record.varnames[v] = record.models[static_cast<size_t>(m)].name;
    record.varpercents[v] = record.models[static_cast<size_t>(m)].frequency;
    record.varcolors[v] = 0xFFFFFF;
  }

  for (int32_t k = 0; k < record.nops; ++k) {
    // The custom variant holds every operation, whatever its node.
    if (custom != 0)
      record.setvariant(k, 0);
    const int32_t node = record.ops[static_cast<size_t>(k)].bomnode;
    for (int32_t m = 0; m < record.nmodels; ++m) {
      const std::vector<int32_t>& options = record.models[static_cast<size_t>(m)].optionnodes;
      // An operation without a node belongs to every model; otherwise the model must list the
      // operation's node among its options.
      if (node == -1 || std::find(options.begin(), options.end(), node) != options.end())
        record.setvariant(k, m + custom);
    }
  }
  return 1;
}

bool readmodellists(orgfileclass& record, char* text)
{
  tsvreader reader(text, 0);
  modelparse parse{record, {}, {}, 0, false};
  // Models already in the record are entered first, so a row with the same name adds to that model
  // and makes no second one.
  for (size_t m = 0; m < record.models.size(); ++m)
    parse.models.emplace(record.models[m].name, m);
  // An existing entry is not replaced by emplace, so a name shared by several nodes stands for the
  // lowest node number.
  for (int32_t node = 0; node < record.nbomnodes; ++node)
    parse.nodes.emplace(record.bomnodes[static_cast<size_t>(node)].name, node);

  // This must come first, since the models it adds decide which option sections are looked for
  // below.
  if (reader.readsection("MODEL LIST", readmodellist, &parse) < 0)
    return false;
  for (size_t m = 0; m < record.models.size(); ++m) {
    const std::string name = "MODEL OPTION LIST " + record.models[m].name;
    parse.model = m;
    // Cleared for each model, or a section found for an earlier one would count for this one too.
    parse.opened = false;
    if (reader.readsection(name.c_str(), readoptionlist, &parse) < 0)
      return false;
    if (parse.opened)
      record.models[m].optionlistread = 1;
  }
  return true;
}
