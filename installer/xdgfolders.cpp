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

std::optional<fs::path> desktopfolder()
{
  const auto config = basefolder("XDG_CONFIG_HOME", ".config");
  const auto homefolder = home();
  if (!config)
    return std::nullopt;
  std::ifstream dirs(*config / "user-dirs.dirs");
  const std::string key = "XDG_DESKTOP_DIR=";
  std::optional<fs::path> named;
  for (std::string line; std::getline(dirs, line);) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
      continue;
    std::string value = line.substr(start + key.size());
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
      continue;
    value = value.substr(1, value.size() - 2);
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      if (homefolder)
        named = fs::path(homefolder->string() + value.substr(5));
    } else if (value.starts_with('/')) {
      named = fs::path(value);
    }
  }
  std::error_code error;
  if (!named || !fs::is_directory(*named, error))
    return std::nullopt;
  if (homefolder && fs::equivalent(*named, *homefolder, error))
    return std::nullopt;
  return named;
}

std::optional<fs::path> programsfolder()
{
  if (auto data = datafolder())
    return *data / "applications";
  return std::nullopt;
}
