#ifndef KV_ENGINE_LINEFILE_VARIANTSECTIONS_H
#define KV_ENGINE_LINEFILE_VARIANTSECTIONS_H

#include <cstdint>

#include "engine/text/tsvreader.h"

class orgfileclass;

/// Section routines of the sectioned line file for variants and the
/// bill-of-material (BOM) tables, and the models of the MODEL LIST. Each
/// routine takes a `lineparse` as its user data and answers a `section...`
/// code; rows out of sequence answer `sectionbadsequence`.

/// VARIANTS TABLE: numbered rows of name, percentage and colour.
int8_t readvariantstable(tsvreader& reader, void* user);
/// OPERATION VARIANTS TABLE: per operation, a nonzero number in column j
/// puts it into variant j - 1.
int8_t readoperationvariantstable(tsvreader& reader, void* user);
/// IMPLICIT VARIANTS TABLE: numbered BOM nodes.
int8_t readimplicitvariantstable(tsvreader& reader, void* user);
/// VARIANT PRECEDENCE TABLE: successor and predecessor lists of the nodes.
int8_t readvariantprecedencetable(tsvreader& reader, void* user);
/// IMPLICIT VARIANT OPERATION TABLE: the BOM node of every operation and
/// its average duration.
int8_t readimplicitvariantoperationtable(tsvreader& reader, void* user);

/// Turns the models into variants, with a first variant "Custom models"
/// when the model frequencies sum to less than 100; frequencies summing to
/// more are scaled to 100.
/// @return 1; -1 without models; -3 when memory runs out.
int8_t modelvariants(orgfileclass& record);

/// Reads MODEL LIST and, for every model, its "MODEL OPTION LIST %s"
/// section, through a second reader over `text`. Options that name no BOM
/// node are logged and left out.
/// @return false when a section failed.
bool readmodellists(orgfileclass& record, char* text);

#endif
