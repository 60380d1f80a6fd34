// Entry of the line-file parser and the sectioned form.
#include "engine/linefile/linefile.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "engine/api/channels.h"
#include "engine/linefile/csvlinefile.h"
#include "engine/linefile/driftgroups.h"
#include "engine/linefile/linesections.h"
#include "engine/linefile/orgfile.h"
#include "engine/linefile/sectionrows.h"
#include "engine/text/quotetext.h"
#include "engine/text/tsvreader.h"
#include "engine/linefile/variantsections.h"

namespace {

// Whether the parse goes on after a section: not after a failure, nor when
// an abort request arrived.
bool goeson(int8_t answer)
{
  if (answer == sectionaborted || (answer >= 0 && parseabortrequested())) {
    txtwrite(stylered, "Reading of the line file aborted.\n");
    return false;
  }
  if (answer == sectionnomemory) {
    txtwrite(stylered, "Not enough memory to read the line file.\n");
    return false;
  }
  return answer >= 0;
}

bool goeson(bool done) { return goeson(done ? sectionread : sectionfailed); }

// Reads section `name` as the reader does, once it is sure the section
// stands in the text once at most: of two, the reader would take the first
// and leave the other unread without a word.
int8_t readonce(tsvreader& reader, lineparse& parse, const char* name, sectionroutine routine)
{
  const std::string tag = std::string("<") + name + ">";
  const char* first = std::strstr(parse.text, tag.c_str());
  if (const char* second = first != nullptr ? std::strstr(first + 1, tag.c_str()) : nullptr; second != nullptr) {
    reportat(reader, name, second, "The section %s stands twice in the line file.\n", name);
    return sectionfailed;
  }
  return reader.readsection(name, routine, &parse);
}

// The variants: from the BOM tables and the models, or from the variants
// tables; a single variant when neither gives any.
bool readvariants(tsvreader& reader, lineparse& parse)
{
  orgfileclass& record = *parse.record;
  record.nvariants = 0;
  if (record.VariantModel != 0) {
    record.bominuse = 1;
    if (!goeson(readonce(reader, parse, "IMPLICIT VARIANTS TABLE", readimplicitvariantstable)) ||
        !goeson(readonce(reader, parse, "VARIANT PRECEDENCE TABLE", readvariantprecedencetable)) ||
        !goeson(readonce(reader, parse, "IMPLICIT VARIANT OPERATION TABLE", readimplicitvariantoperationtable)))
      return false;
    record.implicitvariants = 1;
    txtwrite(0x7F00, "Implicit variants (BOM) in use, %u BOM nodes.\n", static_cast<unsigned>(record.nbomnodes));
    if (record.modellistsread == 0) {
      record.modellistsread = 1;
      if (!goeson(readmodellists(record, parse.text)))
        return false;
    }
  } else {
    record.bominuse = 0;
    if (!goeson(readonce(reader, parse, "VARIANTS TABLE", readvariantstable)))
      return false;
  }

  const bool variantsread = record.nvariants > 0;
  if (record.nvariants == 0) {
    if (modelvariants(record) < 0) {
      if (!makeuniquemodel(record))
        return goeson(sectionnomemory);
    } else {
      record.implicitvariants = 0;
    }
  }
  if (variantsread)
    return goeson(readonce(reader, parse, "OPERATION VARIANTS TABLE", readoperationvariantstable));
  return true;
}

// The sections a line file may hold; a model's option list is named
// after its model.
constexpr const char* knownsections[] = {
    "FILE INFO",         "OPERATION TABLE",         "PRECEDENCE CONSTRAINTS",
    "PRECEDENCE GRAPH",  "WORKSTATION TABLE",       "LINK TABLE",
    "ZONE TABLE",        "OPERATION STATION TABLE", "VARIANTS TABLE",
    "OPERATION VARIANTS TABLE", "IMPLICIT VARIANTS TABLE", "VARIANT PRECEDENCE TABLE",
    "IMPLICIT VARIANT OPERATION TABLE", "MODEL LIST", "FILE MEMO"};
constexpr const char* modeloptions = "MODEL OPTION LIST ";

bool knownsection(std::string_view name)
{
  for (const char* known : knownsections)
    if (name == known)
      return true;
  return name.rfind(modeloptions, 0) == 0;
}

// When a section the line cannot do without is missing, the opening tags
// of the sections that no reader knows (a misspelled name, most likely)
// and the sections a line file holds.
void reportunknownsections(const char* text)
{
  uint32_t line = 1, unknown = 0;
  for (const char* at = text; *at != '\0'; ++line) {
    const char* end = std::strchr(at, '\n');
    const std::string_view row(at, end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at));
    if (row.size() > 2 && row.front() == '<' && row[1] != '/' && row.back() == '>') {
      const std::string_view name = row.substr(1, row.size() - 2);
      if (!knownsection(name)) {
        txtwrite(stylered, "Unknown section <%s> in line %u.\n", quotetext(name).c_str(), line);
        ++unknown;
      }
    }
    if (end == nullptr)
      break;
    at = end + 1;
  }
  if (unknown == 0)
    return;
  std::string expected;
  for (const char* known : knownsections)
    expected += std::string(expected.empty() ? "" : ", ") + known;
  txtwrite(stylered, "The sections of a line file: %s, %s<model>.\n", expected.c_str(), modeloptions);
}

bool readsections(char* text)
{
  tsvreader reader(text, 1);
  lineparse parse;
  parse.text = text;

  // The operations; the record is made here.
  if (!goeson(readonce(reader, parse, "OPERATION TABLE", readoperationtable)))
    return false;
  if (parse.record == nullptr || parse.record->nops == 0) {
    txtwrite(stylered, "No or ill-formed operations in file.\n");
    reportunknownsections(text);
    return false;
  }
  orgfileclass& record = *parse.record;

  // The record's defaults before the other sections.
  record.textcopy = text;
  record.links = std::make_unique<LinkProperties>();
  record.AverageOptimization = 0.0f;
  record.IncludeSolution = 0;
  record.StopWhenAllFits = 0;
  record.MaxFitPercentage = 0.0f;
  record.preferredct = 1000;
  record.preferredmp = 1000;
  record.implicitvariants = 0;
  record.bominuse = 0;
  record.seed = 5761;

  // File information, precedences, workstations, links, zones, stations.
  // A saved result puts its OPERATION STATION TABLE before the line's own,
  // so that the first one wins when the result is read again.
  if (!goeson(readonce(reader, parse, "FILE INFO", readfileinfo)) ||
      !goeson(readonce(reader, parse, "PRECEDENCE CONSTRAINTS", readprecedenceconstraints)) ||
      !goeson(readonce(reader, parse, "PRECEDENCE GRAPH", readprecedencegraph)) ||
      !goeson(readonce(reader, parse, "WORKSTATION TABLE", readworkstationtable)))
    return false;
  if (record.workstations == nullptr || record.workstations->count == 0) {
    txtwrite(stylered, "No or ill-formed workstations in file.\n");
    reportunknownsections(text);
    return false;
  }
  if (!goeson(readonce(reader, parse, "LINK TABLE", readlinktable)) || !goeson(resolvelinknames(reader, parse)) ||
      !goeson(readonce(reader, parse, "ZONE TABLE", readzonetable)) || !goeson(assignzones(reader, parse)) ||
      !goeson(reader.readsection("OPERATION STATION TABLE", readoperationstationtable, &parse)))
    return false;

  // Drift groups, from the operations' names.
  driftgroups(record);

  if (!readvariants(reader, parse))
    return false;

  // The memo stays in the text copy.
  return goeson(readonce(reader, parse, "FILE MEMO", readfilememo));
}

} // namespace

bool readsectionedtext(char* text)
{
  try {
    return readsections(text);
  } catch (const std::bad_alloc&) {
    txtwrite(stylered, "Not enough memory to read the line file.\n");
    return false;
  }
}

bool parselinetext(char* text)
{
  if (text == nullptr)
    return false;
  delete orgfile;
  orgfile = nullptr;
  return text[0] == '<' ? readsectionedtext(text) : readcsvtext(text);
}
