// Reading a line file from disk.
#include "engine/linefile/lineload.h"

#include <cstdio>
#include <memory>
#include <new>

#include "engine/api/channels.h"
#include "engine/linefile/linefile.h"
#include "engine/linefile/linemodel.h"

namespace {

struct fileclose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Folds CR LF and LF CR pairs into one LF, then every other CR into LF.
void foldlineends(char* text)
{
  const char* from = text;
  char* to = text;
  while (*from != '\0') {
    if (*from == '\r' || *from == '\n') {
      const char partner = *from == '\r' ? '\n' : '\r';
      from += from[1] == partner ? 2 : 1;
      *to++ = '\n';
    } else {
      *to++ = *from++;
    }
  }
  *to = '\0';
}

} // namespace

bool loadlinefile(const char* path)
{
  std::unique_ptr<std::FILE, fileclose> file(std::fopen(path, "rb"));
  if (file == nullptr) {
    showmsg(-1, "Cannot open '%s'. ", path);
    return false;
  }
  if (std::fseek(file.get(), 0, SEEK_END) != 0) {
    txtwrite(stylered, "Cannot read '%s'.\n", path);
    return false;
  }
  const long size = std::ftell(file.get());
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
    txtwrite(stylered, "Cannot read '%s'.\n", path);
    return false;
  }
  txtwrite(0x1FF0000, "File size %ld.\n", size);

  std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<size_t>(size) + 1]);
  if (text == nullptr) {
    txtwrite(stylered, "Not enough memory to read '%s'.\n", path);
    return false;
  }
  if (std::fread(text.get(), 1, static_cast<size_t>(size), file.get()) != static_cast<size_t>(size)) {
    txtwrite(stylered, "Cannot read '%s'.\n", path);
    return false;
  }
  text[static_cast<size_t>(size)] = '\0';
  foldlineends(text.get());
  return parselinetext(text.get());
}

DataInOut* loadlinemodel(instance* inst, const char* path)
{
  if (!loadlinefile(path))
    return nullptr;
  return convertlinemodel(inst);
}
