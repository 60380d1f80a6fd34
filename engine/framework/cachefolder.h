#ifndef KV_ENGINE_FRAMEWORK_CACHEFOLDER_H
#define KV_ENGINE_FRAMEWORK_CACHEFOLDER_H

#include <string>

/// The engine's own folder for the files it writes for itself: "Kestrava"
/// in $XDG_CACHE_HOME when that is an absolute path, else in ~/.cache
/// ($HOME). A missing folder is made for the owner alone (0700), missing
/// parents too; an existing one must be a folder, not a symbolic link, and
/// belong to this user, and loses any rights of others. Without either
/// variable there is no folder: no shared place such as /tmp stands in.
/// @param folder the folder's path, on success.
/// @param failure why there is no folder, otherwise.
/// @return whether the folder is ready.
bool cachefolder(std::string& folder, std::string& failure);

#endif
