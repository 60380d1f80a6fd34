// Reading a line file from disk.
#include "engine/linefile/lineload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  // What the name is, before it is opened: opening a fifo waits for a
  // writer, and opening a device may act on it. The name may have changed
  // since: the open does not wait, and what is read is what was opened.
  struct stat status {};
  if (::stat(path, &status) == 0 && !S_ISREG(status.st_mode)) {
    showmsg(-1, "'%s' is not a regular file. ", path);
    return false;
  }
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    showmsg(-1, "Cannot open '%s'. ", path);
    return false;
  }
  std::unique_ptr<std::FILE, fileclose> file(::fdopen(fd, "rb"));
  if (file == nullptr) {
    ::close(fd);
    showmsg(-1, "Cannot open '%s'. ", path);
    return false;
  }
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    showmsg(-1, "'%s' is not a regular file. ", path);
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
