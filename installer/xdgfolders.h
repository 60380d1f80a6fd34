#ifndef KV_INSTALLER_XDGFOLDERS_H
#define KV_INSTALLER_XDGFOLDERS_H

#include <filesystem>
#include <optional>

/// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
/// $HOME/.local/share; no value without either.
std::optional<std::filesystem::path> datafolder();

/// The user's desktop folder as XDG_DESKTOP_DIR names it in
/// user-dirs.dirs of the configuration folder ($XDG_CONFIG_HOME when it is
/// an absolute path, else $HOME/.config): "$HOME/..." or an absolute path.
/// Known only when that folder exists and is not the home folder itself
/// (the desktops that find no desktop folder show the home folder instead).
std::optional<std::filesystem::path> desktopfolder();

/// Where the start menu's entries lie: the applications folder of the data
/// folder.
std::optional<std::filesystem::path> programsfolder();

#endif
