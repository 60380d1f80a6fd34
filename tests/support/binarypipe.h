#ifndef KV_TESTS_SUPPORT_BINARYPIPE_H
#define KV_TESTS_SUPPORT_BINARYPIPE_H

#include <unistd.h>

#include "engine/framework/fitness.h"

/// Passes a score's binary form through a pipe into another score.
/// @return the bytes left in the pipe after the read (0 when the read took
/// exactly what was written), or -1 when the write or the read failed.
inline int binarythroughpipe(FITTYPE& out, FITTYPE& in)
{
  int pipefd[2];
  if (pipe(pipefd) != 0)
    return -1;
  bool written = out.writebinary(pipefd[1]);
  close(pipefd[1]);
  bool read = written && in.readbinary(pipefd[0]);
  int left = 0;
  char extra;
  while (read && ::read(pipefd[0], &extra, 1) == 1)
    ++left;
  close(pipefd[0]);
  return read ? left : -1;
}

#endif
