// libFuzzer target: the line-file parser on arbitrary text, and the
// conversion of every line it accepts into the run-time model.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/linefile/linefile.h"
#include "engine/linefile/linemodel.h"
#include "engine/linefile/orgfile.h"
#include "engine/text/tsvreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // The parser writes into its text: hand it a writable, NUL-terminated
  // copy, and keep a second copy normalised the way the parser does.
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  std::vector<char> normalised = text;
  {
    tsvreader normaliser(normalised.data(), 1);
  }

  if (parselinetext(text.data()))
    convertlinemodel(nullptr);

  // Every cut of the section reader must be undone when the parse ends,
  // whether it failed or not.
  if (text[0] == '<' && std::strcmp(text.data(), normalised.data()) != 0)
    __builtin_trap();

  freedatainout(datainout);
  datainout = nullptr;
  delete orgfile;
  orgfile = nullptr;
  return 0;
}
