#ifndef KV_TESTS_SUPPORT_THREADCOUNT_H
#define KV_TESTS_SUPPORT_THREADCOUNT_H

#include <dirent.h>

#include <fstream>
#include <string>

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

/// The number of threads of this process named `name`. A thread starts with
/// the name of the thread that made it, so the threads a library starts on a
/// thread of the host carry the host thread's name.
inline int threadcount(const std::string& name)
{
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks)
    return -1;
  int n = 0;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.')
      continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string found;
    if (std::getline(comm, found) && found == name)
      ++n;
  }
  closedir(tasks);
  return n;
}

#endif
