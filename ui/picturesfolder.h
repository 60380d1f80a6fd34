#ifndef KV_UI_PICTURESFOLDER_H
#define KV_UI_PICTURESFOLDER_H

#include <QString>

/// The folder where a picture the user saves goes first: the pictures
/// folder that XDG_PICTURES_DIR names in user-dirs.dirs of the
/// configuration folder ($XDG_CONFIG_HOME when it is an absolute path, else
/// $HOME/.config), "$HOME/..." or an absolute path, when it is a folder and
/// not the home folder itself (desktops that have no pictures folder name
/// the home folder); otherwise the home folder. Empty when neither is known.
QString PicturesFolder();

#endif
