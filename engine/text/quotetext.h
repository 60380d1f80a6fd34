#ifndef KV_ENGINE_TEXT_QUOTETEXT_H
#define KV_ENGINE_TEXT_QUOTETEXT_H

#include <cstddef>
#include <string>
#include <string_view>

/// A piece of a read file as a message quotes it. A message goes to the
/// log and to the user's boxes, where a control byte breaks lines or shows
/// as nothing, and a binary file's bytes would fill the box: every byte
/// outside printable Latin-1 (below 0x20, and 0x7F to 0x9F) stands as
/// "\xNN" (two upper-case hexadecimal digits), and after `most` bytes of
/// the text the quote ends with "...".
std::string quotetext(std::string_view text, size_t most = 64);

#endif
