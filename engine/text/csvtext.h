#ifndef KV_ENGINE_TEXT_CSVTEXT_H
#define KV_ENGINE_TEXT_CSVTEXT_H

/// Fields and numbers of a comma-separated line.
///
/// Fields are separated by ','. A field that begins with a double quote
/// runs to the closing quote (to the end of the line when there is none);
/// the quotes are not part of the value, two quotes in a row inside stand
/// for one quote of the value, and whatever stands between the closing
/// quote and the next comma is passed over. So a writer quotes a value that
/// holds a comma or begins with a quote, and doubles its quotes.

/// Cuts the field that begins at `field` in place: the value is left at
/// `field`, NUL-terminated (a quoted value is moved down over its opening
/// quote).
/// @return the rest of the line after the field's comma, or null when no
/// comma follows.
char* csvfield(char* field);

/// Whether `text` is not empty and holds only digits and '.'; otherwise
/// logs "Read '%s' which is not a number." (bold red).
bool isnumber(const char* text);

/// `isnumber`, with a leading '-' allowed.
bool issignednumber(const char* text);

#endif
