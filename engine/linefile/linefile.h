#ifndef KV_ENGINE_LINEFILE_LINEFILE_H
#define KV_ENGINE_LINEFILE_LINEFILE_H

/// Parses a line file held in writable memory into a new `orgfile`. A text
/// whose first character is '<' is the sectioned form (`readsectionedtext`),
/// any other the comma-separated form (`readcsvtext`). The previous
/// `orgfile` is freed first.
///
/// Every problem is reported on the log channel (or in a message box where
/// the system shows one) and the answer is false; a failed parse leaves the
/// partly filled record in `orgfile` (or none). An abort request during the
/// parse also answers false.
///
/// Memory: the sectioned form normalises and cuts the text in place and
/// undoes the cuts before the call returns; the comma-separated form only
/// reads it. Thread: the run thread, one parse at a time.
bool parselinetext(char* text);

/// The sectioned form: reads the sections in their fixed order with one
/// section reader that normalises the text first; the first failing
/// section ends the parse. Sections other than OPERATION TABLE and
/// WORKSTATION TABLE may be absent.
bool readsectionedtext(char* text);

#endif
