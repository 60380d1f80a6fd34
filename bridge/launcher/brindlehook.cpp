// Brindlehook [jar]: starts the Java front end. Without an argument it checks
// that a Java runtime answers, offers the instructions page when none does,
// and starts "Kestrava.jar" from the current folder; with the path of a jar
// it starts that jar in the jar's folder. Every step is printed on the
// standard output. An archive to start that is not there, or a java that
// cannot be started, is said in a box (on the standard error without a
// display) and ends the launcher with exit code 1; the exit code is 0
// otherwise.
#include <QApplication>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bridge/launcher/launcherprompts.h"
#include "platform/prompts/displayprobe.h"
#include "platform/prompts/prompts.h"
#include "platform/spawn.h"
#include "platform/urlopener.h"

namespace {

namespace fs = std::filesystem;

const char* const nojavatext = "You don't seem to have a valid Java Machine installed on your computer";
const char* const instructionsquestion = "Do you want to read the instructions to get A valid Java Machine ?";

void say(const std::string& text)
{
  std::fputs(text.c_str(), stdout);
  // The programs started next write to the same output.
  std::fflush(stdout);
}

kvp::SpawnRequest javarequest(const std::vector<std::string>& argv, const std::string& folder)
{
  kvp::SpawnRequest request;
  request.argv = argv;
  request.folder = folder;
  request.searchpath = true;
  return request;
}

int runjava(const std::vector<std::string>& argv, const std::string& folder)
{
  return kvp::runprocess(javarequest(argv, folder));
}

std::string commandtext(const std::vector<std::string>& argv)
{
  std::string text;
  for (const std::string& argument : argv)
    text += (text.empty() ? "" : " ") + argument;
  return text;
}

// The instructions page shipped beside the launcher.
fs::path instructionspage()
{
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).parent_path() / "NoJava.htm";
}

std::string fileaddress(const fs::path& page)
{
  return QUrl::fromLocalFile(QString::fromStdString(page.string())).toString(QUrl::FullyEncoded).toStdString();
}

// The application of the launcher's boxes, under their caption.
std::unique_ptr<QApplication> boxapplication(int& argc, char** argv)
{
  auto application = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationName("Kestrava Start Error");
  if (qEnvironmentVariableIsEmpty("KV_PROMPT_SCRIPT"))
    installprompts(std::make_unique<LauncherPrompts>());
  return application;
}

// Tells the user that no Java runtime answers and asks whether to read the
// instructions. Without a display the texts go to the standard error and
// the answer is No.
bool wantsinstructions(int argc, char** argv)
{
  if (!displayproblem().empty()) {
    std::fprintf(stderr, "%s\n%s No\n", nojavatext, instructionsquestion);
    return false;
  }
  const auto application = boxapplication(argc, argv);
  prompts().message(BoxKind::warning, nojavatext, ButtonOk);
  const bool yes = prompts().message(BoxKind::warning, instructionsquestion, ButtonYes | ButtonNo) == ButtonYes;
  if (yes && !kvp::urlopener().open(fileaddress(instructionspage()))) {
    // The page's path, also for a user who reads the output.
    const std::string text = "No program was found that opens the instructions page (xdg-open). The page is " +
                             instructionspage().string();
    say(text + "\n");
    prompts().message(BoxKind::warning, QString::fromStdString(text), ButtonOk);
  }
  return yes;
}

// Tells the user `text` in a box (on the standard error without a display).
void tell(int argc, char** argv, const std::string& text)
{
  if (!displayproblem().empty()) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  const auto application = boxapplication(argc, argv);
  prompts().message(BoxKind::warning, QString::fromStdString(text), ButtonOk);
}

// Whether the archive `jar` lies in `folder`; when it does not, the user is
// told so, naming both.
bool archivethere(int argc, char** argv, const std::string& jar, const std::string& folder)
{
  std::error_code error;
  if (fs::is_regular_file(fs::path(folder) / jar, error))
    return true;
  tell(argc, argv, "Can't find the archive " + jar + " to start in the folder " + folder + ".");
  return false;
}

} // namespace

int main(int argc, char** argv)
{
  say("start\n");
  std::vector<std::string> command;
  std::string folder, jar;
  if (argc < 2) {
    const int result = runjava({"java", "-version"}, {});
    say("Result " + std::to_string(result) + "\n");
    if (result != 0) {
      wantsinstructions(argc, argv);
      return 0;
    }
    std::error_code error;
    folder = fs::current_path(error).string();
    jar = "Kestrava.jar";
    command = {"java", "-jar", "-Xmx128m", jar};
  } else {
    // The jar starts in its own folder; a path without a folder part names a
    // jar in the current folder.
    const std::string argument = argv[1];
    const size_t cut = argument.rfind('/');
    std::error_code error;
    folder = cut == std::string::npos ? fs::current_path(error).string() : cut == 0 ? "/" : argument.substr(0, cut);
    say("cd " + folder + "\n");
    jar = cut == std::string::npos ? argument : argument.substr(cut + 1);
    command = {"java", "-jar", jar};
  }
  if (!archivethere(argc, argv, jar, folder))
    return 1;
  say(commandtext(command));
  const kvp::Spawned java = kvp::spawnprocess(javarequest(command, folder));
  if (java.pid < 0) {
    say("\n");
    tell(argc, argv, "Java could not be started: " + std::string(std::strerror(java.error)) +
                         " (java, on the search path " + (std::getenv("PATH") ? std::getenv("PATH") : "") +
                         ").");
    return 1;
  }
  kvp::waitexit(java.pid);
  say("end\n");
  return 0;
}
