#ifndef KV_ENGINE_LINEFILE_CSVVARIANTS_H
#define KV_ENGINE_LINEFILE_CSVVARIANTS_H

class csvlines;
class orgfileclass;

/// The variant table of a comma-separated line text, from its header line
/// on: the count and, when one follows, the type. Type 1 is the implicit
/// (bill-of-material) form: the names and percentages lines and the count
/// of BOM graph lines are kept whole, every operation gets its BOM node and
/// average duration, and the line has one variant to which every operation
/// belongs. Any other type is the explicit form: at most 1024 variants with
/// names and colours (file version 4 or higher), percentages, and one
/// membership line per operation.
/// @return false after logging the failure (or showing it in a message box).
bool readcsvvariants(csvlines& lines, orgfileclass& record);

#endif
