#ifndef KV_INSTALLER_XDGFOLDERS_H
#define KV_INSTALLER_XDGFOLDERS_H

#include <filesystem>
#include <optional>
#include <string>

/// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
/// $HOME/.local/share; no value without either.
std::optional<std::filesystem::path> datafolder();

/// The user's desktop folder, or why it is not known.
struct DesktopFolder {
  std::optional<std::filesystem::path> folder;
  std::string unknown; // without a folder: why, as a sentence
};

/// The user's desktop folder as XDG_DESKTOP_DIR names it in
/// user-dirs.dirs of the configuration folder ($XDG_CONFIG_HOME when it is
/// an absolute path, else $HOME/.config): "$HOME/..." or an absolute path.
/// Without that file, or without a valid entry in it, the folder that the
/// user-directories rules give by default: $HOME/Desktop. Known only when
/// that folder exists and is not the home folder itself (the desktops that
/// find no desktop folder show the home folder instead).
DesktopFolder desktopfolder();

/// Where the start menu's entries lie: the applications folder of the data
/// folder.
std::optional<std::filesystem::path> programsfolder();

#endif
