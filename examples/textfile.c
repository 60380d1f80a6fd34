#define _POSIX_C_SOURCE 200809L
#include "textfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

char* readtextfile(const char* path, const char* tail, int* notregular)
{
  /* What the name is, before it is opened: opening a fifo waits for a
  ** writer, and a device may never end. The name may change meanwhile: the
  ** open does not wait, and what is read is what was opened. */
  *notregular = 0;
  struct stat status;
  if (stat(path, &status) == 0 && !S_ISREG(status.st_mode)) {
    *notregular = 1;
    return NULL;
  }
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return NULL;
  const int known = fstat(fd, &status) == 0;
  if (!known || !S_ISREG(status.st_mode)) {
    *notregular = known;
    close(fd);
    return NULL;
  }
  FILE* file = fdopen(fd, "rb");
  if (file == NULL) {
    close(fd);
    return NULL;
  }
  size_t size = 0, room = 4096;
  char* text = malloc(room);
  for (size_t got; text != NULL && (got = fread(text + size, 1, room - size - 1, file)) > 0;) {
    size += got;
    if (room - size - 1 == 0) {
      char* larger = realloc(text, room * 2);
      if (larger == NULL) {
        free(text);
        text = NULL;
      } else {
        text = larger;
        room *= 2;
      }
    }
  }
  int failed = ferror(file);
  fclose(file);
  size_t extra = strlen(tail);
  char* whole = text == NULL || failed ? NULL : realloc(text, size + extra + 1);
  if (whole == NULL) {
    free(text);
    return NULL;
  }
  memcpy(whole + size, tail, extra + 1);
  return whole;
}
