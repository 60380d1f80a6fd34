#ifndef KV_ENGINE_TEXT_LINEREADERS_H
#define KV_ENGINE_TEXT_LINEREADERS_H

#include <cstddef>
#include <cstdio>

/// Line readers shared by the text readers of the engine. Line ends are
/// LF, CR, CR LF or LF CR; a line's own line end is consumed by the read
/// that ends at it and is never stored.

/// Reads one line of a byte stream into `destination`, at most n - 1
/// characters and a NUL. A longer line is cut after n - 1 characters and
/// its rest comes back from the following reads as further lines (nothing
/// is lost), so a caller that refuses over-long lines gives a room one
/// larger than the longest line it accepts and treats a full room as too
/// long.
/// @return the destination, or null at end of file (or when n < 2).
char* readrawline(char* destination, int n, std::FILE* stream);

/// The next line of a stream that does not begin with ';' (a comment).
/// A comment that fills the room (n - 1 characters) is not skipped but
/// handed back: it may be cut, and the caller that treats a full room as
/// too long then refuses it rather than read its rest as data.
/// @return the destination, or null at end of file.
char* readfileline(char* destination, int n, std::FILE* stream);

/// The next line of a NUL-terminated text in memory that does not begin
/// with ';', copied by the strncpy rule: at most len characters, the rest
/// of the len bytes filled with NUL. A line of len characters or more
/// leaves a non-NUL byte at destination[len - 1]: that is how the caller
/// recognises an over-long line (it keeps one more NUL byte behind the len
/// bytes). The cursor moves past the line and its line end.
/// @return the destination, or null at the end of the text.
char* readmemline(char* destination, size_t len, char** cursor);

#endif
