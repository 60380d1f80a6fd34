/*
 * Finds the user's data, program entry and desktop folders from the environment and the
 * user-dirs.dirs file. An environment variable counts only when it holds an absolute path. Only
 * the desktop folder is checked on disk, and its result carries a reason when there is none.
 */
#include "installer/xdgfolders.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> home()
{
  const char* value = std::getenv("HOME");
  if (!value || *value != '/')
    return std::nullopt;
  return fs::path(value);
}

// An absolute folder named by `variable`, else `fallback` below the home folder.
std::optional<fs::path> basefolder(const char* variable, const char* fallback)
{
  // With an absolute value here HOME is not needed; an empty or relative one is passed over.
  if (const char* value = std::getenv(variable); value && *value == '/')
    return fs::path(value);
  if (auto folder = home())
    return *folder / fallback;
  return std::nullopt;
}

} // namespace

std::optional<fs::path> datafolder()
{
  return basefolder("XDG_DATA_HOME", ".local/share");
}

DesktopFolder desktopfolder()
{
  const auto homefolder = home();
  const std::string key = "XDG_DESKTOP_DIR=";
  std::optional<fs::path> named;
  if (const auto config = basefolder("XDG_CONFIG_HOME", ".config")) {
    std::ifstream dirs(*config / "user-dirs.dirs");
    // Each usable line replaces the one before, so the last wins. A value must be in double quotes
    // that end the line; otherwise the line is skipped.
    for (std::string line; std::getline(dirs, line);) {
      const size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
        continue;
      std::string value = line.substr(start + key.size());
      if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        continue;
      value = value.substr(1, value.size() - 2);
      // With HOME as /home/u, "$HOME/Desk" loses its first 5 characters and becomes
      // "/home/u/Desk". Other relative values leave `named` as it was.
      if (value == "$HOME" || value.starts_with("$HOME/")) {
        if (homefolder)
          named = fs::path(homefolder->string() + value.substr(5));
      } else if (value.starts_with('/')) {
        named = fs::path(value);
      }
    }
  }
  if (!named) {
    if (!homefolder)
      return {std::nullopt, "No desktop folder: HOME is not an absolute path."};
    named = *homefolder / "Desktop";
  }
  std::error_code error;
  if (!fs::is_directory(*named, error))
    return {std::nullopt, "No desktop folder: " + named->string() + " is not a folder."};
  // A user-dirs entry set to the home folder means that the folder is disabled. The comparison is
  // by file identity, so another spelling or a link to the home folder is caught too.
  if (homefolder && fs::equivalent(*named, *homefolder, error))
    return {std::nullopt, "No desktop folder: the desktop is the home folder " + homefolder->string() + "."};
  return {named, {}};
}

std::optional<fs::path> programsfolder()
{
  if (auto data = datafolder())
    return *data / "applications";
  return std::nullopt;
}
