#ifndef KV_INSTALLER_SYSTEMPACKAGES_H
#define KV_INSTALLER_SYSTEMPACKAGES_H

#include <filesystem>
#include <string>
#include <vector>

/// The libraries an ELF program or library names as needed (its DT_NEEDED
/// entries), in its order; none for a file that is not a 64-bit ELF file
/// of this machine's byte order, or that has no dynamic section.
std::vector<std::string> neededlibraries(const std::filesystem::path& file);

/// A library that files of the installation set need and that the set
/// does not hold: the system has to provide it.
struct SystemLibrary {
  std::string name;     // as the files name it: "libQt6Network.so.6"
  std::string neededby; // the first file of the set that needs it, as given
  std::string path;     // where the system's loader finds it; empty: nowhere
  std::string package;  // the Debian package that holds that file; empty: unknown
};

/// The system libraries that `files` (paths relative to `set`) need, each
/// once, in the order they are first named. A library is the set's own
/// when a file of that name lies beside the file that needs it or in the
/// folder above it (where the installed programs find theirs). Each is
/// looked for by the system's program loader as it loads the file that
/// needs it (its list of what it would load; nothing is run), and the
/// package of the file found is asked of dpkg; without dpkg the packages
/// stay unknown.
std::vector<SystemLibrary> systemlibraries(const std::filesystem::path& set, const std::vector<std::string>& files);

#endif
