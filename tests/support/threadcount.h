#ifndef KV_TESTS_SUPPORT_THREADCOUNT_H
#define KV_TESTS_SUPPORT_THREADCOUNT_H

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/waitfor.h"

/// Hands the name (/proc/self/task/*/comm) of every thread of this process
/// to `each`; false when the list cannot be read. A thread that ends while
/// the list is read comes with an empty name.
inline bool forthreads(const std::function<void(const std::string&)>& each)
{
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks)
    return false;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.')
      continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    each(name);
  }
  closedir(tasks);
  return true;
}

/// The number of threads of this process whose name `counts` takes; -1 when
/// the list cannot be read.
inline int countthreads(const std::function<bool(const std::string&)>& counts)
{
  int n = 0;
  return forthreads([&](const std::string& name) { n += counts(name) ? 1 : 0; }) ? n : -1;
}

/// The names of the threads of this process, each in quotes, for a failure
/// message.
inline std::string threadnames()
{
  std::string names;
  forthreads([&](const std::string& name) { names += (names.empty() ? "\"" : " \"") + name + "\""; });
  return names;
}

/// The number of threads of this process; -1 when it cannot be read.
inline int threadcount()
{
  return countthreads([](const std::string&) { return true; });
}

/// The number of threads of this process named `name`. A thread starts with
/// the name of the thread that made it, so the threads a library starts on a
/// thread of the host carry the host thread's name.
inline int threadcount(const std::string& name)
{
  return countthreads([&name](const std::string& found) { return found == name; });
}

/// Whether a thread of this name is one that Qt starts once for the process
/// and keeps until the process ends, past every application object and every
/// unload of a library that runs Qt: the thread of Qt's D-Bus connection
/// manager, a QThread named "QDBusConnection". On a real X server the
/// platform theme asks the session bus for a global menu bar when a main
/// window makes its menu bar, and that starts it (offscreen it never runs).
/// The library's own threads inherit the name of the host thread that starts
/// them, never this one.
inline bool qtprocessthread(const std::string& name)
{
  return name == "QDBusConnection";
}

/// The number of threads of this process besides those Qt keeps for the
/// process (qtprocessthread): what is back at its count from before a run
/// once a library that runs Qt has ended its run and unloaded.
inline int threadcountbesidesqt()
{
  return countthreads([](const std::string& found) { return !qtprocessthread(found); });
}

/// Starts a thread of its own, joins it and waits until the kernel no longer
/// lists it; false when it stays listed. A sanitizer starts its helper
/// threads with a process's first thread, so that a count taken afterwards
/// is not changed by them; and the join returns once the thread has ended,
/// but /proc/self/task may list it a moment longer, so that a count taken at
/// once could be one too high.
inline bool passathread()
{
  std::atomic<pid_t> id{0};
  std::thread([&id] { id = gettid(); }).join();
  const std::string task = "/proc/self/task/" + std::to_string(id.load());
  return waitfor([&task] { return access(task.c_str(), F_OK) != 0; });
}

#endif
