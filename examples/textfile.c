#include "textfile.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

char* readtextfile(const char* path, const char* tail)
{
  FILE* file = fopen(path, "rb");
  if (file == NULL)
    return NULL;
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
