// Entry of the line-file parser and the sectioned form.
#include "engine/linefile/linefile.h"

#include <memory>
#include <new>

#include "engine/api/channels.h"
#include "engine/linefile/csvlinefile.h"
#include "engine/linefile/driftgroups.h"
#include "engine/linefile/linesections.h"
#include "engine/linefile/orgfile.h"
#include "engine/linefile/sectionrows.h"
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

// Step 11 of the parse: variants from the BOM tables and the models, or
// from the variants tables; a single variant when neither gives any.
bool readvariants(tsvreader& reader, lineparse& parse)
{
  orgfileclass& record = *parse.record;
  record.nvariants = 0;
  if (record.VariantModel != 0) {
    record.bominuse = 1;
    if (!goeson(reader.readsection("IMPLICIT VARIANTS TABLE", readimplicitvariantstable, &parse)) ||
        !goeson(reader.readsection("VARIANT PRECEDENCE TABLE", readvariantprecedencetable, &parse)) ||
        !goeson(reader.readsection("IMPLICIT VARIANT OPERATION TABLE", readimplicitvariantoperationtable, &parse)))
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
    if (!goeson(reader.readsection("VARIANTS TABLE", readvariantstable, &parse)))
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
    return goeson(reader.readsection("OPERATION VARIANTS TABLE", readoperationvariantstable, &parse));
  return true;
}

bool readsections(char* text)
{
  tsvreader reader(text, 1);
  lineparse parse;
  parse.text = text;

  // 1 - Operations; the record is made here.
  if (!goeson(reader.readsection("OPERATION TABLE", readoperationtable, &parse)))
    return false;
  if (parse.record == nullptr || parse.record->nops == 0) {
    txtwrite(stylered, "No or ill-formed operations in file.\n");
    return false;
  }
  orgfileclass& record = *parse.record;

  // 2 - Preparation.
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

  // 3 to 9 - File information, precedences, workstations, links, zones,
  // stations.
  if (!goeson(reader.readsection("FILE INFO", readfileinfo, &parse)) ||
      !goeson(reader.readsection("PRECEDENCE CONSTRAINTS", readprecedenceconstraints, &parse)) ||
      !goeson(reader.readsection("PRECEDENCE GRAPH", readprecedencegraph, &parse)) ||
      !goeson(reader.readsection("WORKSTATION TABLE", readworkstationtable, &parse)))
    return false;
  if (record.workstations == nullptr || record.workstations->count == 0) {
    txtwrite(stylered, "No or ill-formed workstations in file.\n");
    return false;
  }
  if (!goeson(reader.readsection("LINK TABLE", readlinktable, &parse)) || !goeson(resolvelinknames(reader, parse)) ||
      !goeson(reader.readsection("ZONE TABLE", readzonetable, &parse)) || !goeson(assignzones(reader, parse)) ||
      !goeson(reader.readsection("OPERATION STATION TABLE", readoperationstationtable, &parse)))
    return false;

  // 10 - Drift groups.
  driftgroups(record);

  // 11 - Variants.
  if (!readvariants(reader, parse))
    return false;

  // 12 - The memo stays in the text copy.
  return goeson(reader.readsection("FILE MEMO", readfilememo, &parse));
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
