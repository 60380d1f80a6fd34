// A child for the spawn tests: writes what it received to the file named by
// its first argument, a line each: "arg <text>" for each further argument,
// "cwd <folder>", "fd <n>" for each open descriptor, "blocked <mask>" and
// "ignored <mask>" (from /proc/self/status), "session <0|1>" (whether it
// leads its own session), "env <value of KV_PROBE>". With descriptor 3 open
// it writes "probe" to it. Exits with the number in KV_PROBE_EXIT, if any.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
  if (argc < 2)
    return 2;
  // The descriptors are listed before the report is opened, which would
  // be one of them.
  std::string descriptors;
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    int own = ::dirfd(fds);
    while (dirent* entry = ::readdir(fds))
      if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own)
        descriptors += "fd " + std::string(entry->d_name) + '\n';
    ::closedir(fds);
  }
  std::ofstream out(argv[1]);
  out << descriptors;
  for (int i = 2; i < argc; ++i)
    out << "arg " << argv[i] << '\n';
  char folder[4096];
  out << "cwd " << (::getcwd(folder, sizeof folder) ? folder : "?") << '\n';
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigBlk:", 0) == 0)
      out << "blocked " << line.substr(line.find_first_not_of(" \t", 7)) << '\n';
    if (line.rfind("SigIgn:", 0) == 0)
      out << "ignored " << line.substr(line.find_first_not_of(" \t", 7)) << '\n';
  }
  out << "session " << (::getsid(0) == ::getpid() ? 1 : 0) << '\n';
  const char* env = std::getenv("KV_PROBE");
  out << "env " << (env ? env : "") << '\n';
  out.close();
  if (::write(3, "probe", 5) < 0) {
    // Descriptor 3 is not open: nothing to say on it.
  }
  const char* code = std::getenv("KV_PROBE_EXIT");
  return code ? std::atoi(code) : 0;
}
