// Brindlehook [jar]: starts the Java front end. Without an argument it checks
// that a Java runtime answers, offers the instructions page when none does,
// and starts "Kestrava.jar" from the current folder; with the path of a jar
// it starts that jar in the jar's folder. Every step is printed on the
// standard output; the exit code is always 0.
#include <QApplication>
#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

int runjava(const std::vector<std::string>& argv, const std::string& folder)
{
  kvp::SpawnRequest request;
  request.argv = argv;
  request.folder = folder;
  request.searchpath = true;
  return kvp::runprocess(request);
}

std::string commandtext(const std::vector<std::string>& argv)
{
  std::string text;
  for (const std::string& argument : argv)
    text += (text.empty() ? "" : " ") + argument;
  return text;
}

// The instructions page shipped beside the launcher, as a file address.
std::string instructionsaddress()
{
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  const fs::path page = self.parent_path() / "NoJava.htm";
  return QUrl::fromLocalFile(QString::fromStdString(page.string())).toString(QUrl::FullyEncoded).toStdString();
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
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kestrava Start Error");
  prompts().message(BoxKind::warning, nojavatext, ButtonOk);
  return prompts().message(BoxKind::warning, instructionsquestion, ButtonYes | ButtonNo) == ButtonYes;
}

} // namespace

int main(int argc, char** argv)
{
  say("start\n");
  std::vector<std::string> command;
  std::string folder;
  if (argc < 2) {
    const int result = runjava({"java", "-version"}, {});
    say("Result " + std::to_string(result) + "\n");
    if (result != 0) {
      if (wantsinstructions(argc, argv))
        kvp::urlopener().open(instructionsaddress());
      return 0;
    }
    command = {"java", "-jar", "-Xmx128m", "Kestrava.jar"};
  } else {
    // The jar starts in its own folder; a path without a folder part names a
    // jar in the current folder.
    const std::string jar = argv[1];
    const size_t cut = jar.rfind('/');
    std::error_code error;
    folder = cut == std::string::npos ? fs::current_path(error).string() : cut == 0 ? "/" : jar.substr(0, cut);
    say("cd " + folder + "\n");
    command = {"java", "-jar", cut == std::string::npos ? jar : jar.substr(cut + 1)};
  }
  say(commandtext(command));
  runjava(command, folder);
  say("end\n");
  return 0;
}
