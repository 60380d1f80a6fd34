// Pieces of read files as messages quote them.
#include "engine/text/quotetext.h"

// Copies up to `most` bytes of a text for a message, writing control bytes in hexadecimal: a tab
// becomes \x09.
std::string quotetext(std::string_view text, size_t most)
{
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string quote;
  const std::string_view kept = text.substr(0, most);
  for (const char c : kept) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || (byte >= 0x7F && byte <= 0x9F)) {
      quote += "\\x";
      quote += hex[byte >> 4];
      quote += hex[byte & 0xF];
    } else {
      quote += c;
    }
  }
  // `most` counts bytes of the text, so escapes can make the quote longer.
  if (kept.size() < text.size())
    quote += "...";
  return quote;
}
