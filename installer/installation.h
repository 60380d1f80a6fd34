#ifndef KV_INSTALLER_INSTALLATION_H
#define KV_INSTALLER_INSTALLATION_H

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/text/qmstring.h"
#include "installer/placefile.h"

/// One file of the installation set: its path relative to the folder of
/// the set, and the subfolder of the target folder it goes to.
struct SetEntry {
  std::string source;
  std::string subfolder; // below the target folder (empty: the target folder itself)
};

/// A folder of the set copied with its whole contents into a subfolder of
/// the target folder.
struct SetFolder {
  std::string source;
  std::string subfolder;
};

const std::vector<SetEntry>& installationfiles();
const std::vector<SetFolder>& installationfolders();

/// The folder that holds the installation set: `current` (the folder the
/// installer is started in) when its set folder "Bin" is there, else the
/// folder of the installer program, `program` (a file manager starts a
/// program in the home folder).
std::filesystem::path installationset(const std::filesystem::path& current, const std::filesystem::path& program);

/// "Linux " and the kernel's release.
std::string osname();

/// Creates the folder `path` and every missing level above it. Answers 0
/// when done, 1 for a path that is not absolute (not done), -k when the
/// level cut at the k-th '/' after the root cannot be created, and minus
/// the number of those cuts when the whole path cannot be created, or is
/// there but is no folder or cannot be read and written.
/// `why`: when given, receives the system's reason for a failure.
int makefolders(const std::string& path, std::error_code* why = nullptr);

/// What an installation is asked to do.
struct InstallRequest {
  std::filesystem::path startfolder;            // the installation set
  std::string target;                           // the folder edit box's text
  bool desktopicon = true;
  std::optional<std::filesystem::path> desktop;  // the desktop folder, when known
  std::string desktopunknown;                    // without one: why
  std::optional<std::filesystem::path> programs; // the start menu's folder, when known
};

/// How it ended: the whole report, and the title and text of the box that
/// the installation shows: a failing step's, or on success the warning that
/// a shortcut could not be made.
struct InstallOutcome {
  bool success = false;
  std::string title, text;
  std::string report;
};

/// The installation of the set into the target folder with its shortcuts.
/// Each file is written beside the one it replaces and renamed over it, so
/// a running installed program keeps its files. It stops at the first
/// failing step, saying which file failed and why and what is installed;
/// what was copied stays. Every step is added to the report, which
/// `progress` receives piece by piece as it grows.
///
/// Thread: any one thread at a time; `progress` is called on it.
class Installation {
public:
  explicit Installation(std::function<void(const std::string&)> progress);
  InstallOutcome run(const InstallRequest& request);

private:
  void add(const std::string& piece);
  bool steps(const InstallRequest& request, InstallOutcome& outcome);
  bool checkfiles(const InstallRequest& request, InstallOutcome& outcome);
  bool maketarget(const std::string& target, const InstallRequest& request);
  bool copyfiles(const std::string& target, const InstallRequest& request, InstallOutcome& outcome);
  bool copyfolders(const std::string& target, const InstallRequest& request, InstallOutcome& outcome);
  void copyfailed(const PlaceFailure& failure, const std::string& installedafter, const std::string& notinstalled,
                  InstallOutcome& outcome);
  void makeshortcuts(const std::string& target, const InstallRequest& request, InstallOutcome& outcome);
  void reportshortcut(const std::string& name, const std::string& problem, const std::string& place);

  std::function<void(const std::string&)> progress_;
  QMString report_;
};

#endif
