#include "installer/installation.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <system_error>

#include "installer/shortcut.h"

namespace fs = std::filesystem;

namespace {

const char* const missingfiles = "Kestrava files missing in the current folder.\r\nInstallation failed.";
const char* const commandfailure = "Command failure";

bool readwritable(const std::string& path)
{
  return ::access(path.c_str(), R_OK | W_OK) == 0;
}

bool readable(const std::string& path)
{
  return ::access(path.c_str(), R_OK) == 0;
}

// The library a system package provides can be loaded the way the installed
// programs load it.
bool packagepresent(const std::string& library)
{
  void* handle = ::dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle)
    return false;
  ::dlclose(handle);
  return true;
}

// `folder` is `set` or lies inside it, after resolving what exists of both.
bool inside(const fs::path& folder, const fs::path& set)
{
  std::error_code error;
  const fs::path a = fs::weakly_canonical(folder, error);
  const fs::path b = fs::weakly_canonical(set, error);
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty())
      continue; // the empty last element of a path that ends in '/'
    if (ai == a.end() || *ai != *bi)
      return false;
  }
  return true;
}

// The failing step shows an error box with `text`.
void showsbox(InstallOutcome& outcome, const std::string& text)
{
  outcome.title = "Error";
  outcome.text = text;
}

std::string quoted(const std::string& text)
{
  return '"' + text + '"';
}

} // namespace

const std::vector<SetEntry>& installationfiles()
{
  static const std::vector<SetEntry> files = {
      {SetEntry::Kind::file, "Bin/NoJava.htm", "", ""},
      {SetEntry::Kind::file, "Bin/Brindlehook", "", ""},
      {SetEntry::Kind::file, "Bin/libTavumgga.so", "", ""},
      {SetEntry::Kind::file, "Bin/libTavudlli.so", "", ""},
      {SetEntry::Kind::file, "Bin/libKesvaDLLRun.so", "", ""},
      {SetEntry::Kind::package, "libstdc++6", "", "libstdc++.so.6"},
      {SetEntry::Kind::package, "libqt6widgets6", "", "libQt6Widgets.so.6"},
      {SetEntry::Kind::file, "Bin/libkvplatform.so", "", ""},
      {SetEntry::Kind::file, "Bin/complete.wav", "", ""},
      {SetEntry::Kind::file, "Bin/KV2.png", "", ""},
  };
  return files;
}

const std::vector<SetFolder>& installationfolders()
{
  static const std::vector<SetFolder> folders = {
      {"Bin/KestravaHelp", "KestravaHelp"},
      {"Bin/Examples", "Examples"},
  };
  return folders;
}

std::string osname()
{
  utsname names{};
  if (::uname(&names) != 0)
    return "Linux";
  return std::string("Linux ") + names.release;
}

int makefolders(const std::string& path)
{
  if (path.empty() || path.front() != '/')
    return 1;
  int cuts = 0;
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    ++cuts;
    const std::string level = path.substr(0, slash);
    if (!readable(level) && ::mkdir(level.c_str(), 0755) != 0)
      return -cuts;
  }
  if (!readwritable(path) && ::mkdir(path.c_str(), 0755) != 0)
    return -cuts;
  return 0;
}

Installation::Installation(std::function<void(const std::string&)> progress) : progress_(std::move(progress)) {}

void Installation::add(const std::string& piece)
{
  report_.addtext(piece.c_str());
  if (progress_)
    progress_(piece);
}

bool Installation::checkfiles(const InstallRequest& request, InstallOutcome& outcome)
{
  for (const SetEntry& entry : installationfiles()) {
    if (entry.kind == SetEntry::Kind::package) {
      add("- Check system package : " + entry.source + " (" + entry.library + ")");
      if (!packagepresent(entry.library)) {
        add(" [Failed]\r\n");
        showsbox(outcome, "The system package " + entry.source + " is missing.\r\nInstallation failed.");
        return false;
      }
    } else {
      add("- Check installer file : " + entry.source);
      std::error_code error;
      if (!fs::exists(request.startfolder / entry.source, error)) {
        add(" [Failed]\r\n");
        showsbox(outcome, missingfiles);
        return false;
      }
    }
    add(" [OK]\r\n");
  }
  return true;
}

bool Installation::maketarget(const std::string& target, const InstallRequest& request)
{
  const bool absolute = !target.empty() && target.front() == '/';
  // A target in the set would receive the set's folders inside themselves.
  if (absolute && inside(target, request.startfolder)) {
    add("- Kestrava Folder [Refused]: it lies in the installation set. \r\n");
    add("(*) Path : " + target + "\r\n");
    return false;
  }
  std::error_code error;
  if (absolute && fs::is_directory(target, error) && readwritable(target))
    return true;
  if (makefolders(target) != 0) {
    add("- Kestrava Folder Creation [Failed]. \r\n");
    add("(*) Path : " + target + "\r\n");
    return false;
  }
  add("- Kestrava Folder Creation [Ok]. \r\n");
  return true;
}

bool Installation::copyfiles(const std::string& target, const InstallRequest& request, InstallOutcome& outcome)
{
  add("- Creating QM subfolders : ");
  for (const SetEntry& entry : installationfiles()) {
    if (entry.kind != SetEntry::Kind::file || entry.subfolder.empty())
      continue;
    const std::string folder = target + "/" + entry.subfolder;
    if (!readwritable(folder) && ::mkdir(folder.c_str(), 0755) != 0) {
      add(" [Failed]\r\n");
      showsbox(outcome, "Can't create subfolder(s).");
      return false;
    }
  }
  add(" [Ok]\r\n\r\n");

  for (const SetEntry& entry : installationfiles()) {
    if (entry.kind != SetEntry::Kind::file)
      continue;
    add("- Copy QM File : " + entry.source);
    const fs::path source = request.startfolder / entry.source;
    const fs::path folder = entry.subfolder.empty() ? fs::path(target) : fs::path(target) / entry.subfolder;
    const fs::path destination = folder / source.filename();
    std::error_code error;
    const fs::file_status status = fs::symlink_status(source, error);
    if (!error && fs::is_directory(status))
      error = std::make_error_code(std::errc::is_a_directory);
    if (!error)
      fs::copy(source, destination, fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks, error);
    if (error) {
      add(" [Failed]\r\n");
      add("(*) Cmd copy " + quoted(source.string()) + " " + quoted(folder.string()) + ": " + error.message() +
          "\r\n");
      showsbox(outcome, commandfailure);
      return false;
    }
    add(" [Ok]\r\n");
  }
  return true;
}

bool Installation::copyfolders(const std::string& target, const InstallRequest& request, InstallOutcome& outcome)
{
  add("\r\n");
  add("\r\n");
  for (const SetFolder& folder : installationfolders()) {
    const std::string destination = target + "/" + folder.subfolder;
    add("- Copying dir : " + folder.source + "\r\n");
    add("- Target  dir : " + destination + "\r\n");
    if (makefolders(destination) != 0) {
      add("- Folder Creation [Failed]. \r\n");
      add("(*) Path : " + destination + "\r\n");
      return false;
    }
    add("- Folder Creation [Ok]. \r\n");
    const fs::path source = request.startfolder / folder.source;
    std::error_code error;
    if (!fs::is_directory(source, error) && !error)
      error = std::make_error_code(std::errc::not_a_directory);
    if (!error)
      fs::copy(source, destination,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks,
               error);
    if (error) {
      add(" [Failed]\r\n");
      add("(*) Cmd Xcopy /s /y " + quoted(source.string()) + " " + quoted(destination) + ": " + error.message() +
          "\r\n");
      showsbox(outcome, commandfailure);
      return false;
    }
    add(" -Command [Ok]\r\n");
  }
  return true;
}

void Installation::makeshortcuts(const std::string& target, const InstallRequest& request)
{
  add("\r\n");
  // A desktop entry starts a program: the launcher, which starts the front end.
  const std::string program = target + "/Brindlehook";
  const std::string icon = target + "/KV2.png";
  const std::string description = "Balancing of mixed-model assembly lines";

  if (request.desktopicon) {
    if (request.desktop) {
      const std::string entry = (*request.desktop / "Kestrava.desktop").string();
      const int failed = makeshortcut(program, entry, description, target, icon, 0755);
      add(failed == 0 ? "- Desktop Icon [Ok]" : "- Desktop Icon [Failed]");
      add("\r\n");
      if (failed != 0)
        add("(*) " + entry + ": " + std::error_code(failed, std::generic_category()).message() + "\r\n");
      add("- Desktop " + request.desktop->string() + "\r\n");
    } else {
      add("- Desktop Icon [Failed]");
      add("\r\n(*) " + request.desktopunknown);
    }
    add("\r\n");
  } else {
    add("- Desktop Icon [Skipped]\r\n");
    add("\r\n");
  }

  if (request.programs) {
    const std::string folder = request.programs->string() + "/Quellmark/Kestrava";
    if (makefolders(folder) != 0) {
      add("- Start Menu Icon [Failed]");
    } else {
      const int failed = makeshortcut(program, folder + "/Kestrava.desktop", description, target, icon, 0644);
      add(failed == 0 ? "- Start Menu Icon [Ok]" : "- Start Menu Icon [Failed]");
      add("\r\n");
      add("- Start Menu " + request.programs->string() + "\r\n");
    }
  } else {
    add("- Start Menu Icon [Failed]");
  }
}

bool Installation::steps(const InstallRequest& request, InstallOutcome& outcome)
{
  add("Kestrava Installation Report\r\n");
  add("----------------------------\r\n");
  add("\r\n");
  add("- OS : " + osname() + "\r\n\r\n");
  std::error_code error;
  if (!fs::is_directory(request.startfolder, error)) {
    add("(*) Internal Error (2).\r\n");
    return false;
  }
  if (!checkfiles(request, outcome))
    return false;
  // The folder edit box's text, without the separators it may end with.
  std::string target = request.target;
  while (target.size() > 1 && target.back() == '/')
    target.pop_back();
  if (!maketarget(target, request) || !copyfiles(target, request, outcome) ||
      !copyfolders(target, request, outcome))
    return false;
  makeshortcuts(target, request);
  add("\r\n");
  return true;
}

InstallOutcome Installation::run(const InstallRequest& request)
{
  InstallOutcome outcome;
  outcome.success = steps(request, outcome);
  if (report_.text)
    outcome.report.assign(report_.text, static_cast<size_t>(report_.length));
  return outcome;
}
