/*
 * Checks that a file replaced through `replacingfile` shows its new text only once the commit
 * succeeds, and that no other outcome disturbs the target. Each test opens a target path, writes
 * through `stream()`, then commits, discards or lets the object go out of scope. The fixture's set
 * of names in the folder is compared with the expected one, so a leftover temporary file fails a
 * test as surely as wrong text does. The refusals and failures of `open` are told apart by its
 * result, with a null stream in either case.
 */
#include "engine/framework/replacingfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder of its own for every test, so that a stray temporary file shows.
class ReplacingFile : public testing::Test {
protected:
  void SetUp() override
  {
    std::string pattern = testing::TempDir() + "kvreplaceXXXXXX";
    // mkdtemp overwrites the six X's in place, so `pattern` holds the real folder name only after
    // this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    target = folder + "/line.tsv";
  }
  void TearDown() override { fs::remove_all(folder); }

  // The temporary stream closes at the end of the statement, so the text can be read back as soon
  // as this returns.
  static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string read(const std::string& path)
  {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::set<std::string> names() const
  {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
      found.insert(entry.path().filename().string());
    return found;
  }
  // Permission bits with the set-id and sticky bits; the mask drops the file type.
  static mode_t rights(const std::string& path)
  {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
  }

  std::string folder;
  std::string target;
};

TEST_F(ReplacingFile, TheTargetChangesOnlyAtTheCommit)
{
  write(target, "old text\n");
  // chmod ignores the umask, so the target has exactly 0640 whatever the environment.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  replacingfile file;
  ASSERT_EQ(file.open(target), replacingfile::opening::opened);
  std::fputs("new text\n", file.stream());
  // Without the flush the new text could still sit in the stream's buffer, and an unchanged target
  // would prove nothing.
  std::fflush(file.stream());
  EXPECT_EQ(read(target), "old text\n") << "written beside the target, not into it";
  EXPECT_EQ(names().size(), 2u);
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(read(target), "new text\n");
  EXPECT_EQ(rights(target), 0640u) << "the replacement keeps the target's rights";
  EXPECT_EQ(names(), std::set<std::string>{"line.tsv"});
  EXPECT_EQ(file.stream(), nullptr);
  EXPECT_FALSE(file.commit()) << "nothing left to commit";
}

TEST_F(ReplacingFile, ANewTargetIsMadeAtTheCommit)
{
  {
    replacingfile file;
    ASSERT_EQ(file.open(target), replacingfile::opening::opened);
    std::fputs("text\n", file.stream());
    EXPECT_FALSE(fs::exists(target));
    ASSERT_TRUE(file.commit());
  }
  EXPECT_EQ(read(target), "text\n");
  EXPECT_EQ(names(), std::set<std::string>{"line.tsv"});
}

TEST_F(ReplacingFile, ADroppedFileLeavesTheTargetAndNothingElse)
{
  write(target, "old text\n");
  {
    replacingfile file;
    ASSERT_EQ(file.open(target), replacingfile::opening::opened);
    std::fputs("half a text", file.stream());
    file.discard();
    EXPECT_EQ(file.stream(), nullptr);
    EXPECT_EQ(names(), std::set<std::string>{"line.tsv"});
  }
  {
    replacingfile file;
    ASSERT_EQ(file.open(target), replacingfile::opening::opened);
    // No discard here: the end of the block destroys the file with its text uncommitted.
    std::fputs("half a text", file.stream());
  }
  EXPECT_EQ(read(target), "old text\n");
  EXPECT_EQ(names(), std::set<std::string>{"line.tsv"}) << "the destructor drops it too";
}

TEST_F(ReplacingFile, WhatIsNotARegularFileIsRefusedAndLeftAlone)
{
  const std::string elsewhere = folder + "/elsewhere.tsv";
  write(elsewhere, "linked text\n");
  struct {
    const char* name;
    std::function<int()> make;
    mode_t kind;
  } cases[] = {
      {"a folder", [&] { return ::mkdir(target.c_str(), 0700); }, S_IFDIR},
      {"a fifo", [&] { return ::mkfifo(target.c_str(), 0600); }, S_IFIFO},
      {"a symbolic link", [&] { return ::symlink(elsewhere.c_str(), target.c_str()); }, S_IFLNK},
      {"a device node", [&] { return ::mknod(target.c_str(), S_IFCHR | 0600, makedev(1, 7)); }, S_IFCHR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's target: an empty folder goes too, a link goes without the file it
    // points to, and a missing path is no error.
    fs::remove(target);
    if (c.make() != 0) {
      // Making a device node usually needs privileges, so only that case may be skipped; a failure
      // of any other kind ends the test.
      ASSERT_EQ(c.kind, static_cast<mode_t>(S_IFCHR)) << std::strerror(errno);
      std::cout << "no device node can be made here (" << std::strerror(errno) << "): case left out\n";
      continue;
    }
    replacingfile file;
    EXPECT_EQ(file.open(target), replacingfile::opening::notregular);
    EXPECT_EQ(file.stream(), nullptr);
    struct stat status {};
    // lstat looks at the link itself; stat would report the regular file behind it.
    ASSERT_EQ(::lstat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & S_IFMT, c.kind) << "left in place";
    EXPECT_EQ(names(), (std::set<std::string>{"elsewhere.tsv", "line.tsv"}));
  }
  EXPECT_EQ(read(elsewhere), "linked text\n");
}

TEST_F(ReplacingFile, EveryNameAndPathTheFileSystemTakesIsSaved)
{
  // The longest name the folder takes, and a path of nearly the longest
  // length a call takes, made of folders, with a short name at its end.
  const long longestname = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  ASSERT_GT(longestname, 0);
  std::string deep = folder;
  const std::string step(200, 'd');
  // Each turn adds 201 characters, and 3 are kept for "/ab". With a PATH_MAX of 4096 and a folder
  // path of 30, twenty turns give 4050, and the target has 4053.
  while (deep.size() + 1 + step.size() + 3 < PATH_MAX) {
    deep += "/" + step;
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0) << std::strerror(errno);
  }
  struct {
    const char* what;
    std::string target;
  } cases[] = {
      {"the longest name", folder + "/" + std::string(static_cast<size_t>(longestname), 'n')},
      {"the longest path", deep + "/ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LT(c.target.size(), static_cast<size_t>(PATH_MAX));
    // The first round creates the target, the second replaces an existing one.
    for (const char* text : {"old text\n", "new text\n"}) {
      replacingfile file;
      ASSERT_EQ(file.open(c.target), replacingfile::opening::opened) << std::strerror(errno);
      std::fputs(text, file.stream());
      EXPECT_TRUE(file.commit()) << std::strerror(errno);
      EXPECT_EQ(read(c.target), text);
    }
  }
  // While it is written, the text lies under a short name in the target's
  // folder.
  replacingfile file;
  ASSERT_EQ(file.open(cases[0].target), replacingfile::opening::opened);
  std::set<std::string> present = names();
  // Taking away the target's own name and the first of the nested folders leaves just the
  // temporary file.
  present.erase(cases[0].target.substr(folder.size() + 1));
  present.erase(step);
  ASSERT_EQ(present.size(), 1u);
  EXPECT_EQ(present.begin()->front(), '.');
  EXPECT_LE(present.begin()->size(), 24u);
}

TEST_F(ReplacingFile, AMissingFolderFails)
{
  replacingfile file;
  EXPECT_EQ(file.open(folder + "/missing/line.tsv"), replacingfile::opening::failed);
  EXPECT_EQ(file.stream(), nullptr);
  EXPECT_FALSE(file.commit());
}

} // namespace
