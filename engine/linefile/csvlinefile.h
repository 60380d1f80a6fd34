#ifndef KV_ENGINE_LINEFILE_CSVLINEFILE_H
#define KV_ENGINE_LINEFILE_CSVLINEFILE_H

/// The comma-separated form of the line file, the form in which balanced
/// lines are written. In order: an optional banner of lines beginning with
/// '*', the header (seed, number of operations, file version), the cycle
/// line, one line per operation, and, each after a line beginning with '@',
/// the variant table, the graph positions, the links and the workstations;
/// then optionally the parameters line and the memo, closed by a line
/// beginning with '@'. Comment lines begin with ';'; a line holds at most
/// 3071 characters.
///
/// The record is made as soon as the header was read and becomes `orgfile`
/// at once; a failed read leaves it partly filled. Numbers are checked
/// against the tables they index before anything is stored: the links of
/// the operations, their workstations (-1 or empty: none) and the stations
/// of their zoning restrictions, once those tables are read. An operator
/// count of 0 is read as 1.
///
/// Every failure is logged (naming its line) or shown in a message box, and
/// followed by the log line "Could not fill structure.\n".
///
/// Memory: the text is only read. Thread: the run thread, one parse at a
/// time.
/// @return true when the line was read whole.
bool readcsvtext(char* text);

#endif
