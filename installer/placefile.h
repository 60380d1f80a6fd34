#ifndef KV_INSTALLER_PLACEFILE_H
#define KV_INSTALLER_PLACEFILE_H

#include <filesystem>
#include <optional>
#include <string>

/// Why a file could not be put in place: the file concerned and the
/// system's reason.
struct PlaceFailure {
  std::filesystem::path path;
  std::string reason;
};

/// Puts a copy of the file `source` (its content and permission bits, or a
/// symbolic link as a link) at `destination`. The copy is written as a new
/// file beside the destination and then renamed over it, so a program that
/// has the old file open or mapped (a running program, a loaded library)
/// keeps the old file whole, and the destination is never half written.
/// Returns: nothing when done, else the failure; the destination is then as
///   it was and nothing is left beside it.
std::optional<PlaceFailure> placefile(const std::filesystem::path& source, const std::filesystem::path& destination);

/// Puts a copy of the folder `source` with everything below it into the
/// folder `destination` (which it creates when missing), each file by
/// `placefile`, files that are there and not in the source left alone.
/// `placed` counts the files put in place, also when it fails halfway.
std::optional<PlaceFailure> placefolder(const std::filesystem::path& source, const std::filesystem::path& destination,
                                        int& placed);

#endif
