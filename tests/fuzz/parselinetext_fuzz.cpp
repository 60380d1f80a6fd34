// libFuzzer target: the line-file parser on arbitrary text, and the
// conversion of every line it accepts into the run-time model.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/api/tavumgga.h"
#include "engine/linefile/linefile.h"
#include "engine/linefile/linemodel.h"
#include "engine/linefile/orgfile.h"
#include "engine/text/tsvreader.h"

namespace {

// What the host was told during one parse: log texts with their style
// words and message boxes.
std::string transcript;

void onlog(uint32_t style, const char* text) { transcript += std::to_string(style) + ":" + text; }
void onmessage(const char* text, int32_t, int32_t) { transcript += "box:" + std::string(text); }

// Parses a writable copy of `text` and answers the result; `transcript`
// holds what the parse reported. The copy is handed back through `after`.
bool parse(const std::vector<char>& text, std::vector<char>& after, std::string& told)
{
  delete orgfile;
  orgfile = nullptr;
  after = text;
  transcript.clear();
  const bool parsed = parselinetext(after.data());
  told = transcript;
  return parsed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool registered = [] {
    settxtwritefunc(&onlog);
    setmsgfunc(&onmessage);
    return true;
  }();
  (void)registered;

  // The parser writes into its text: hand it a writable, NUL-terminated
  // copy, and keep a second copy normalised the way the sectioned form
  // does.
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  const bool sectioned = text[0] == '<';
  std::vector<char> normalised = text;
  if (sectioned) {
    tsvreader normaliser(normalised.data(), 1);
  }

  std::vector<char> after;
  std::string told;
  bool parsed = parse(text, after, told);

  // Every cut of the section reader must be undone when the parse ends,
  // whether it failed or not; the comma-separated reader leaves the text
  // as it was.
  if (sectioned ? std::strcmp(after.data(), normalised.data()) != 0 : after != text)
    __builtin_trap();

  // A comma-separated text reads alike, messages and their line numbers
  // included, with CR LF line ends.
  const std::string lf(text.data());
  if (!sectioned && lf.find('\r') == std::string::npos && lf.find('\n') != std::string::npos) {
    std::vector<char> crlf;
    for (char c : lf) {
      if (c == '\n')
        crlf.push_back('\r');
      crlf.push_back(c);
    }
    crlf.push_back('\0');
    std::string toldcrlf;
    if (parse(crlf, after, toldcrlf) != parsed || toldcrlf != told)
      __builtin_trap();
  }

  if (parsed)
    convertlinemodel(nullptr);

  freedatainout(datainout);
  datainout = nullptr;
  delete orgfile;
  orgfile = nullptr;
  return 0;
}
