// The product instance's own operations: operator positions, the
// end-of-run hand-over, the clipboard exchange and the threads' records.
#include "engine/product/tavuinstance.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/callbacks.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/product/solutionoutput.h"
#include "engine/product/solutionwriters.h"
#include "engine/text/qmstring.h"
#include "tests/engine/layers/multiproduct/mplbtesting.h"
#include "tests/engine/product/producttesting.h"

namespace {

// The operations' names settle the bits: L is met first and gets bit 1, R gets bit 2, so the four
// operations ask for 1, 2, 3 and nothing. Both stations have two operators, but the second names L
// twice, which is what lets the tests tell a count of operators from a set of positions.
testline positionline()
{
  testline line;
  line.addop("Left", 3).positions = "L";
  line.addop("Right", 3).positions = "R";
  line.addop("Both", 3).positions = "L+R";
  line.addop("Anywhere", 3);
  line.addstation(10, 12, 2).positions = "L+R";
  line.addstation(10, 12, 2).positions = "L+L";
  return line;
}

TEST(TavuPositions, PositionModeTablesAndZoning)
{
  productfixture f;
  ASSERT_EQ(f.load(positionline()), -1) << everything(f.host);
  const tavuinstance& inst = f.inst();
  EXPECT_EQ(positionmode, 1);
  ASSERT_EQ(inst.nbrpositions, 2);
  EXPECT_EQ(inst.positions.name(0), "L");
  EXPECT_EQ(inst.positions.bitof("R"), 2u);
  EXPECT_EQ(wsoperposexpanded[0], (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(wsoperposexpanded[1], (std::vector<uint32_t>{1, 1}));
  // A station's mask is the union of its operators' bits: 1 | 2 = 3 for L+R, while 1 | 1 stays 1
  // for L+L.
  EXPECT_EQ(wspositionmask[0], 3u);
  EXPECT_EQ(wspositionmask[1], 1u);
  // The 0 of the last operation stands for no demand, not for an impossible one: its zoning row
  // below allows both stations.
  const uint32_t sets[] = {1, 2, 3, 0};
  for (int s = 0; s < 4; ++s)
    EXPECT_EQ(oppositionsets[s].masks[0], sets[s]) << s;
  EXPECT_EQ(oppositionmask[2], 3u);
  // Station 1 has no operator at R.
  EXPECT_EQ(zonewsok4op[0], (std::vector<uint8_t>{1, 1}));
  EXPECT_EQ(zonewsok4op[1], (std::vector<uint8_t>{1, 0}));
  // An operation at L+R needs both bits at the station. Against station 1 the set 3 leaves bit 2
  // uncovered by the mask 1, so one matching position is not enough.
  EXPECT_EQ(zonewsok4op[2], (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(zonewsok4op[3], (std::vector<uint8_t>{1, 1}));
  EXPECT_TRUE(haslog(f.host, "Handling operator positions (2).\n"));
  EXPECT_TRUE(haslog(f.host, "Ws 0: L(1) R(2)\n"));
  EXPECT_TRUE(haslog(f.host, "Translating operator positions to zonings.\n"));
}

// The stations still name L and R here. Only the operations' lists are replaced, so this pins that
// stations' positions alone do not switch the mode on, and that no expanded lists are built for
// them either.
TEST(TavuPositions, OnlyAnyPositionsLeavePositionModeOff)
{
  productfixture f;
  testline line = positionline();
  for (auto& op : line.ops)
    op.positions = "*+*";
  ASSERT_EQ(f.load(line), -1);
  EXPECT_EQ(positionmode, 0);
  EXPECT_EQ(f.inst().nbrpositions, 0);
  EXPECT_TRUE(wsoperposexpanded[0].empty());
}

// A refused load answers 0 instead of -1 and leaves exactly one message with the host.
TEST(TavuPositions, RefusedPositionLists)
{
  {
    // The 17th distinct name.
    productfixture f;
    testline line;
    for (int i = 0; i < 17; ++i)
      line.addop("Op" + std::to_string(i), 1).positions = "P" + std::to_string(i);
    line.addstation(10, 12, 2);
    EXPECT_EQ(f.load(line), 0);
    EXPECT_EQ(f.host.messages(), std::vector<std::string>{"Too many operator positions."});
  }
  {
    // A linked row names a position no operation's first row does.
    productfixture f;
    testline line = positionline();
    line.links = {"K"};
    // This row is appended after the four of positionline, so it has index 4, the number in the
    // expected message. Linked behind row 0, it is not the first row of its link, and its Q
    // therefore never enters the table of names.
    line.addop("Second", 2).positions = "Q";
    line.ops[0].link = "K";
    line.ops.back().link = "K";
    EXPECT_EQ(f.load(line), 0);
    EXPECT_EQ(f.host.messages(), std::vector<std::string>{"Unknown operator position 'Q' for op 4."});
  }
}

// The writers of the solution output, for the hand-over and the clipboard.
bool writeresult(individual*, QMString& text) { return text.addtext("RESULT TEXT"); }
// Stands for a writer that fails: it reports false and leaves the text untouched.
bool writenothing(individual*, QMString&) { return false; }

// Sets the global writers for one scope; a null pointer means no writer of that sort. The
// destructor puts back default writers rather than the previous ones, so scopes must not be
// nested: the inner one would take the outer one's writers away.
class writerscope {
public:
  writerscope(bool (*output)(individual*, QMString&), bool (*table)(individual*, QMString&))
  {
    productwriters.outputfile = output;
    productwriters.stationtable = table;
  }
  ~writerscope() { productwriters = solutionwriters(); }
};

// The answer is -1 when the line was not handed over as text, 0 when the user declines or the text
// cannot be written, and 1 when the run may end. A missing result pointer still gives 1, since
// nobody waits for a text, whereas a missing writer with a pointer set gives 0.
TEST(TavuCanClose, AnswersByHowTheLineCame)
{
  struct {
    const char* name;
    bool fromtext;
    bool yes;
    bool pointer;
    bool (*writer)(individual*, QMString&);
    int32_t answer;
    const char* stored;
  } cases[] = {
      {"from a file", false, true, true, writeresult, -1, nullptr},
      {"no", true, false, true, writeresult, 0, nullptr},
      {"yes, no result pointer", true, true, false, writeresult, 1, nullptr},
      {"yes", true, true, true, writeresult, 1, "RESULT TEXT"},
      {"yes, the writer fails", true, true, true, writenothing, 0, nullptr},
      {"yes, no writer", true, true, true, nullptr, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    productfixture f;
    writerscope writers(c.writer, nullptr);
    ASSERT_EQ(f.load(positionline()), -1);
    char* block = nullptr;
    // The loaded line counts as text as long as this pointer is set; clearing it makes the same
    // line look as if it came from a file.
    f.inst().externaltext = c.fromtext ? f.inst().externaltext : nullptr;
    f.inst().resultpointer = c.pointer ? &block : nullptr;
    if (c.fromtext)
      f.host.answer({c.yes});
    EXPECT_EQ(f.inst().canclose(f.pop), c.answer);
    EXPECT_EQ(f.host.questions().size(), c.fromtext ? 1u : 0u);
    if (c.fromtext) {
      EXPECT_EQ(f.host.questions()[0], "End the optimization and\nreturn the results?");
    }
    if (c.stored != nullptr) {
      ASSERT_NE(block, nullptr);
      EXPECT_STREQ(block, c.stored);
    } else {
      EXPECT_EQ(block, nullptr);
    }
    // The cases without a stored text pass null here, which free accepts.
    std::free(block); // the receiver frees the block
  }
}

// A writer whose every text is new: "result 1", "result 2", ...
int resultswritten = 0;
// The counter is raised before use, so a test that sets it to 0 first gets "result 1" from its
// first hand-over. Different texts show which call filled the block.
bool writecounted(individual*, QMString& text)
{
  return text.addtext(("result " + std::to_string(++resultswritten)).c_str());
}

// The block still points to the first text when the second close runs. The engine has to release
// that text before storing the new one, so the test frees only the last block.
TEST(TavuCanClose, ASecondHandOverLeavesTheLastTextAndLeaksNone)
{
  productfixture f;
  writerscope writers(writecounted, nullptr);
  ASSERT_EQ(f.load(positionline()), -1);
  resultswritten = 0;
  char* block = nullptr;
  f.inst().resultpointer = &block;
  f.host.answer({true, true});
  EXPECT_EQ(f.inst().canclose(f.pop), 1);
  EXPECT_STREQ(block, "result 1");
  // The first text is freed by the engine (LeakSanitizer finds it otherwise).
  EXPECT_EQ(f.inst().canclose(f.pop), 1);
  EXPECT_STREQ(block, "result 2");
  std::free(block);
}

TEST(TavuCanClose, ATextTheHostTookStaysTheHosts)
{
  productfixture f;
  writerscope writers(writecounted, nullptr);
  ASSERT_EQ(f.load(positionline()), -1);
  resultswritten = 0;
  char* block = nullptr;
  f.inst().resultpointer = &block;
  f.host.answer({true, true});
  EXPECT_EQ(f.inst().canclose(f.pop), 1);
  char* taken = block;
  // Clearing the pointer is how the host signals that it took the text. The second close then
  // finds nothing to release, and both blocks are the test's to free.
  block = nullptr;
  EXPECT_EQ(f.inst().canclose(f.pop), 1);
  EXPECT_STREQ(taken, "result 1") << "still the host's, not freed";
  EXPECT_STREQ(block, "result 2");
  std::free(taken);
  std::free(block);
}

TEST(TavuCanClose, LineDataFreedBeforeTheCloseStillEndsTheRun)
{
  productfixture f;
  // The product's own writer, which needs the line's data.
  writerscope writers(static_cast<bool (*)(individual*, QMString&)>(&writeoutputfile), nullptr);
  ASSERT_EQ(f.load(positionline()), -1);
  char* block = nullptr;
  f.inst().resultpointer = &block;
  // The data has to go before the close for this case to arise. The answer is still 1, unlike the
  // 0 for a failing writer, because a refusal would keep the run from ending over data that cannot
  // come back.
  EXPECT_EQ(f.inst().freedata4ext(reinterpret_cast<intptr_t>(datainout)), 1);
  f.host.answer({true});
  EXPECT_EQ(f.inst().canclose(f.pop), 1);
  EXPECT_EQ(block, nullptr);
  EXPECT_TRUE(haslog(f.host, "No result is handed back: the line's data was freed before the close.\n"))
      << everything(f.host);
}

// The host's clipboard, as the callbacks see it.
std::string clipboard;
int clipboardwrites = 0;

// Copies at most size - 1 bytes, ends them with a zero and returns the count without that zero:
// with "abcdef" and a size of 4 the buffer holds "abc" and the result is 3. Longer text is cut
// without notice.
int32_t readclipboard(char* buffer, int32_t size)
{
  if (buffer == nullptr || size <= 0)
    return 0;
  // The check above guarantees a size of at least 1, so the subtraction cannot wrap around.
  size_t n = std::min(clipboard.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, clipboard.data(), n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

void writeclipboard(const char* text)
{
  clipboard = text;
  ++clipboardwrites;
}

// Sends the engine's cache to a folder of the test's own and puts the environment back afterwards,
// so that the user's real cache is not touched. The folder itself is not created here; a test that
// needs it beforehand makes it.
class clipboardtest : public testing::Test {
protected:
  void SetUp() override
  {
    // The process number keeps test programs running side by side apart; leftovers under the same
    // name are removed next.
    folder_ = testing::TempDir() + "kvcache" + std::to_string(::getpid());
    std::filesystem::remove_all(folder_);
    // Both variables are saved before any change, otherwise the teardown would restore the test's
    // own values. HOME is included because one test unsets it.
    keep("XDG_CACHE_HOME", cache_);
    keep("HOME", home_);
    setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
    setclipboard2txtfunc(readclipboard);
    settxt2clipboardfunc(writeclipboard);
    clipboard.clear();
    clipboardwrites = 0;
  }
  void TearDown() override
  {
    restore("XDG_CACHE_HOME", cache_);
    restore("HOME", home_);
    std::filesystem::remove_all(folder_);
  }

  // Binary mode keeps the bytes as written, so comparisons are exact. A file that cannot be opened
  // reads as an empty string.
  static std::string read(const std::string& path)
  {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Looks at the path itself and does not follow a link. The mask drops the file type and keeps
  // the permission bits with the set-id and sticky bits; a failed lstat fails the test and yields
  // 0.
  static mode_t rights(const std::string& path)
  {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
  }

  std::string folder_;

private:
  // The flag tells a variable that was not set from one set to an empty value, so the restore can
  // unset it again.
  struct saved {
    bool set = false;
    std::string value;
  };
  // The value is copied because the pointer from getenv may no longer hold once the environment is
  // changed.
  static void keep(const char* name, saved& into)
  {
    const char* value = std::getenv(name);
    into.set = value != nullptr;
    into.value = value != nullptr ? value : "";
  }
  static void restore(const char* name, const saved& from)
  {
    if (from.set)
      setenv(name, from.value.c_str(), 1);
    else
      unsetenv(name);
  }
  saved cache_;
  saved home_;
};

TEST_F(clipboardtest, TheClipboardTextBecomesALineFile)
{
  productfixture f;
  setclipboard2txtfunc(readclipboard);
  clipboard = "<OPERATION TABLE>\n0\tA\tA\tM\t3\n</OPERATION TABLE>\n";
  const char* path = f.inst().getdatafromclipboard();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), folder_ + "/Kestrava/ClipbTmp.tsv");
  EXPECT_EQ(read(path), clipboard);
  EXPECT_TRUE(f.host.messages().empty());
  // The folder and the parent made for it are the owner's alone.
  EXPECT_EQ(rights(folder_ + "/Kestrava"), 0700u);
  EXPECT_EQ(rights(folder_), 0700u);
  // A single entry means that no temporary file is left beside the finished one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_ + "/Kestrava"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(clipboardtest, ALinkPlantedInTheFolderIsNotFollowed)
{
  const std::string kestrava = folder_ + "/Kestrava";
  const std::string elsewhere = folder_ + "/elsewhere.tsv";
  struct {
    const char* name;
    const char* planted;
    bool imported;
  } cases[] = {
      {"beside the file", "ClipbTmp.tsv.part", true},
      {"as the file", "ClipbTmp.tsv", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_);
    // The folders are made with owner-only rights so that the folder check passes and only the
    // link decides the outcome.
    ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(kestrava.c_str(), 0700), 0);
    std::ofstream(elsewhere) << "not to be touched\n";
    const std::string link = kestrava + "/" + c.planted;
    ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);
    productfixture f;
    setclipboard2txtfunc(readclipboard);
    clipboard = "<OPERATION TABLE>\n0\tA\tA\tM\t3\n</OPERATION TABLE>\n";
    const char* path = f.inst().getdatafromclipboard();
    // Holds in both cases: the import either writes its text without going through the link or
    // gives up.
    EXPECT_EQ(read(elsewhere), "not to be touched\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays";
    if (c.imported) {
      ASSERT_NE(path, nullptr);
      EXPECT_EQ(read(path), clipboard);
      EXPECT_TRUE(f.host.messages().empty());
    } else {
      EXPECT_EQ(path, nullptr);
      EXPECT_EQ(f.host.messages(),
                std::vector<std::string>{link + " is not a regular file: the clipboard's text is not written there."});
    }
  }
}

TEST_F(clipboardtest, OnlyAFolderOfTheUsersOwnIsUsed)
{
  const std::string kestrava = folder_ + "/Kestrava";
  const std::string other = folder_ + "/other";
  struct {
    const char* name;
    // Returns 0 when the situation could be set up, and otherwise leaves the reason in errno.
    std::function<int()> make;
    bool used;
  } cases[] = {
      {"open to others: narrowed", [&] { return ::mkdir(kestrava.c_str(), 0755) == 0 ? ::chmod(kestrava.c_str(), 0755) : -1; },
       true},
      {"a link to another folder", [&] { return ::symlink(other.c_str(), kestrava.c_str()); }, false},
      {"a plain file", [&] { return std::ofstream(kestrava) ? 0 : -1; }, false},
      {"another user's", [&] { return ::mkdir(kestrava.c_str(), 0700) == 0 ? ::chown(kestrava.c_str(), ::geteuid() + 4242, ~0u) : -1; },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_);
    ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
    if (c.make() != 0) {
      std::cout << "case left out here: " << std::strerror(errno) << "\n";
      continue;
    }
    productfixture f;
    setclipboard2txtfunc(readclipboard);
    clipboard = "<OPERATION TABLE>\n0\tA\tA\tM\t3\n</OPERATION TABLE>\n";
    const char* path = f.inst().getdatafromclipboard();
    EXPECT_TRUE(std::filesystem::is_empty(other)) << "nothing written through the link";
    if (c.used) {
      ASSERT_NE(path, nullptr);
      EXPECT_EQ(rights(kestrava), 0700u);
    } else {
      EXPECT_EQ(path, nullptr);
      EXPECT_EQ(f.host.messages(),
                std::vector<std::string>{"The folder " + kestrava +
                                         " is not a folder of this user's own.\nThe clipboard's text is not written."});
    }
  }
}

// With both variables gone there is no place to fall back on; the teardown restores them.
TEST_F(clipboardtest, WithoutHomeOrCacheNothingIsWritten)
{
  unsetenv("XDG_CACHE_HOME");
  unsetenv("HOME");
  productfixture f;
  setclipboard2txtfunc(readclipboard);
  clipboard = "<OPERATION TABLE>\n0\tA\tA\tM\t3\n</OPERATION TABLE>\n";
  EXPECT_EQ(f.inst().getdatafromclipboard(), nullptr);
  EXPECT_EQ(f.host.messages(), std::vector<std::string>{"Neither XDG_CACHE_HOME nor HOME names a folder for the "
                                                        "engine's own files.\nThe clipboard's text is not written."});
}

// All three lengths get the same message, the empty text included. A length of 100000 is already
// refused, so the largest accepted text is shorter than that.
TEST_F(clipboardtest, AnEmptyOrHugeClipboardIsRefused)
{
  for (size_t length : {size_t{0}, size_t{100000}, size_t{150000}}) {
    SCOPED_TRACE(length);
    productfixture f;
    setclipboard2txtfunc(readclipboard);
    clipboard.assign(length, 'x');
    EXPECT_EQ(f.inst().getdatafromclipboard(), nullptr);
    EXPECT_EQ(f.host.messages(), std::vector<std::string>{"Clipboard contents too large."});
  }
}

TEST_F(clipboardtest, TheStationTableGoesToTheClipboard)
{
  {
    productfixture f;
    settxt2clipboardfunc(writeclipboard);
    writerscope writers(nullptr, writeresult);
    ASSERT_EQ(f.load(positionline()), -1);
    // The result is the length of the text, 6 + 1 + 4 = 11 characters. Only the station table
    // writer is set, so the output file's writer plays no part.
    EXPECT_EQ(f.inst().putresultinclipboard(f.pop), 11);
    EXPECT_EQ(clipboard, "RESULT TEXT");
  }
  {
    productfixture f;
    settxt2clipboardfunc(writeclipboard);
    writerscope writers(nullptr, writenothing);
    ASSERT_EQ(f.load(positionline()), -1);
    EXPECT_EQ(f.inst().putresultinclipboard(f.pop), 0);
    // The one write is that of the first block, as the counter runs on through the test: a failing
    // writer leaves the clipboard as it was.
    EXPECT_EQ(clipboardwrites, 1);
  }
}

TEST(TavuThreadData, RecordsForTheLinesOperations)
{
  productfixture f;
  EXPECT_EQ(f.inst().groupestimate(), 0u);
  ASSERT_EQ(f.load(linetext("full.tsv")), -1);
  threaddatatype* made = nullptr;
  ASSERT_TRUE(f.inst().newthreaddata(&made));
  auto* record = static_cast<tavuthdatatype*>(made);
  EXPECT_EQ(record->threadnbr, -1);
  // Making the record and giving it arrays are separate steps; the pointers may be used only after
  // the second.
  EXPECT_EQ(record->pertbody, nullptr);
  ASSERT_TRUE(f.inst().allocthreadarrays(record));
  // Six rows, five solver operations: the records go by the rows.
  EXPECT_EQ(record->pertbody->setops.size(), 7u);
  // The lists have two places more than the six rows. Sized by the five solver operations this
  // would be 7, so a linked line would show the mistake.
  EXPECT_EQ(record->repladd->lists[2].size(), 8u);
  EXPECT_EQ(record->oporder->savedorder.size(), 6u);
  // 257 levels make 256 the last valid index, which the next check reads; the assertion stops the
  // test before reading past the end.
  ASSERT_EQ(record->earliestheur->levels.size(), 257u);
  EXPECT_EQ(record->earliestheur->levels[256].bounds.size(), 6u);
  EXPECT_EQ(record->stdopers->fallbackorder.size(), 6u);
  EXPECT_NE(record->slidearrays, nullptr);
  f.inst().freethreaddata(record);
}

} // namespace
