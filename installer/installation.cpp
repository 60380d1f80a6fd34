/*
 * Installs the program from an installation set into a target folder and writes a report on the
 * way. `run` starts `steps`, which checks the set and the system's libraries, makes the target,
 * copies the single files, then the folders, and last makes the shortcuts. A failing step ends the
 * run, except that missing shortcuts only bring a warning. Report pieces pass through `add`, which
 * also hands them to the progress callback, while the text of a message box goes into the shared
 * `InstallOutcome`. Files already copied stay after a failure, so the copy steps report how far
 * they came.
 */
#include "installer/installation.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "installer/placefile.h"
#include "installer/shortcut.h"
#include "installer/systempackages.h"

namespace fs = std::filesystem;

namespace {

const char* const commandfailure = "Command failure";

// False also for a path that does not exist, which is why callers can go on to `mkdir` after it.
// `access` judges by the real user's rights, not by the effective user's.
bool readwritable(const std::string& path)
{
  return ::access(path.c_str(), R_OK | W_OK) == 0;
}

bool readable(const std::string& path)
{
  return ::access(path.c_str(), R_OK) == 0;
}

// The box of a set without all its files, naming the folder looked in.
std::string missingfiles(const fs::path& folder)
{
  return "Kestrava files missing in the folder " + folder.string() + ".\r\nInstallation failed.";
}

// The files of the set that the installed programs consist of: its files
// and those of its folders, as paths relative to the set.
std::vector<std::string> setfiles(const fs::path& set)
{
  std::vector<std::string> files;
  for (const SetEntry& entry : installationfiles())
    files.push_back(entry.source);
  for (const SetFolder& folder : installationfolders()) {
    // An error ends the walk of this folder without a message, and the files found so far are
    // kept. The list serves only to find the libraries that the set needs; the copying walks the
    // folders on its own.
    std::error_code error;
    for (fs::recursive_directory_iterator it(set / folder.source, error), end; !error && it != end;
         it.increment(error))
      if (it->is_regular_file(error))
        files.push_back(fs::relative(it->path(), set, error).string());
  }
  return files;
}

// The names of the folders of the set from the `first`-th on, joined.
std::string foldernames(size_t first)
{
  // From 0 this gives "KestravaHelp, Examples", from 1 "Examples", and from 2 an empty text.
  std::string names;
  const auto& folders = installationfolders();
  for (size_t i = first; i < folders.size(); ++i)
    names += folders[i].subfolder + (i + 1 < folders.size() ? ", " : "");
  return names;
}

// `folder` is `set` or lies inside it, after resolving what exists of both.
bool inside(const fs::path& folder, const fs::path& set)
{
  std::error_code error;
  const fs::path a = fs::weakly_canonical(folder, error);
  const fs::path b = fs::weakly_canonical(set, error);
  auto ai = a.begin();
  // The paths are compared by whole elements and not by characters: /opt/set2 is not inside
  // /opt/set, because the element set2 differs from set, while /opt/set/new is.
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

// The report's line on why the folder `path` could not be made.
std::string folderproblem(const std::string& path, const std::error_code& why)
{
  std::error_code error;
  // The same error comes when a parent of the path is the file, so the path itself is looked at
  // before the report calls it one.
  if (why == std::errc::not_a_directory && fs::exists(path, error) && !fs::is_directory(path, error))
    return "(*) Reason : it is a file, not a folder\r\n";
  return "(*) Reason : " + why.message() + "\r\n";
}

// Why the folder `path` could not be made, after the path it concerns: the
// level of it that is a file, or the whole path and the system's reason.
std::string whynofolder(const std::string& path, const std::error_code& why)
{
  if (why == std::errc::not_a_directory) {
    fs::path level;
    // For /srv/a/b with a file at /srv/a, the levels / and /srv pass as folders and /srv/a is the
    // one named.
    for (const fs::path& part : fs::path(path)) {
      level /= part;
      std::error_code error;
      if (fs::exists(level, error) && !fs::is_directory(level, error))
        return level.string() + ": it is a file, not a folder";
    }
  }
  return path + ": " + why.message();
}

// The box that ends an installation whose shortcuts `failed` could not be
// made and `made` could (by their names in the report).
std::string shortcutsmissing(const std::string& target, const std::vector<std::string>& made,
                             const std::vector<std::string>& failed)
{
  // With the desktop icon made and the other not, the text reads "Kestrava is installed in /opt/k
  // with its Desktop Icon; the Start Menu Icon could not be made: the report says why."
  std::string text = "Kestrava is installed in " + target;
  for (size_t i = 0; i < made.size(); ++i)
    text += (i == 0 ? " with its " : " and its ") + made[i];
  for (size_t i = 0; i < failed.size(); ++i)
    text += (i == 0 ? "; the " : " and the ") + failed[i];
  return text + " could not be made: the report says why.\r\n";
}

std::string quoted(const std::string& text)
{
  return '"' + text + '"';
}

} // namespace

const std::vector<SetEntry>& installationfiles()
{
  // An empty subfolder stands for the target itself, and only the file name of the source is kept
  // there. Bin/Brindlehook and Bin/KV2.png so land directly in the target, where `makeshortcuts`
  // expects them; a change of either name or place has to be made there too.
  static const std::vector<SetEntry> files = {
      {"Bin/NoJava.htm", ""},      {"Bin/Brindlehook", ""},   {"Bin/libTavumgga.so", ""},
      {"Bin/libTavudlli.so", ""},  {"Bin/libKesvaDLLRun.so", ""}, {"Bin/libkvplatform.so", ""},
      {"Bin/complete.wav", ""},    {"Bin/KV2.png", ""},
  };
  return files;
}

const std::vector<SetFolder>& installationfolders()
{
  // `copyfolders` works in this order, and its failure text counts on it to name the folders not
  // yet reached.
  static const std::vector<SetFolder> folders = {
      {"Bin/KestravaHelp", "KestravaHelp"},
      {"Bin/Examples", "Examples"},
  };
  return folders;
}

fs::path installationset(const fs::path& current, const fs::path& program)
{
  std::error_code error;
  // The current folder wins when it holds a Bin folder. Otherwise `program` is taken, unless it is
  // empty, in which case the current folder is answered although it has no Bin.
  const bool here = !current.empty() && fs::is_directory(current / "Bin", error);
  return here || program.empty() ? current : program;
}

std::string osname()
{
  utsname names{};
  if (::uname(&names) != 0)
    return "Linux";
  return std::string("Linux ") + names.release;
}

int makefolders(const std::string& path, std::error_code* why)
{
  auto failed = [why](int code, int error) {
    if (why)
      *why = std::error_code(error, std::generic_category());
    return code;
  };
  if (path.empty() || path.front() != '/')
    return failed(1, EINVAL);
  int cuts = 0;
  // Makes the levels above the last one. A failure code counts the slashes after the first: for
  // /a/b/c, a failure at /a gives -1, and one at /a/b or at the last level gives -2. Levels made
  // before a failure are left in place.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    ++cuts;
    const std::string level = path.substr(0, slash);
    // A level that is a readable file passes here and makes a later `mkdir` fail with ENOTDIR;
    // `folderproblem` and `whynofolder` then look for the file behind that error.
    if (!readable(level) && ::mkdir(level.c_str(), 0755) != 0)
      return failed(-cuts, errno);
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode))
      return failed(-cuts, ENOTDIR);
    // Only the last level is tested for writing; for those above it that exist, being readable is
    // enough.
    if (!readwritable(path))
      return failed(-cuts, errno);
    return 0;
  }
  if (::mkdir(path.c_str(), 0755) != 0)
    return failed(-cuts, errno);
  return 0;
}

Installation::Installation(std::function<void(const std::string&)> progress) : progress_(std::move(progress)) {}

void Installation::add(const std::string& piece)
{
  // A report line may reach the callback in parts, such as the name of a check first and its "
  // [OK]" once the check is done.
  report_.addtext(piece.c_str());
  if (progress_)
    progress_(piece);
}

// Runs before anything is made or copied, so a set with a missing file leaves the target
// untouched. The first file or library that is missing ends the check, and those after it are not
// reported.
bool Installation::checkfiles(const InstallRequest& request, InstallOutcome& outcome)
{
  for (const SetEntry& entry : installationfiles()) {
    add("- Check installer file : " + entry.source);
    std::error_code error;
    if (!fs::exists(request.startfolder / entry.source, error)) {
      add(" [Failed]\r\n");
      add("(*) Folder : " + request.startfolder.string() + "\r\n");
      showsbox(outcome, missingfiles(request.startfolder));
      return false;
    }
    add(" [OK]\r\n");
  }
  // The system's libraries that the set's programs and libraries need, by
  // the packages that provide them.
  for (const SystemLibrary& library : systemlibraries(request.startfolder, setfiles(request.startfolder))) {
    add("- Check system package : " + (library.package.empty() ? "(unknown package)" : library.package) + " (" +
        library.name + ")");
    // An empty path marks a library that the loader did not find; an unknown package alone is no
    // failure.
    if (library.path.empty()) {
      add(" [Failed]\r\n");
      add("(*) Needed by " + library.neededby + ", not found by the system's loader\r\n");
      showsbox(outcome, "The system library " + library.name + " that " + library.neededby +
                            " needs is missing.\r\nInstallation failed.");
      return false;
    }
    add(" [OK]\r\n");
  }
  return true;
}

// The reason for a failure goes to the report alone, as this step has no outcome in which to leave
// the text of a box.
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
  // A folder that is already there and usable gets no line in the report. The rest goes to
  // `makefolders`, even a relative path, which it refuses with 1 before it makes anything.
  if (absolute && fs::is_directory(target, error) && readwritable(target))
    return true;
  std::error_code why;
  if (makefolders(target, &why) != 0) {
    add("- Kestrava Folder Creation [Failed]. \r\n");
    add("(*) Path : " + target + "\r\n");
    add(absolute ? folderproblem(target, why) : "(*) The folder must be an absolute path, one that begins with /.\r\n");
    return false;
  }
  add("- Kestrava Folder Creation [Ok]. \r\n");
  return true;
}

bool Installation::copyfiles(const std::string& target, const InstallRequest& request, InstallOutcome& outcome)
{
  add("- Creating QM subfolders : ");
  for (const SetEntry& entry : installationfiles()) {
    // The file goes into the target itself, which `maketarget` has already seen to.
    if (entry.subfolder.empty())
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
    add("- Copy QM File : " + entry.source);
    const fs::path source = request.startfolder / entry.source;
    const fs::path folder = entry.subfolder.empty() ? fs::path(target) : fs::path(target) / entry.subfolder;
    if (const auto failed = placefile(source, folder / source.filename())) {
      add(" [Failed]\r\n");
      add("(*) Cmd copy " + quoted(source.string()) + " " + quoted(folder.string()) + "\r\n");
      // The folders are copied only after the last single file, so a failure here lists them from
      // the first on as not installed.
      copyfailed(*failed, ".", "Not installed: " + entry.source +
                     ", the files after it, the folders " + foldernames(0) +
                     " and the shortcuts; what was there of them before is unchanged.",
                 outcome);
      return false;
    }
    add(" [Ok]\r\n");
  }
  return true;
}

// What is installed is the files marked [Ok] in the report, with
// `installedafter` after them.
void Installation::copyfailed(const PlaceFailure& failure, const std::string& installedafter,
                              const std::string& notinstalled, InstallOutcome& outcome)
{
  // The reason first, at the start of its line, where it shows beside a
  // long path.
  add("(*) Reason : " + failure.reason + "\r\n");
  add("(*) File : " + failure.path.string() + "\r\n");
  // `installedafter` brings its own punctuation, because it follows "above" directly: "." from
  // `copyfiles`, or "; from Examples, 3 file(s)." from `copyfolders`.
  add("(*) Installed: the files marked [Ok] above" + installedafter + "\r\n");
  add("(*) " + notinstalled + "\r\n");
  // The box stands before the report.
  showsbox(outcome, std::string(commandfailure) + "\r\n" + failure.path.string() + ": " + failure.reason + "\r\n" +
                        "Installed: the files marked [Ok] in the report" + installedafter + " " + notinstalled);
}

bool Installation::copyfolders(const std::string& target, const InstallRequest& request, InstallOutcome& outcome)
{
  add("\r\n");
  add("\r\n");
  for (const SetFolder& folder : installationfolders()) {
    const std::string destination = target + "/" + folder.subfolder;
    add("- Copying dir : " + folder.source + "\r\n");
    add("- Target  dir : " + destination + "\r\n");
    std::error_code why;
    if (makefolders(destination, &why) != 0) {
      add("- Folder Creation [Failed]. \r\n");
      add("(*) Path : " + destination + "\r\n");
      add(folderproblem(destination, why));
      return false;
    }
    add("- Folder Creation [Ok]. \r\n");
    const fs::path source = request.startfolder / folder.source;
    // Counts the files that arrived from this folder, so that the failure text can say how much of
    // it is installed.
    int placed = 0;
    if (const auto failed = placefolder(source, destination, placed)) {
      // `folder` refers to the element in the vector itself, so the distance of its address from
      // the start is its index; a copy in the loop would break this. A failure in the first folder
      // gives 1 and names Examples as not installed, one in the second gives 2 and names no
      // further folder.
      const size_t next = static_cast<size_t>(&folder - installationfolders().data()) + 1;
      add(" [Failed]\r\n");
      add("(*) Cmd Xcopy /s /y " + quoted(source.string()) + " " + quoted(destination) + "\r\n");
      copyfailed(*failed, "; from " + folder.subfolder + ", " + std::to_string(placed) + " file(s).",
                 "Not installed: the rest of " + folder.subfolder +
                     (next < installationfolders().size() ? ", the folders " + foldernames(next) : "") +
                     " and the shortcuts; what was there of them before is unchanged.",
                 outcome);
      return false;
    }
    add(" -Command [Ok]\r\n");
  }
  return true;
}

void Installation::reportshortcut(const std::string& name, const std::string& problem, const std::string& place)
{
  add("- " + name + (problem.empty() ? " [Ok]" : " [Failed]"));
  add("\r\n");
  if (!problem.empty())
    add("(*) " + problem + "\r\n");
  // The place is written after a failure too, so that the report shows which folder was tried.
  if (!place.empty())
    add(place + "\r\n");
}

void Installation::makeshortcuts(const std::string& target, const InstallRequest& request, InstallOutcome& outcome)
{
  add("\r\n");
  // A desktop entry starts a program: the launcher, which starts the front end.
  const std::string program = target + "/Brindlehook";
  const std::string icon = target + "/KV2.png";
  const std::string description = "Balancing of mixed-model assembly lines";
  // Makes the desktop entry `entry`: what went wrong, or nothing.
  auto makeentry = [&](const std::string& entry, mode_t mode) -> std::string {
    // `makeshortcut` answers an error number, with 0 for success. The lambda turns it into the
    // convention used below, where an empty text means that the shortcut was made.
    const int error = makeshortcut(program, entry, description, target, icon, mode);
    return error == 0 ? std::string() : entry + ": " + std::error_code(error, std::generic_category()).message();
  };
  // A shortcut's lines in the report, and the name among those made or not.
  std::vector<std::string> made, failed;
  auto report = [&](const std::string& name, const std::string& problem, const std::string& place) {
    reportshortcut(name, problem, place);
    (problem.empty() ? made : failed).push_back(name);
  };

  if (request.desktopicon) {
    std::string problem, place;
    if (request.desktop) {
      // The entry on the desktop is executable, because desktops commonly refuse to start one
      // lying there without that bit; an entry in the start menu needs no such bit.
      problem = makeentry((*request.desktop / "Kestrava.desktop").string(), 0755);
      place = "- Desktop " + request.desktop->string();
    } else {
      problem = request.desktopunknown.empty() ? "No desktop folder." : request.desktopunknown;
    }
    report("Desktop Icon", problem, place);
    add("\r\n");
  } else {
    // A skipped icon enters neither `made` nor `failed`, so it cannot cause the warning at the
    // end.
    add("- Desktop Icon [Skipped]\r\n");
    add("\r\n");
  }

  // This text stands only when `request.programs` is not set. Otherwise the result of making the
  // entry replaces it, and that is empty on success.
  std::string problem = "No start menu folder: neither XDG_DATA_HOME nor HOME is an absolute path.", place;
  if (request.programs) {
    const std::string folder = request.programs->string() + "/Quellmark/Kestrava";
    std::error_code why;
    // The entry is tried only when its folder could be made; otherwise the problem names the level
    // of the path that stood in the way.
    problem = makefolders(folder, &why) != 0 ? whynofolder(folder, why) : makeentry(folder + "/Kestrava.desktop", 0644);
    place = "- Start Menu " + request.programs->string();
  }
  report("Start Menu Icon", problem, place);

  // The programs are in place by now, so this changes only the box: `steps` still answers true and
  // the outcome counts as a success.
  if (!failed.empty()) {
    outcome.title = "Warning";
    outcome.text = shortcutsmissing(target, made, failed);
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
  // "/opt/k//" becomes "/opt/k", while "/" alone is kept. The later steps add their own separator
  // when they build paths from the target.
  while (target.size() > 1 && target.back() == '/')
    target.pop_back();
  // The first step that fails keeps those after it from running, so shortcuts are made only once
  // the launcher and the icon they point to have been copied.
  if (!maketarget(target, request) || !copyfiles(target, request, outcome) ||
      !copyfolders(target, request, outcome))
    return false;
  makeshortcuts(target, request, outcome);
  add("\r\n");
  return true;
}

InstallOutcome Installation::run(const InstallRequest& request)
{
  InstallOutcome outcome;
  outcome.success = steps(request, outcome);
  // Copied by the stored length; a null text leaves the outcome's report empty.
  if (report_.text)
    outcome.report.assign(report_.text, static_cast<size_t>(report_.length));
  return outcome;
}
