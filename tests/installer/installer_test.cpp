#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "installer/disclaimer.h"
#include "installer/installation.h"
#include "installer/jpegimage.h"
#include "installer/mainform.h"
#include "installer/message.h"
#include "platform/prompts/scriptedprompts.h"
#include "tests/launcher/fakejava.h"

namespace {

namespace fs = std::filesystem;

class QtEnvironment : public testing::Environment {
public:
  void SetUp() override
  {
    static int argc = 1;
    static char name[] = "installer_tests";
    static char* argv[] = {name, nullptr};
    // Qt's own event dispatcher, not GLib's: the painter's helper threads
    // come and go over the many installations, and GLib hands its memory
    // from one thread to the next under locks that the thread sanitizer
    // does not see.
    ::setenv("QT_NO_GLIB", "1", 1);
    application_ = new QApplication(argc, argv);
  }
  void TearDown() override { delete application_; }

private:
  QApplication* application_ = nullptr;
};

const auto* registered = testing::AddGlobalTestEnvironment(new QtEnvironment);

const fs::path stagedset = KV_INSTALLER_SET;

std::string slurp(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

mode_t modeof(const fs::path& path)
{
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// A desktop entry's key, its string escapes undone.
std::string entryvalue(const fs::path& file, const std::string& key)
{
  for (const std::string& line : kvtest::filelines(file))
    if (line.starts_with(key + "=")) {
      std::string value;
      const std::string raw = line.substr(key.size() + 1);
      for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
          const char e = raw[++i];
          value += e == 's' ? ' ' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        } else {
          value += raw[i];
        }
      }
      return value;
    }
  return "(no " + key + ")";
}

// The arguments of an Exec value: blanks separate them outside double
// quotes; inside, a backslash takes the next '"', '`', '$' or '\\' as it is;
// "%%" is a '%'. A reserved character where the rules do not allow it makes
// the value invalid: no arguments.
std::vector<std::string> execarguments(const std::string& exec)
{
  const std::string reserved = "\t\n\"'\\><~|&;$*?#()`";
  const std::string escapable = "\"`$\\";
  std::vector<std::string> arguments;
  std::string current;
  bool inargument = false, quoted = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (c == '%') {
      if (i + 1 >= exec.size() || exec[i + 1] != '%')
        return {};
      current += '%';
      ++i;
      inargument = true;
    } else if (quoted && c == '\\') {
      if (i + 1 >= exec.size() || escapable.find(exec[i + 1]) == std::string::npos)
        return {};
      current += exec[++i];
    } else if (c == '"') {
      quoted = !quoted;
      inargument = true;
    } else if (quoted && (c == '`' || c == '$')) {
      return {};
    } else if (!quoted && c == ' ') {
      if (inargument)
        arguments.push_back(current);
      current.clear();
      inargument = false;
    } else if (!quoted && reserved.find(c) != std::string::npos) {
      return {};
    } else {
      current += c;
      inargument = true;
    }
  }
  if (quoted)
    return {};
  if (inargument)
    arguments.push_back(current);
  return arguments;
}

// The files below `folder`, by their paths relative to it.
std::vector<fs::path> filesbelow(const fs::path& folder)
{
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (!entry.is_directory())
      files.push_back(fs::relative(entry.path(), folder));
  return files;
}

std::string scripttext(const std::string& text)
{
  std::string out;
  for (char c : text)
    out += c == '\\' || c == '|' ? std::string("\\") + c : std::string(1, c);
  return out;
}

struct Outcome {
  std::vector<std::string> report; // the memo's lines
  QStringList transcript;
  bool unexpectedprompt = false;
  bool scriptdone = false;
  std::vector<bool> tabsvisible;
  bool reportfits = false; // the memo shows its lines whole, without scrolling sideways
};

class InstallerTest : public testing::Test {
protected:
  void SetUp() override
  {
    root_ = fs::temp_directory_path() / ("kvinstaller-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    root_ = fs::canonical(root_);
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},           {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"},  {"XDG_RUNTIME_DIR", "runtime"}};
    for (auto [variable, name] : folders) {
      fs::create_directories(root_ / name);
      ::setenv(variable, (root_ / name).c_str(), 1);
    }
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    fs::create_directories(root_ / "home" / "Desktop");
    setdesktop("$HOME/Desktop");
    fs::copy(stagedset, set(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path set() const { return root_ / "set"; }
  fs::path desktopentry() const { return root_ / "home" / "Desktop" / "Kestrava.desktop"; }
  fs::path menuentry() const { return root_ / "data" / "applications" / "Quellmark" / "Kestrava" / "Kestrava.desktop"; }

  void setdesktop(const std::string& value)
  {
    std::ofstream(root_ / "config" / "user-dirs.dirs") << "# written by the test\nXDG_DESKTOP_DIR=\"" << value
                                                       << "\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n";
  }

  // Starts the installer in the set folder, agrees to the disclaimer and goes
  // through the pages: the target chosen with the browse button (`browse`)
  // or typed, the desktop icon as asked, then waits for the installation.
  Outcome install(const std::string& target, bool desktopicon, const std::string& boxes, bool browse = false)
  {
    std::string script = browse ? "folder | =" + scripttext(target) + " | Select Kestrava's Programs folder\n" : "";
    auto scripted = std::make_unique<ScriptedPrompts>(QString::fromStdString(script + boxes));
    ScriptedPrompts* prompts = scripted.get();
    installprompts(std::move(scripted));

    const fs::path before = fs::current_path();
    fs::current_path(set());
    TDisclaim disclaimer;
    TMForm wizard(&disclaimer);
    disclaimer.setwizard(&wizard);
    fs::current_path(before);
    disclaimer.show();
    disclaimer.findChild<QPushButton*>("ButtonAgree")->click();
    EXPECT_FALSE(disclaimer.isVisible());
    EXPECT_TRUE(wizard.isVisible());
    auto* pages = wizard.findChild<QTabWidget*>("MainCtrl");
    EXPECT_EQ(pages->currentWidget()->objectName(), "Step1");
    EXPECT_FALSE(pages->isTabVisible(1));
    wizard.findChild<QPushButton*>("NextStep1")->click();
    EXPECT_EQ(pages->currentWidget()->objectName(), "Step2");
    auto* path = wizard.findChild<QLineEdit*>("QMPathEdit");
    EXPECT_EQ(path->text().toStdString(), (root_ / "data" / "Quellmark" / "Kestrava").string());
    if (browse)
      wizard.findChild<QPushButton*>("Step2Browse")->click();
    else
      path->setText(QString::fromStdString(target));
    EXPECT_EQ(path->text().toStdString(), target);
    wizard.findChild<QPushButton*>("NextStep2")->click();
    EXPECT_EQ(pages->currentWidget()->objectName(), "Step3");
    auto* icon = wizard.findChild<QCheckBox*>("DeskIconCheckBox");
    EXPECT_TRUE(icon->isChecked());
    icon->setChecked(desktopicon);
    wizard.findChild<QPushButton*>("NextStep3")->click();
    EXPECT_EQ(pages->currentWidget()->objectName(), "Step4");
    // While it runs the pages stay where they are.
    EXPECT_TRUE(wizard.installing());
    EXPECT_FALSE(wizard.findChild<QPushButton*>("BackStep3")->isEnabled());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (wizard.installing() && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(wizard.installing());

    Outcome outcome;
    auto* memo = wizard.findChild<QPlainTextEdit*>("MemoLog");
    QCoreApplication::processEvents();
    outcome.reportfits = memo->isVisible() && memo->horizontalScrollBar()->maximum() == 0;
    for (const QString& line : wizard.report().split('\n'))
      outcome.report.push_back(line.toStdString());
    outcome.transcript = prompts->transcript();
    outcome.unexpectedprompt = prompts->failed();
    outcome.scriptdone = prompts->finished();
    for (int page = 0; page < 4; ++page)
      outcome.tabsvisible.push_back(pages->isTabVisible(page));
    installprompts(nullptr);
    return outcome;
  }

  fs::path root_;
};

const std::string success = "information | ok | Kestrava install success.\\r\\n";

// A box's line in the transcript.
std::string boxline(const std::string& kind, const std::string& text)
{
  std::string escaped;
  for (char c : text)
    escaped += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : scripttext(std::string(1, c));
  return kind + " | ok | " + escaped;
}

// What the box of a failed copy says of what is installed (the files marked
// in the report behind it), and the report's lines that say it.
std::string notinstalledafter(const std::string& file)
{
  return "Not installed: " + file +
         ", the files after it, the folders KestravaHelp, Examples and the shortcuts; what was there of them before "
         "is unchanged.";
}
std::string leftafterfile(const std::string& file)
{
  return "Installed: the files marked [Ok] in the report. " + notinstalledafter(file);
}
const std::string notinstalled = "error | ok | Kestrava did not install properly. Check all the previous steps.";

std::string osline()
{
  utsname names{};
  ::uname(&names);
  return std::string("- OS : Linux ") + names.release;
}

// Through every page into a folder whose name holds blanks, quotes, '%', '$'
// and a backslash: the report in order, the set's files byte for byte with
// their modes, and shortcuts whose Exec line starts the installed launcher.
TEST_F(InstallerTest, InstallsTheSetWithItsShortcuts)
{
  const std::string target = (root_ / "Kest rava \"q\" 100% $HOME `x` b\\s").string();
  const Outcome outcome = install(target, true, success + "\n", true);
  EXPECT_FALSE(outcome.unexpectedprompt);
  EXPECT_TRUE(outcome.scriptdone);
  EXPECT_EQ(outcome.tabsvisible, (std::vector<bool>{false, false, false, true}));

  std::vector<std::string> expected = {"Kestrava Installation Report", "----------------------------", "", osline(),
                                       ""};
  const std::vector<std::string> files = {"NoJava.htm",       "Brindlehook",         "libTavumgga.so",
                                          "libTavudlli.so",   "libKesvaDLLRun.so",   "libkvplatform.so",
                                          "complete.wav",     "KV2.png"};
  for (const std::string& file : files)
    expected.push_back("- Check installer file : Bin/" + file + " [OK]");
  // The system packages follow, one line for each library that the set's
  // programs need and the set does not hold (the sanitizer builds need more
  // than the others): among them those of the help browser.
  std::vector<std::string> packages;
  for (const std::string& line : outcome.report)
    if (line.starts_with("- Check system package : "))
      packages.push_back(line);
  for (const char* line : {"libstdc++6 (libstdc++.so.6)", "libqt6widgets6 (libQt6Widgets.so.6)",
                           "libqt6network6 (libQt6Network.so.6)", "libqt6gui6 (libQt6Gui.so.6)", "libc6 (libc.so.6)"})
    EXPECT_NE(std::find(packages.begin(), packages.end(), "- Check system package : " + std::string(line) + " [OK]"),
              packages.end())
        << line;
  for (const std::string& line : packages) {
    EXPECT_TRUE(line.ends_with(") [OK]")) << line;
    EXPECT_EQ(std::count(packages.begin(), packages.end(), line), 1) << line;
    // The set's own libraries are no system packages.
    EXPECT_EQ(line.find("kvplatform"), std::string::npos) << line;
    EXPECT_EQ(line.find("Tavumgga"), std::string::npos) << line;
  }
  expected.insert(expected.end(), packages.begin(), packages.end());
  expected.push_back("- Kestrava Folder Creation [Ok]. ");
  expected.push_back("- Creating QM subfolders :  [Ok]");
  expected.push_back("");
  for (const std::string& file : files)
    expected.push_back("- Copy QM File : Bin/" + file + " [Ok]");
  expected.insert(expected.end(), {"", ""});
  for (const std::string folder : {"KestravaHelp", "Examples"}) {
    expected.push_back("- Copying dir : Bin/" + folder);
    expected.push_back("- Target  dir : " + target + "/" + folder);
    expected.push_back("- Folder Creation [Ok]. ");
    expected.push_back(" -Command [Ok]");
  }
  expected.insert(expected.end(), {"", "- Desktop Icon [Ok]", "- Desktop " + (root_ / "home" / "Desktop").string(),
                                   "", "- Start Menu Icon [Ok]",
                                   "- Start Menu " + (root_ / "data" / "applications").string(), "", ""});
  EXPECT_EQ(outcome.report, expected);

  for (const std::string& file : files) {
    const fs::path source = set() / "Bin" / file, copy = fs::path(target) / file;
    EXPECT_EQ(slurp(copy), slurp(source)) << file;
    EXPECT_EQ(modeof(copy), modeof(source)) << file;
  }
  for (const std::string folder : {"KestravaHelp", "Examples"}) {
    const std::vector<fs::path> sources = filesbelow(set() / "Bin" / folder);
    EXPECT_EQ(filesbelow(fs::path(target) / folder).size(), sources.size()) << folder;
    for (const fs::path& file : sources) {
      EXPECT_EQ(slurp(fs::path(target) / folder / file), slurp(set() / "Bin" / folder / file)) << file;
      EXPECT_EQ(modeof(fs::path(target) / folder / file), modeof(set() / "Bin" / folder / file)) << file;
    }
  }
  EXPECT_EQ(filesbelow(fs::path(target) / "Examples").size(), 2u);

  EXPECT_EQ(modeof(desktopentry()), 0755u);
  EXPECT_EQ(modeof(menuentry()), 0644u);
  EXPECT_EQ(slurp(desktopentry()), slurp(menuentry()));
  const std::vector<std::string> entry = kvtest::filelines(desktopentry());
  EXPECT_EQ(entry.front(), "[Desktop Entry]");
  for (const char* line : {"Type=Application", "Terminal=false"})
    EXPECT_NE(std::find(entry.begin(), entry.end(), line), entry.end()) << line;
  EXPECT_EQ(entryvalue(desktopentry(), "Path"), target);
  EXPECT_EQ(entryvalue(desktopentry(), "Icon"), target + "/KV2.png");
  const std::vector<std::string> argv = execarguments(entryvalue(desktopentry(), "Exec"));
  ASSERT_EQ(argv, (std::vector<std::string>{target + "/Brindlehook"}));

  // The desktop starts the entry's program in its folder: the launcher
  // checks java and, as the set holds no front-end archive, says that it
  // finds none there; with the one the user puts into the folder it starts
  // the front end there.
  fs::create_directories(root_ / "bin");
  kvtest::writefakejava(root_ / "bin", root_ / "record");
  const std::string missing = "Can't find the archive Kestrava.jar to start in the folder " + target + ".";
  std::ofstream(root_ / "boxes") << "warning | ok | " << scripttext(missing) << "\n";
  const kvtest::Captured refused =
      kvtest::runcaptured(argv, entryvalue(desktopentry(), "Path"),
                          {"PATH=" + (root_ / "bin").string(), "KV_PROMPT_SCRIPT=" + (root_ / "boxes").string(),
                           "KV_PROMPT_TRANSCRIPT=" + (root_ / "transcript").string()});
  EXPECT_EQ(refused.exitcode, 1);
  EXPECT_EQ(refused.output, "start\nResult 0\n");
  EXPECT_EQ(kvtest::filelines(root_ / "transcript"),
            (std::vector<std::string>{"warning | ok | " + scripttext(missing)}));
  fs::remove(root_ / "record");
  std::ofstream(fs::path(target) / "Kestrava.jar") << "PK";
  const kvtest::Captured run =
      kvtest::runcaptured(argv, entryvalue(desktopentry(), "Path"), {"PATH=" + (root_ / "bin").string()});
  EXPECT_EQ(run.exitcode, 0);
  EXPECT_EQ(run.output, "start\nResult 0\njava -jar -Xmx128m Kestrava.jarend\n");
  EXPECT_EQ(kvtest::filelines(root_ / "record"),
            (std::vector<std::string>{"java", "arg -version", "cwd " + target, "java", "arg -jar", "arg -Xmx128m",
                                      "arg Kestrava.jar", "cwd " + target}));
}

// The report's lines `block` follow one another in `report` (at its end when
// `last`).
bool hasblock(const std::vector<std::string>& report, const std::vector<std::string>& block, bool last)
{
  if (block.size() > report.size())
    return false;
  if (last) {
    // The memo ends with the line end of the last line.
    const size_t end = report.size() - (report.back().empty() ? 1 : 0);
    return end >= block.size() && std::equal(block.begin(), block.end(), report.begin() + (end - block.size()));
  }
  return std::search(report.begin(), report.end(), block.begin(), block.end()) != report.end();
}

// The report, the boxes and the files for each of a table of cases, each
// in a home of its own.
struct ReportCase {
  std::string name;
  std::function<void()> prepare;
  std::string target;
  bool desktopicon;
  std::vector<std::string> block; // lines that follow one another in the report
  bool last;                      // the block ends the report
  std::string command;            // the start of a "(*) Cmd " line the report holds, if any
  std::vector<std::string> boxes; // the transcript
  std::function<void()> check;
};

class InstallerReportTest : public InstallerTest {
protected:
  void runcases(const std::vector<ReportCase>& cases)
  {
    for (const ReportCase& c : cases) {
      SCOPED_TRACE(c.name);
      TearDown();
      SetUp();
      c.prepare();
      std::string boxes;
      for (const std::string& box : c.boxes)
        boxes += box + "\n";
      const Outcome outcome = install(c.target, c.desktopicon, boxes);
      EXPECT_TRUE(hasblock(outcome.report, c.block, c.last));
      if (!c.command.empty()) {
        EXPECT_TRUE(std::any_of(outcome.report.begin(), outcome.report.end(),
                                [&](const std::string& line) { return line.starts_with(c.command); }));
      }
      QStringList expected;
      for (const std::string& box : c.boxes)
        expected.append(QString::fromStdString(box));
      EXPECT_EQ(outcome.transcript, expected);
      EXPECT_FALSE(outcome.unexpectedprompt);
      EXPECT_TRUE(outcome.reportfits);
      // A failed installation keeps its pages, so that the user can go back.
      EXPECT_EQ(outcome.tabsvisible.front(), c.boxes.back() == notinstalled);
      c.check();
      if (testing::Test::HasFailure()) {
        for (const std::string& line : outcome.report)
          std::printf("  | %s\n", line.c_str());
        break;
      }
    }
  }

  std::string target() const { return (root_ / "Kestrava").string(); }
};

// The desktop icon as the user and the desktop's folders have it, and
// shortcuts that cannot be made: the report says why, and the end box what
// is installed and which shortcut is not.
TEST_F(InstallerReportTest, ChoicesShowInTheReport)
{
  const std::string target = InstallerReportTest::target();
  auto nothing = [] {};
  auto without = [&](const std::string& made, const std::string& failed) {
    return boxline("warning", "Kestrava is installed in " + target + made + "; " + failed +
                                  " could not be made: the report says why.\r\n");
  };
  const std::string nodesktop = without(" with its Start Menu Icon", "the Desktop Icon");
  const std::string nomenu = without(" with its Desktop Icon", "the Start Menu Icon");
  const fs::path menufolder = root_ / "data" / "applications" / "Quellmark";
  auto menufolderisafile = [&] {
    fs::create_directories(menufolder.parent_path());
    std::ofstream(menufolder) << "mine";
  };
  const std::vector<std::string> menufolderfailed = {
      "- Start Menu Icon [Failed]", "(*) " + menufolder.string() + ": it is a file, not a folder",
      "- Start Menu " + menufolder.parent_path().string(), ""};
  runcases({
      {"desktop box cleared", nothing, target, false,
       {"", "- Desktop Icon [Skipped]", "", "- Start Menu Icon [Ok]"}, false, "", {success},
       [&] {
         EXPECT_FALSE(fs::exists(desktopentry()));
         EXPECT_TRUE(fs::exists(menuentry()));
       }},
      {"no desktop folder", [&] { setdesktop("$HOME/Missing"); }, target, true,
       {"", "- Desktop Icon [Failed]", "(*) No desktop folder: " + (root_ / "home" / "Missing").string() +
        " is not a folder.", "", "- Start Menu Icon [Ok]"}, false, "", {nodesktop},
       [&] { EXPECT_TRUE(fs::exists(menuentry())); }},
      {"the desktop folder is the home folder", [&] { setdesktop("$HOME/"); }, target, true,
       {"", "- Desktop Icon [Failed]",
        "(*) No desktop folder: the desktop is the home folder " + (root_ / "home").string() + ".", "",
        "- Start Menu Icon [Ok]"}, false, "", {nodesktop},
       [&] { EXPECT_FALSE(fs::exists(root_ / "home" / "Kestrava.desktop")); }},
      // Without user-dirs.dirs, or without a desktop entry in it, the desktop
      // is the default of the user-directories rules: $HOME/Desktop.
      {"no user-dirs.dirs", [&] { fs::remove(root_ / "config" / "user-dirs.dirs"); }, target, true,
       {"", "- Desktop Icon [Ok]", "- Desktop " + (root_ / "home" / "Desktop").string(), "",
        "- Start Menu Icon [Ok]"}, false, "", {success}, [&] { EXPECT_TRUE(fs::exists(desktopentry())); }},
      {"user-dirs.dirs without a desktop entry",
       [&] { std::ofstream(root_ / "config" / "user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Music\"\n"; }, target, true,
       {"", "- Desktop Icon [Ok]", "- Desktop " + (root_ / "home" / "Desktop").string(), "",
        "- Start Menu Icon [Ok]"}, false, "", {success}, [&] { EXPECT_TRUE(fs::exists(desktopentry())); }},
      {"no user-dirs.dirs and no Desktop folder",
       [&] {
         fs::remove(root_ / "config" / "user-dirs.dirs");
         fs::remove_all(root_ / "home" / "Desktop");
       },
       target, true,
       {"", "- Desktop Icon [Failed]",
        "(*) No desktop folder: " + (root_ / "home" / "Desktop").string() + " is not a folder.", "",
        "- Start Menu Icon [Ok]"}, false, "", {nodesktop},
       [&] { EXPECT_FALSE(fs::exists(root_ / "home" / "Desktop")); }},
      {"a desktop entry that cannot be written",
       [&] { fs::create_directories(desktopentry() / "inside"); }, target, true,
       {"", "- Desktop Icon [Failed]", "(*) " + desktopentry().string() + ": Is a directory"}, false, "", {nodesktop},
       [&] { EXPECT_TRUE(fs::is_directory(desktopentry())); }},
      {"a file where the start menu's folder goes", menufolderisafile, target, true, menufolderfailed, true, "",
       {nomenu},
       [&] {
         EXPECT_EQ(slurp(menufolder), "mine");
         EXPECT_TRUE(fs::exists(desktopentry()));
       }},
      {"a start menu entry that cannot be written", [&] { fs::create_directories(menuentry() / "inside"); }, target,
       true,
       {"- Start Menu Icon [Failed]", "(*) " + menuentry().string() + ": Is a directory",
        "- Start Menu " + (root_ / "data" / "applications").string(), ""},
       true, "", {nomenu}, [&] { EXPECT_TRUE(fs::is_directory(menuentry() / "inside")); }},
      {"the start menu's folder a file, the desktop box cleared", menufolderisafile, target, false, menufolderfailed,
       true, "", {without("", "the Start Menu Icon")}, [&] { EXPECT_FALSE(fs::exists(desktopentry())); }},
      {"neither shortcut can be made",
       [&] {
         menufolderisafile();
         fs::create_directories(desktopentry() / "inside");
       },
       target, true, menufolderfailed, true, "", {without("", "the Desktop Icon and the Start Menu Icon")},
       [&] { EXPECT_TRUE(fs::is_directory(desktopentry() / "inside")); }},
      {"an existing target", [&] { fs::create_directories(target); }, target, true,
       {"- Check system package : libqt6network6 (libQt6Network.so.6) [OK]", "- Creating QM subfolders :  [Ok]"}, false,
       "", {success},
       [&] { EXPECT_TRUE(fs::exists(fs::path(target) / "Brindlehook")); }},
  });
}

// A set that lacks something, and targets that cannot be used.
TEST_F(InstallerReportTest, RefusedSetsAndTargetsSayWhy)
{
  const std::string target = InstallerReportTest::target();
  const std::string inner = (set() / "Bin" / "KestravaHelp" / "inner").string();
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path();
  auto missing = [](const fs::path& folder) {
    return boxline("error", "Kestrava files missing in the folder " + folder.string() + ".\r\nInstallation failed.");
  };
  auto nothing = [] {};
  runcases({
      {"a file of the set missing", [&] { fs::remove(set() / "Bin" / "KV2.png"); }, target, true,
       {"- Check installer file : Bin/complete.wav [OK]", "- Check installer file : Bin/KV2.png [Failed]",
        "(*) Folder : " + set().string()}, true,
       "", {missing(set()), notinstalled}, [&] { EXPECT_FALSE(fs::exists(target)); }},
      // Started in a folder without the set, it looks beside the program.
      {"started in another folder", [&] { fs::rename(set() / "Bin", set() / "Other"); }, target, true,
       {"- Check installer file : Bin/NoJava.htm [Failed]", "(*) Folder : " + program.string()}, true, "",
       {missing(program), notinstalled}, [&] { EXPECT_FALSE(fs::exists(target)); }},
      // The set's programs need a library that the system does not have.
      {"a library the system lacks",
       [&] {
         const fs::path browser = set() / "Bin" / "KestravaHelp" / "qmhelp";
         std::string image = slurp(browser);
         const size_t at = image.find(std::string("libQt6Network.so.6") + '\0');
         ASSERT_NE(at, std::string::npos);
         image.replace(at, 13, "libKvMissing1");
         std::ofstream(browser, std::ios::binary | std::ios::trunc) << image;
       },
       target, true,
       {"- Check system package : (unknown package) (libKvMissing1.so.6) [Failed]",
        "(*) Needed by Bin/KestravaHelp/qmhelp, not found by the system's loader"},
       true, "",
       {boxline("error", "The system library libKvMissing1.so.6 that Bin/KestravaHelp/qmhelp needs is missing.\r\n"
                         "Installation failed."),
        notinstalled},
       [&] { EXPECT_FALSE(fs::exists(target)); }},
      // A folder name that a shell would expand is not one to the system.
      {"a relative target", nothing, "~/Kestrava", true,
       {"- Kestrava Folder Creation [Failed]. ", "(*) Path : ~/Kestrava",
        "(*) The folder must be an absolute path, one that begins with /."},
       true, "", {notinstalled}, [&] {
         EXPECT_FALSE(fs::exists(set() / "~"));
         EXPECT_FALSE(fs::exists(fs::current_path() / "~"));
       }},
      {"a file as target", [&] { std::ofstream(target) << "mine"; }, target, true,
       {"- Kestrava Folder Creation [Failed]. ", "(*) Path : " + target, "(*) Reason : it is a file, not a folder"},
       true, "", {notinstalled}, [&] { EXPECT_EQ(slurp(target), "mine"); }},
      {"a target below a file", [&] { std::ofstream(target) << "mine"; }, target + "/inner", true,
       {"- Kestrava Folder Creation [Failed]. ", "(*) Path : " + target + "/inner", "(*) Reason : Not a directory"},
       true, "", {notinstalled}, [&] { EXPECT_EQ(slurp(target), "mine"); }},
      {"a target inside the set", nothing, inner, true,
       {"- Kestrava Folder [Refused]: it lies in the installation set. ", "(*) Path : " + inner}, true, "",
       {notinstalled}, [&] { EXPECT_FALSE(fs::exists(inner)); }},
      {"the set's own folder as target", nothing, set().string() + "/", true,
       {"- Kestrava Folder [Refused]: it lies in the installation set. "}, false, "", {notinstalled},
       [&] { EXPECT_FALSE(fs::exists(set() / "Brindlehook")); }},
  });
}

// A failing copy names the file and why, and what is installed.
TEST_F(InstallerReportTest, FailingCopiesNameTheFileAndWhy)
{
  const std::string target = InstallerReportTest::target();
  const std::string helpsource = (set() / "Bin" / "KestravaHelp").string();
  auto failure = [](const std::string& why, const std::string& left) {
    return boxline("error", "Command failure\r\n" + why + "\r\n" + left);
  };
  runcases({
      {"a folder of the set that cannot be read",
       [&] { ASSERT_EQ(::mkfifo((set() / "Bin" / "KestravaHelp" / "0pipe").c_str(), 0600), 0); }, target, true,
       {"- Copying dir : Bin/KestravaHelp", "- Target  dir : " + target + "/KestravaHelp", "- Folder Creation [Ok]. ",
        " [Failed]", "(*) Cmd Xcopy /s /y \"" + helpsource + "\" \"" + target + "/KestravaHelp\"",
        "(*) Reason : it is not a regular file", "(*) File : " + helpsource + "/0pipe",
        "(*) Installed: the files marked [Ok] above; from KestravaHelp, 0 file(s).", "(*) Not installed: the rest of "
        "KestravaHelp, the folders Examples and the shortcuts; what was there of them before is unchanged."},
       true, "",
       {failure(helpsource + "/0pipe: it is not a regular file",
                "Installed: the files marked [Ok] in the report; from KestravaHelp, 0 file(s). Not installed: the "
                "rest of KestravaHelp, the folders Examples and the shortcuts; what was there of them before is "
                "unchanged."),
        notinstalled},
       [&] { EXPECT_FALSE(fs::exists(fs::path(target) / "Examples")); }},
      {"a file of the set that cannot be read",
       [&] {
         fs::remove(set() / "Bin" / "NoJava.htm");
         ASSERT_EQ(::mkfifo((set() / "Bin" / "NoJava.htm").c_str(), 0600), 0);
       },
       target, true,
       {"- Copy QM File : Bin/NoJava.htm [Failed]",
        "(*) Cmd copy \"" + (set() / "Bin" / "NoJava.htm").string() + "\" \"" + target + "\"",
        "(*) Reason : it is not a regular file", "(*) File : " + (set() / "Bin" / "NoJava.htm").string(),
        "(*) Installed: the files marked [Ok] above.", "(*) " + notinstalledafter("Bin/NoJava.htm")},
       true, "",
       {failure((set() / "Bin" / "NoJava.htm").string() + ": it is not a regular file",
                leftafterfile("Bin/NoJava.htm")),
        notinstalled},
       [&] { EXPECT_FALSE(fs::exists(fs::path(target) / "Brindlehook")); }},
      {"a file where a folder of the set goes", [&] {
         fs::create_directories(target);
         std::ofstream(fs::path(target) / "Examples") << "mine";
       },
       target, true,
       {"- Folder Creation [Failed]. ", "(*) Path : " + target + "/Examples",
        "(*) Reason : it is a file, not a folder"},
       true, "", {notinstalled}, [&] { EXPECT_EQ(slurp(fs::path(target) / "Examples"), "mine"); }},
      {"a folder where a file of the set goes",
       [&] { fs::create_directories(fs::path(target) / "Brindlehook" / "inside"); }, target, true,
       {"- Copy QM File : Bin/NoJava.htm [Ok]", "- Copy QM File : Bin/Brindlehook [Failed]",
        "(*) Cmd copy \"" + (set() / "Bin" / "Brindlehook").string() + "\" \"" + target + "\"",
        "(*) Reason : Is a directory", "(*) File : " + target + "/Brindlehook",
        "(*) Installed: the files marked [Ok] above.", "(*) " + notinstalledafter("Bin/Brindlehook")},
       true, "", {failure(target + "/Brindlehook: Is a directory", leftafterfile("Bin/Brindlehook")), notinstalled},
       [&] {
         EXPECT_EQ(slurp(fs::path(target) / "NoJava.htm"), slurp(set() / "Bin" / "NoJava.htm"));
         EXPECT_TRUE(fs::is_directory(fs::path(target) / "Brindlehook" / "inside"));
         // Nothing is left beside it.
         EXPECT_EQ(filesbelow(target).size(), 1u);
       }},
  });
}

// The welcome picture is decoded from the program; a damaged JPEG gives no
// picture, and the process goes on.
TEST(InstallerPicture, DecodesTheEmbeddedPictureAndRefusesDamagedOnes)
{
  QFile file(":/installer/welcome.jpg");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray jpeg = file.readAll();
  const QImage image = decodejpeg(jpeg);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(360, 200));
  // The picture's gradient runs from dark blue at the top to light blue.
  const QColor top = image.pixelColor(4, 2), bottom = image.pixelColor(4, 197);
  EXPECT_LT(top.red(), 60);
  EXPECT_GT(top.blue(), 110);
  EXPECT_GT(bottom.green(), 150);

  struct Case {
    const char* name;
    QByteArray data;
  };
  QByteArray wrongmarker = jpeg;
  wrongmarker[1] = 'X';
  const Case cases[] = {
      {"cut in the middle of the picture", jpeg.left(jpeg.size() / 2)},
      {"cut just before the end marker", jpeg.left(jpeg.size() - 2)},
      {"cut inside the header", jpeg.left(40)},
      {"not a JPEG", QByteArray("GIF89a not a jpeg at all")},
      {"wrong start marker", wrongmarker},
      {"empty", QByteArray()},
      {"over the size limit", jpeg + QByteArray(jpegmaxbytes, '\0')},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(decodejpeg(c.data).isNull()) << c.name;
  EXPECT_FALSE(decodejpeg(jpeg).isNull());
}

TEST_F(InstallerTest, TheWelcomePageShowsThePicture)
{
  TDisclaim disclaimer;
  TMForm wizard(&disclaimer);
  const QLabel* picture = wizard.findChild<QLabel*>("Picture");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pixmap().size(), QSize(360, 200));
  EXPECT_EQ(wizard.findChild<QLabel*>("VersionText")->text(), "v 1.0.9");
  EXPECT_EQ(wizard.windowTitle(), "Quellmark Kestrava Installer");
}

} // namespace

namespace {

// The Quit button of the wizard, as Escape, ends the program's loop.
TEST(InstallerForms, QuitEndsTheProgram)
{
  QApplication::setQuitOnLastWindowClosed(false);
  TDisclaim disclaimer;
  TMForm wizard(&disclaimer);
  disclaimer.setwizard(&wizard);
  disclaimer.show();
  disclaimer.findChild<QPushButton*>("ButtonAgree")->click();
  bool watchdog = false;
  QTimer::singleShot(0, &wizard, [&] { wizard.findChild<QPushButton*>("QuitButton")->click(); });
  QTimer::singleShot(10000, [&] {
    watchdog = true;
    QCoreApplication::exit(1);
  });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(watchdog);
  EXPECT_FALSE(disclaimer.isVisible());
}

} // namespace

namespace {

// Shows `text` in the installer's own box and runs `inspect` on the box
// while it is up; then closes it with its Ok button.
void inbox(BoxKind kind, const QString& text, const std::function<void(QDialog&)>& inspect)
{
  MessageDialPrompts boxes;
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box)
      return;
    shown = true;
    // On an X server the box takes the focus once the server has made it
    // the active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(box));
    inspect(*box);
    box->findChild<QPushButton*>("OkMessage")->click();
  });
  QTimer::singleShot(10000, [] {
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
      box->reject();
  });
  EXPECT_EQ(boxes.message(kind, text, ButtonOk), ButtonOk);
  EXPECT_TRUE(shown);
}

// The memo shows the line at `where` (its start or its end) whole.
bool showsline(const QPlainTextEdit& memo, QTextCursor::MoveOperation where)
{
  QTextCursor cursor(memo.document());
  cursor.movePosition(where);
  return memo.viewport()->rect().contains(memo.cursorRect(cursor));
}

// The installer's own box: the title by the kind of message, the text with
// its line ends, closed by its Ok button.
TEST(InstallerForms, TheMessageBoxShowsTitleAndText)
{
  struct Case {
    BoxKind kind;
    QString text, title, shown;
  };
  const Case cases[] = {
      {BoxKind::error, "Kestrava files missing in the current folder.\r\nInstallation failed.", "Error",
       "Kestrava files missing in the current folder.\nInstallation failed."},
      {BoxKind::information, "Kestrava install success.\r\n", "Sucess", "Kestrava install success.\n"},
      {BoxKind::warning, "Kestrava is installed in /opt/k; the Desktop Icon could not be made.\r\n", "Warning",
       "Kestrava is installed in /opt/k; the Desktop Icon could not be made.\n"},
  };
  for (const Case& c : cases) {
    QString title, shown;
    bool memoreadonly = false;
    int darkest = 255, textgray = 0;
    inbox(c.kind, c.text, [&](QDialog& box) {
      title = box.windowTitle();
      auto* memo = box.findChild<QPlainTextEdit*>("MessageText");
      shown = memo->toPlainText();
      memoreadonly = memo->isReadOnly();
      // The text as drawn: its darkest pixels as dark as normal text, not
      // in a disabled control's grey.
      const QImage drawn = memo->viewport()->grab().toImage();
      for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
          darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
      textgray = qGray(QApplication::palette().color(QPalette::Active, QPalette::Text).rgb());
    });
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(memoreadonly);
    EXPECT_LE(darkest, textgray + 48) << "the text is drawn greyed";
  }
}

// The box of a failed copy into a folder of a long name shows its whole
// text, the box sized to it; a text taller than the screen is scrolled to
// its end by the wheel and by Ctrl+End, in a box that stays on the screen.
TEST_F(InstallerTest, TheFailureBoxShowsItsWholeText)
{
  std::string target = root_.string();
  for (int level = 1; level <= 8; ++level)
    target += "/a-folder-of-a-long-name-to-install-Kestrava-in-" + std::to_string(level);
  // A folder in the way of the second file of the set.
  fs::create_directories(fs::path(target) / "Brindlehook" / "inside");
  InstallRequest request;
  request.startfolder = set();
  request.target = target;
  const InstallOutcome outcome = Installation(nullptr).run(request);
  ASSERT_FALSE(outcome.success);
  // The box stands before the report; the files marked are in the report.
  EXPECT_NE(outcome.text.find("Installed: the files marked [Ok] in the report. Not installed: Bin/Brindlehook"),
            std::string::npos)
      << outcome.text;

  const QString failure = QString::fromStdString(outcome.text);
  QStringList copies;
  for (int copy = 0; copy < 20; ++copy)
    copies.append(failure);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    std::string name;
    QString text;
    bool scrolls;
  };
  const Case cases[] = {
      {"a failed copy into a long folder", failure, false},
      {"taller than the screen", copies.join("\r\n"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inbox(BoxKind::error, c.text, [&](QDialog& box) {
      auto* memo = box.findChild<QPlainTextEdit*>("MessageText");
      QString shown = c.text;
      EXPECT_EQ(memo->toPlainText(), shown.replace("\r\n", "\n"));
      EXPECT_TRUE(screen.contains(box.frameGeometry())) << box.frameGeometry().height();
      EXPECT_TRUE(showsline(*memo, QTextCursor::Start));
      QScrollBar* bar = memo->verticalScrollBar();
      if (!c.scrolls) {
        EXPECT_EQ(bar->maximum(), 0);
        EXPECT_TRUE(showsline(*memo, QTextCursor::End));
        return;
      }
      ASSERT_GT(bar->maximum(), 0);
      EXPECT_FALSE(showsline(*memo, QTextCursor::End));
      const QPointF middle = QRectF(memo->viewport()->rect()).center();
      QWheelEvent wheel(middle, memo->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(memo->viewport(), &wheel);
      EXPECT_GT(bar->value(), 0);
      // The keys go where the box's focus is.
      ASSERT_NE(box.focusWidget(), nullptr);
      QTest::keyClick(box.focusWidget(), Qt::Key_End, Qt::ControlModifier);
      EXPECT_TRUE(showsline(*memo, QTextCursor::End));
      QTest::keyClick(box.focusWidget(), Qt::Key_Home, Qt::ControlModifier);
      EXPECT_EQ(bar->value(), 0);
      EXPECT_TRUE(showsline(*memo, QTextCursor::Start));
      // Enter in the memo still closes the box.
      QTest::keyClick(box.focusWidget(), Qt::Key_Return);
      EXPECT_FALSE(box.isVisible());
    });
  }
}

} // namespace

namespace {

// A started program whose standard input and output the test holds.
struct Held {
  pid_t pid = -1;
  int in = -1, out = -1;

  // Asks the program for a line: the answer, or empty when it has ended.
  std::string ask()
  {
    if (::write(in, "?", 1) != 1)
      return {};
    std::string line;
    char c;
    while (::read(out, &c, 1) == 1 && c != '\n')
      line += c;
    return line;
  }
  // Whether the program still runs.
  bool running() const
  {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
  }
  void stop()
  {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(in);
    ::close(out);
  }
};

Held start(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {})
{
  Held held;
  int toprogram[2], fromprogram[2];
  if (::pipe2(toprogram, O_CLOEXEC) != 0 || ::pipe2(fromprogram, O_CLOEXEC) != 0)
    return held;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toprogram[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromprogram[1], 1);
  std::vector<std::string> args = argv, env;
  for (char** e = environ; *e; ++e)
    env.emplace_back(*e);
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> argp, envp;
  for (std::string& a : args)
    argp.push_back(a.data());
  argp.push_back(nullptr);
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  if (posix_spawn(&held.pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0)
    held.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(toprogram[0]);
  ::close(fromprogram[1]);
  held.in = toprogram[1];
  held.out = fromprogram[0];
  return held;
}

// Installing again over an installation in use: its help browser runs and
// a process has one of its libraries loaded. Both go on as they were, and
// the new files are in place.
TEST_F(InstallerTest, InstallsOverAnInstallationInUse)
{
  const fs::path target = root_ / "Kestrava";
  fs::copy_file(KV_VERSION_LIBRARY1, set() / "Bin" / "libKesvaDLLRun.so", fs::copy_options::overwrite_existing);
  Outcome outcome = install(target.string(), true, success + "\n");
  ASSERT_FALSE(outcome.unexpectedprompt);

  const fs::path browser = target / "KestravaHelp" / "qmhelp";
  Held help = start({browser.string()}, {"QT_QPA_PLATFORM=offscreen"});
  Held holder = start({KV_HOLD_LIBRARY, (target / "libKesvaDLLRun.so").string()});
  ASSERT_GT(help.pid, 0);
  ASSERT_GT(holder.pid, 0);
  EXPECT_EQ(holder.ask(), "1");

  // The new set: another build of the library and another help browser.
  fs::copy_file(KV_VERSION_LIBRARY2, set() / "Bin" / "libKesvaDLLRun.so", fs::copy_options::overwrite_existing);
  std::ofstream(set() / "Bin" / "KestravaHelp" / "qmhelp", std::ios::app) << "new";
  outcome = install(target.string(), true, success + "\n");
  EXPECT_FALSE(outcome.unexpectedprompt);
  EXPECT_TRUE(outcome.scriptdone);
  EXPECT_TRUE(hasblock(outcome.report, {"- Copy QM File : Bin/libKesvaDLLRun.so [Ok]"}, false));

  EXPECT_EQ(holder.ask(), "1");
  EXPECT_TRUE(help.running());
  for (const fs::path& file : {fs::path("libKesvaDLLRun.so"), fs::path("KestravaHelp") / "qmhelp",
                               fs::path("Brindlehook"), fs::path("Examples")})
    if (!fs::is_directory(set() / "Bin" / file)) {
      EXPECT_EQ(slurp(target / file), slurp(set() / "Bin" / file)) << file;
    }
  EXPECT_EQ(filesbelow(target / "Examples").size(), 2u);
  // Nothing of the copies is left beside the files.
  for (const fs::path& file : filesbelow(target))
    EXPECT_FALSE(file.filename().string().starts_with(".")) << file;
  help.stop();
  holder.stop();
}

// The installation run in a child process without root's right to write
// into any folder (root becomes user nobody there); the report it writes.
std::string reportwithoutroot(const InstallRequest& request)
{
  int pipefd[2];
  if (::pipe(pipefd) != 0)
    return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipefd[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(2);
    Installation installation(nullptr);
    const InstallOutcome outcome = installation.run(request);
    const ssize_t written = ::write(pipefd[1], outcome.report.data(), outcome.report.size());
    ::_exit(written == static_cast<ssize_t>(outcome.report.size()) ? 0 : 3);
  }
  ::close(pipefd[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipefd[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<size_t>(n));
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return report;
}

TEST_F(InstallerTest, AFolderThatCannotBeWrittenIsReportedWithTheReason)
{
  // The test's folders open for user nobody; the folder to install in
  // writable by no one, its owner included (root aside).
  const fs::perms readable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(root_, readable | fs::perms::owner_write);
  fs::create_directories(root_ / "locked");
  fs::permissions(root_ / "locked", readable);
  InstallRequest request;
  request.startfolder = set();
  request.target = (root_ / "locked" / "Kestrava").string();
  const std::string report = reportwithoutroot(request);
  EXPECT_NE(report.find("- Kestrava Folder Creation [Failed]. \r\n(*) Path : " + request.target +
                        "\r\n(*) Reason : Permission denied\r\n"),
            std::string::npos)
      << report;
  EXPECT_FALSE(fs::exists(root_ / "locked" / "Kestrava"));
}

// Without a data folder there is no start menu: the report says so on a
// line of its own, and the installation warns instead of a plain success.
TEST_F(InstallerTest, WithoutAStartMenuFolderTheReportSaysWhy)
{
  InstallRequest request;
  request.startfolder = set();
  request.target = (root_ / "Kestrava").string();
  request.desktopicon = false;
  const InstallOutcome outcome = Installation(nullptr).run(request);
  EXPECT_TRUE(outcome.success);
  EXPECT_TRUE(outcome.report.ends_with("- Desktop Icon [Skipped]\r\n\r\n- Start Menu Icon [Failed]\r\n(*) No start "
                                       "menu folder: neither XDG_DATA_HOME nor HOME is an absolute path.\r\n\r\n"))
      << outcome.report;
  EXPECT_EQ(outcome.title, "Warning");
  EXPECT_EQ(outcome.text, "Kestrava is installed in " + request.target +
                              "; the Start Menu Icon could not be made: the report says why.\r\n");
}

// The set is the folder the installer starts in when the set is there, else
// the installer's own folder.
TEST_F(InstallerTest, TheSetIsLookedForBesideTheProgram)
{
  fs::create_directories(root_ / "elsewhere");
  struct Case {
    fs::path current, program, set;
  };
  const Case cases[] = {
      {set(), root_ / "elsewhere", set()},
      {root_ / "elsewhere", set(), set()},
      {root_ / "home", root_ / "elsewhere", root_ / "elsewhere"},
      {fs::path(), set(), set()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(installationset(c.current, c.program), c.set) << c.current << " " << c.program;
}

// The installer and the help browser without a display end with a message
// naming the display they tried, not by the toolkit's abort.
TEST_F(InstallerTest, WithoutADisplayTheProgramsSaySoAndFail)
{
  const std::vector<std::string> none = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                         "XDG_SESSION_TYPE"};
  struct Case {
    std::string name;
    std::vector<std::string> environment;
    std::string reason;
  };
  std::vector<std::string> unreachable = none;
  unreachable.push_back("DISPLAY=:77");
  const std::vector<Case> cases = {
      {"no display", none, "X display: DISPLAY is not set"},
      {"a display that does not answer", unreachable, "X display \":77\" cannot be opened"},
  };
  struct Program {
    fs::path path;
    std::string name;
  };
  const Program programs[] = {{set() / "KesvaInstaller", "KesvaInstaller"},
                              {set() / "Bin" / "KestravaHelp" / "qmhelp", "qmhelp"}};
  for (const Program& program : programs)
    for (const Case& c : cases) {
      SCOPED_TRACE(program.name + ": " + c.name);
      const kvtest::Captured result = kvtest::runcaptured({program.path.string()}, root_.string(), c.environment,
                                                          root_ / "errors");
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.exitcode, 1);
      EXPECT_EQ(kvtest::filelines(root_ / "errors"),
                (std::vector<std::string>{program.name + ": no display for the user interface: " + c.reason}));
    }
}

} // namespace
