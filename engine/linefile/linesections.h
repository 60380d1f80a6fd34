#ifndef KV_ENGINE_LINEFILE_LINESECTIONS_H
#define KV_ENGINE_LINEFILE_LINESECTIONS_H

#include <cstdint>

#include "engine/linefile/sectionrows.h"
#include "engine/text/tsvreader.h"

/// Section routines of the sectioned line file for operations,
/// precedences, workstations, links, zones and stations. Each takes a
/// `lineparse` as its user data, logs every problem with the section and
/// the text line, and answers a `section...` code.

/// OPERATION TABLE: counts and checks the numbered rows, makes the record
/// (it becomes `orgfile` at once) and fills one row per line.
int8_t readoperationtable(tsvreader& reader, void* user);
/// FILE INFO: Seed, PreferredCT, PreferredMP, FileVersion, IncludeSolution,
/// VariantModel, MaxFitPercentage, AverageOptimization, StopWhenAllFits.
int8_t readfileinfo(tsvreader& reader, void* user);
/// PRECEDENCE CONSTRAINTS: operation and predecessor per line.
int8_t readprecedenceconstraints(tsvreader& reader, void* user);
/// PRECEDENCE GRAPH: positions and their scaling for the graph window.
int8_t readprecedencegraph(tsvreader& reader, void* user);
/// WORKSTATION TABLE: at most MAXNBWS numbered rows.
int8_t readworkstationtable(tsvreader& reader, void* user);
/// LINK TABLE: at most MAXNBLINKS numbered rows; further rows are ignored.
int8_t readlinktable(tsvreader& reader, void* user);
/// Gives every operation with a link name the index of the first link of
/// that name. @return false after logging an operation whose link name no
/// link has.
bool resolvelinknames(const tsvreader& reader, lineparse& parse);
/// ZONE TABLE: numbered rows of a name and a station list.
int8_t readzonetable(tsvreader& reader, void* user);
/// Without zones makes the default zone "All stations" ("{}") and puts every
/// operation in it; then copies every operation's zone text into its zoning
/// restriction. @return false after logging an operation whose zone is
/// beyond the zones.
bool assignzones(const tsvreader& reader, lineparse& parse);
/// OPERATION STATION TABLE: station (-1 none) and movable flag per operation.
int8_t readoperationstationtable(tsvreader& reader, void* user);
/// FILE MEMO: nothing is kept (the text copy holds it).
int8_t readfilememo(tsvreader& reader, void* user);

#endif
