#ifndef KV_TESTS_SUPPORT_THREADCOUNT_H
#define KV_TESTS_SUPPORT_THREADCOUNT_H

#include <dirent.h>

/// The number of threads of this process; -1 when it cannot be read.
inline int threadcount()
{
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks)
    return -1;
  int n = 0;
  while (dirent* entry = readdir(tasks))
    if (entry->d_name[0] != '.')
      ++n;
  closedir(tasks);
  return n;
}

#endif
