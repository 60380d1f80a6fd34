#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/launcher/fakejava.h"

namespace {

namespace fs = std::filesystem;

// The launcher as the installation set holds it, beside its instructions page.
const fs::path launcher = fs::path(KV_INSTALLER_SET) / "Bin" / "Brindlehook";

class LauncherTest : public testing::Test {
protected:
  void SetUp() override
  {
    root_ = fs::temp_directory_path() / ("kvlauncher-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "work");
    root_ = fs::canonical(root_);
    std::ofstream opener(root_ / "bin" / "opener");
    opener << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '" << (root_ / "opened").string() << "'\n";
    opener.close();
    fs::permissions(root_ / "bin" / "opener", fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs the launcher in the work folder with only the test's programs on
  // the search path, the prompts answered by `script`.
  kvtest::Captured run(const std::vector<std::string>& arguments, const std::string& script = "",
                       const std::vector<std::string>& display = {"QT_QPA_PLATFORM=offscreen"})
  {
    std::ofstream(root_ / "script") << script;
    std::vector<std::string> argv{launcher.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = {"PATH=" + (root_ / "bin").string(),
                                            "KV_PROMPT_SCRIPT=" + (root_ / "script").string(),
                                            "KV_PROMPT_TRANSCRIPT=" + (root_ / "transcript").string(),
                                            "KV_URL_OPENER=" + (root_ / "bin" / "opener").string()};
    environment.insert(environment.end(), display.begin(), display.end());
    return kvtest::runcaptured(argv, (root_ / "work").string(), environment, root_ / "errors");
  }
  std::vector<std::string> errors() const { return kvtest::filelines(root_ / "errors"); }
  std::vector<std::string> record() const { return kvtest::filelines(root_ / "record"); }
  std::vector<std::string> transcript() const { return kvtest::filelines(root_ / "transcript"); }

  fs::path root_;
};

const std::string nojava = "You don't seem to have a valid Java Machine installed on your computer";
const std::string question = "Do you want to read the instructions to get A valid Java Machine ?";

// An archive that the launcher finds in the folder it runs in.
void writejar(const fs::path& path)
{
  std::ofstream(path) << "PK";
}

TEST_F(LauncherTest, ChecksJavaThenStartsTheFrontEndInTheCurrentFolder)
{
  kvtest::writefakejava(root_ / "bin", root_ / "record");
  writejar(root_ / "work" / "Kestrava.jar");
  const kvtest::Captured result = run({});
  EXPECT_EQ(result.exitcode, 0);
  EXPECT_EQ(result.output, "start\nResult 0\njava -jar -Xmx128m Kestrava.jarend\n");
  const std::string cwd = "cwd " + (root_ / "work").string();
  EXPECT_EQ(record(), (std::vector<std::string>{"java", "arg -version", cwd, "java", "arg -jar", "arg -Xmx128m",
                                                "arg Kestrava.jar", cwd}));
  EXPECT_TRUE(transcript().empty());
}

// Without a Java runtime both boxes come; No ends at once, Yes hands the
// instructions page beside the launcher to the desktop's opener.
TEST_F(LauncherTest, WithoutJavaTheBoxesOfferTheInstructions)
{
  const std::string script = "warning | ok | " + nojava + "\nwarning | no | " + question + "\n";
  kvtest::Captured result = run({}, script);
  EXPECT_EQ(result.exitcode, 0);
  EXPECT_EQ(result.output, "start\nResult 127\n");
  EXPECT_EQ(transcript(), (std::vector<std::string>{"warning | ok | " + nojava, "warning | no | " + question}));
  EXPECT_FALSE(fs::exists(root_ / "opened"));

  // A java that answers the check with a failure counts as none.
  kvtest::writefakejava(root_ / "bin", root_ / "record", 3);
  fs::remove(root_ / "transcript");
  result = run({}, "warning | ok | " + nojava + "\nwarning | yes | " + question + "\n");
  EXPECT_EQ(result.exitcode, 0);
  EXPECT_EQ(result.output, "start\nResult 3\n");
  EXPECT_EQ(transcript().size(), 2u);
  const std::string page = fs::canonical(launcher).parent_path().string() + "/NoJava.htm";
  ASSERT_TRUE(fs::exists(page));
  EXPECT_EQ(kvtest::filelines(root_ / "opened"), (std::vector<std::string>{"file://" + page}));
  EXPECT_EQ(record(), (std::vector<std::string>{"java", "arg -version", "cwd " + (root_ / "work").string()}));

  // Without a program that opens it, the box says so and names the page,
  // which the output names too.
  fs::remove(root_ / "opened");
  fs::remove(root_ / "transcript");
  const std::string noopener =
      "No program was found that opens the instructions page (xdg-open). The page is " + page;
  fs::remove(root_ / "bin" / "opener");
  result = run({}, "warning | ok | " + nojava + "\nwarning | yes | " + question + "\nwarning | ok | " + noopener +
                       "\n");
  EXPECT_EQ(result.exitcode, 0);
  EXPECT_EQ(result.output, "start\nResult 3\n" + noopener + "\n");
  EXPECT_EQ(transcript(), (std::vector<std::string>{"warning | ok | " + nojava, "warning | yes | " + question,
                                                    "warning | ok | " + noopener}));

  // Without a display that a box could open on, the answer is No.
  fs::remove(root_ / "opened");
  fs::remove(root_ / "transcript");
  result = run({}, "warning | ok | " + nojava + "\nwarning | yes | " + question + "\n",
               {"QT_QPA_PLATFORM=xcb", "DISPLAY=:77"});
  EXPECT_EQ(result.exitcode, 0);
  EXPECT_EQ(result.output, "start\nResult 3\n");
  EXPECT_FALSE(fs::exists(root_ / "transcript"));
  EXPECT_FALSE(fs::exists(root_ / "opened"));
}

// The jar's path reaches java as one argument, in the jar's folder: text in
// it that a command interpreter would act on stays text.
TEST_F(LauncherTest, AJarPathRunsInItsFolderAsOneArgument)
{
  kvtest::writefakejava(root_ / "bin", root_ / "record");
  struct Case {
    std::string argument, folder, file;
  };
  const std::string odd = (root_ / "a b;touch X").string();
  fs::create_directories(odd);
  writejar(fs::path(odd) / "app.jar");
  writejar(root_ / "work" / "app.jar");
  const std::vector<Case> cases = {
      {odd + "/app.jar", odd, "app.jar"},
      {"app.jar", (root_ / "work").string(), "app.jar"},
  };
  for (const Case& c : cases) {
    fs::remove(root_ / "record");
    const kvtest::Captured result = run({c.argument, "ignored"});
    EXPECT_EQ(result.exitcode, 0) << c.argument;
    EXPECT_EQ(result.output, "start\ncd " + c.folder + "\njava -jar " + c.file + "end\n") << c.argument;
    EXPECT_EQ(record(), (std::vector<std::string>{"java", "arg -jar", "arg " + c.file, "cwd " + c.folder}))
        << c.argument;
  }
  EXPECT_FALSE(fs::exists(root_ / "X"));
  EXPECT_FALSE(fs::exists(root_ / "work" / "X"));
  EXPECT_FALSE(fs::exists(fs::path(odd) / "X"));
}

// An archive to start that is not there is said in a box naming it and the
// folder looked in, java does not start it, and the launcher ends with a
// non-zero code; without a display the text goes to the standard error.
TEST_F(LauncherTest, AMissingArchiveIsSaidAndEndsWithAFailure)
{
  kvtest::writefakejava(root_ / "bin", root_ / "record");
  const std::string work = (root_ / "work").string();
  fs::create_directories(root_ / "jars");
  fs::create_directories(root_ / "work" / "folder.jar");
  const std::string jars = (root_ / "jars").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string output, jar, folder;
    std::vector<std::string> record; // java's runs
  };
  const std::vector<Case> cases = {
      {{}, "start\nResult 0\n", "Kestrava.jar", work, {"java", "arg -version", "cwd " + work}},
      {{jars + "/app.jar"}, "start\ncd " + jars + "\n", "app.jar", jars, {}},
      {{"other.jar"}, "start\ncd " + work + "\n", "other.jar", work, {}},
      {{"folder.jar"}, "start\ncd " + work + "\n", "folder.jar", work, {}},
      {{"/app $HOME.jar"}, "start\ncd /\n", "app $HOME.jar", "/", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jar + " in " + c.folder);
    const std::string text = "Can't find the archive " + c.jar + " to start in the folder " + c.folder + ".";
    fs::remove(root_ / "record");
    fs::remove(root_ / "transcript");
    kvtest::Captured result = run(c.arguments, "warning | ok | " + text + "\n");
    EXPECT_EQ(result.exitcode, 1);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(transcript(), (std::vector<std::string>{"warning | ok | " + text}));
    EXPECT_EQ(record(), c.record);

    fs::remove(root_ / "record");
    fs::remove(root_ / "transcript");
    result = run(c.arguments, "warning | ok | " + text + "\n", {"QT_QPA_PLATFORM=xcb", "DISPLAY=:77"});
    EXPECT_EQ(result.exitcode, 1);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(errors(), (std::vector<std::string>{text}));
    EXPECT_FALSE(fs::exists(root_ / "transcript"));
    EXPECT_EQ(record(), c.record);
  }
}

// A jar to start with no java on the search path: the launcher says that
// java could not be started, and fails.
TEST_F(LauncherTest, AJavaThatCannotBeStartedIsSaidAndEndsWithAFailure)
{
  writejar(root_ / "work" / "app.jar");
  const std::string work = (root_ / "work").string();
  const std::string text =
      "Java could not be started: No such file or directory (java, on the search path " + (root_ / "bin").string() +
      ").";
  kvtest::Captured result = run({work + "/app.jar"}, "warning | ok | " + text + "\n");
  EXPECT_EQ(result.exitcode, 1);
  EXPECT_EQ(result.output, "start\ncd " + work + "\njava -jar app.jar\n");
  EXPECT_EQ(transcript(), (std::vector<std::string>{"warning | ok | " + text}));

  fs::remove(root_ / "transcript");
  result = run({work + "/app.jar"}, "", {"QT_QPA_PLATFORM=xcb", "DISPLAY=:77"});
  EXPECT_EQ(result.exitcode, 1);
  EXPECT_EQ(result.output, "start\ncd " + work + "\njava -jar app.jar\n");
  EXPECT_EQ(errors(), (std::vector<std::string>{text}));
}

} // namespace
