#ifndef KV_INSTALLER_INSTALLATION_H
#define KV_INSTALLER_INSTALLATION_H

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/text/qmstring.h"

/// One entry of the installation set: a file of the set (its path relative
/// to the folder the installer was started in, and the subfolder of the
/// target folder it goes to), or a system package that the installed
/// programs need, found by the library it provides.
struct SetEntry {
  enum class Kind { file, package } kind;
  std::string source;    // file: its path in the set; package: the package's name
  std::string subfolder; // file: below the target folder (empty: the target folder itself)
  std::string library;   // package: the library it provides
};

/// A folder of the set copied with its whole contents into a subfolder of
/// the target folder.
struct SetFolder {
  std::string source;
  std::string subfolder;
};

const std::vector<SetEntry>& installationfiles();
const std::vector<SetFolder>& installationfolders();

/// "Linux " and the kernel's release.
std::string osname();

/// Creates the folder `path` and every missing level above it. Answers 0
/// when done, 1 for a path that is not absolute (not done), -k when the
/// level cut at the k-th '/' after the root cannot be created, and minus
/// the number of those cuts when the whole path cannot.
int makefolders(const std::string& path);

/// What an installation is asked to do.
struct InstallRequest {
  std::filesystem::path startfolder;            // the installation set
  std::string target;                           // the folder edit box's text
  bool desktopicon = true;
  std::optional<std::filesystem::path> desktop;  // the desktop folder, when known
  std::string desktopunknown;                    // without one: why
  std::optional<std::filesystem::path> programs; // the start menu's folder, when known
};

/// How it ended: the whole report, and for a failing step that shows a box
/// its title and text.
struct InstallOutcome {
  bool success = false;
  std::string title, text;
  std::string report;
};

/// The installation of the set into the target folder with its shortcuts.
/// It stops at the first failing step; what was copied stays. Every step is
/// added to the report, which `progress` receives piece by piece as it grows.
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
  void makeshortcuts(const std::string& target, const InstallRequest& request);

  std::function<void(const std::string&)> progress_;
  QMString report_;
};

#endif
