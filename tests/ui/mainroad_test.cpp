// The whole road through the shipped user-interface library, as the bridge
// drives it: the library loaded by its path, the release names asked for,
// the bridge's argument vector and the bundled example line handed over, and
// jlibmain run on a thread of its own; the run starts on load, the test ends
// it the way the control window's End does (a stop, then the main window's
// close), and the scripted answer to the close question brings the result
// text back. The result is checked against the line as this test reads it.
// Afterwards no thread of the library is left and the library unloads; then
// it all runs again in the same process. The threads Qt keeps for the whole
// process once it has started them (qtprocessthread) are not the library's
// and are not counted.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMetaObject>
#include <QPixmap>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "tests/support/threadcount.h"
#include "tests/support/waitfor.h"
#include "tests/ui/roadtesting.h"
#include "tests/ui/windowprobe.h"

namespace {

// The engine's generation callback, on the run thread: asks the search to
// stop once it has made `stopgeneration` generations, and notes how many
// threads besides Qt's process-wide ones the process had then.
std::atomic<int32_t> stopgeneration{0};
std::atomic<int> threadsatstop{0}; // 0 until the stop was asked for
uint8_t (*stopsearch)() = nullptr;

void ongeneration(uint8_t, int32_t generation, int32_t)
{
  int none = 0;
  if (generation >= stopgeneration.load() && threadsatstop.compare_exchange_strong(none, threadcountbesidesqt()))
    stopsearch();
}

class MainRoad : public testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(passathread()); }

  void SetUp() override
  {
    if (const std::string missing = choosedisplay(); !missing.empty())
      GTEST_SKIP() << missing;
    script_ = roadfile(std::string("mainroad-") + testing::UnitTest::GetInstance()->current_test_info()->name(), "");
    transcript_ = script_ + ".transcript";
    std::remove(transcript_.c_str());
    setenv("KV_PROMPT_SCRIPT", (script_ + ".script").c_str(), 1);
    setenv("KV_PROMPT_TRANSCRIPT", transcript_.c_str(), 1);
  }

  void writescript(const std::string& text) { std::ofstream(script_ + ".script") << text; }
  std::string transcript() const { return readall(transcript_); }

  std::string script_, transcript_;
};

TEST_F(MainRoad, TheBridgesRunEndsWithTheResultAndLeavesNothingBehindTwice)
{
  const ExampleLine example = readexample(readall(KV_SOURCE_DIR "/examples/mixedline.tsv"));
  ASSERT_EQ(example.l.n, 40);
  writescript("confirmation | yes | End the optimization and\\nreturn the results?\n");
  const int threadsatstart = threadcountbesidesqt();

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    Libraries lib;
    ASSERT_TRUE(lib.load());
    // The callback slot is one the user interface leaves to the engine.
    stopgeneration = 30;
    threadsatstop = 0;
    stopsearch = lib.abortrequest;
    lib.setcallbackfunc(ongeneration);
    std::vector<std::string> wizardtexts;
    const std::string result = runbridge(lib, readall(KV_SOURCE_DIR "/examples/mixedline.tsv"), [&] {
      // The run started on load and its search goes on by itself; End is a
      // stop (asked for by the generation callback), the run thread's end,
      // then the main window's close.
      ASSERT_TRUE(waitfor([] { return threadsatstop.load() != 0 && threadcountbesidesqt() < threadsatstop.load(); }));
      const std::string picture = pass == 0 ? roadfile("mainwindow", ".png") : "";
      ASSERT_TRUE(probeonwindowthread([picture, &wizardtexts] {
        for (QWidget* widget : QApplication::topLevelWidgets())
          if (auto* main = qobject_cast<QMainWindow*>(widget)) {
            if (!picture.empty())
              main->grab().save(QString::fromStdString(picture));
            // What the wizard says once the search has stopped.
            for (const char* line : {"ExplainText1", "ExplainText6"})
              if (auto* text = main->findChild<QLabel*>(line))
                wizardtexts.push_back(text->text().toStdString());
            main->close();
          }
      }));
    });
    EXPECT_EQ(wizardtexts, (std::vector<std::string>{"The optimization process is now stopped. A solution",
                                                     "You can also exit KestravaEP."}));

    ASSERT_FALSE(result.empty()) << transcript();
    // The main form closed for good.
    EXPECT_STREQ(lib.MMIreleasename(), "");
    failures = 0;
    checkresult(&example.l, result.c_str());
    EXPECT_EQ(failures, 0) << result;
    // What the shared check does not know: kinds, links and zones.
    const std::vector<int> station = stationsof(example, result);
    for (int o = 0; o < example.l.n; ++o) {
      SCOPED_TRACE("operation " + std::to_string(o));
      const int s = station[static_cast<size_t>(o)];
      ASSERT_TRUE(s >= 0 && s < example.l.w);
      EXPECT_EQ(example.kinds[static_cast<size_t>(o)], example.stationkinds[static_cast<size_t>(s)]);
      const auto& zone = example.zonestations.at(static_cast<size_t>(example.zones[static_cast<size_t>(o)]));
      EXPECT_TRUE(s >= zone.first && s <= zone.second);
      const std::string& link = example.links[static_cast<size_t>(o)];
      for (int p = 0; p < example.l.n; ++p) {
        if (!link.empty() && example.links[static_cast<size_t>(p)] == link) {
          EXPECT_EQ(station[static_cast<size_t>(p)], s) << "linked with " << p;
        }
      }
    }
    const std::string said = transcript();
    EXPECT_NE(said.find("confirmation | yes | End the optimization"), std::string::npos) << said;
    EXPECT_EQ(said.find("unexpected"), std::string::npos) << said;
    std::remove(transcript_.c_str());
    lib.unload();
    // A joined thread may stay listed a moment after its join.
    EXPECT_TRUE(waitfor([&] { return threadcountbesidesqt() == threadsatstart; }))
        << "a thread of the library is left: " << threadnames();
  }
}

TEST_F(MainRoad, ALineThatCannotBeReadEndsTheRunWithoutAResult)
{
  // The planner is told why.
  writescript("warning | ok | The procedure failed.\\r\\rNo or ill-formed operations in file.\n");
  const int threadsatstart = threadcountbesidesqt();
  Libraries lib;
  ASSERT_TRUE(lib.load());
  EXPECT_EQ(runbridge(lib, "<OPERATION TABLE>\n0\tOp\tC\tQ\tx\n", [] {}), "");
  EXPECT_EQ(transcript().find("unexpected"), std::string::npos) << transcript();
  EXPECT_NE(transcript().find("warning | ok | The procedure failed."), std::string::npos) << transcript();
  // A second run on the same load is refused and leaves the result alone.
  char text[] = "<FILE INFO>\n</FILE INFO>\r";
  char kept[] = "kept";
  char* result = kept;
  lib.jlibmain(text, &result);
  EXPECT_EQ(result, kept);
  lib.unload();
  EXPECT_TRUE(waitfor([&] { return threadcountbesidesqt() == threadsatstart; }))
      << "a thread of the library is left: " << threadnames();
}

// A line file named on the command line that is no regular file (a fifo no
// one writes to, a folder) is refused with a box that says so, without a
// wait, and the failed load is told as ever: the main window then closes at
// once and the run ends without a result. Should the load wait on the fifo all the same, the test writes
// nothing to it and closes it, so that it ends with its failures.
TEST_F(MainRoad, ALineFileThatIsNoRegularFileIsRefusedWithoutAWait)
{
  const std::string folder = roadfile("notregular", "");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/folder.tsv");
  const std::string fifo = folder + "/line.tsv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, folder + "/folder.tsv"}) {
    SCOPED_TRACE(path);
    // A close that comes while the run thread still ends asks first.
    writescript("information | ok | '" + path + "' is not a regular file.\n"
                "warning | ok | The procedure failed.\n"
                "confirmation | yes | Sure to abort and quit now?\n");
    std::remove(transcript_.c_str());
    const int threadsatstart = threadcountbesidesqt();
    Libraries lib;
    ASSERT_TRUE(lib.load());
    const std::string option = "-l" + path;
    const char* const argv[] = {"Program", "-p32", option.c_str(), "-r", "-a100"};
    ASSERT_EQ(lib.jlibsetup(5, argv), 1);
    char* result = nullptr;
    std::promise<void> ended;
    std::thread host([&] {
      lib.jlibmain(nullptr, &result);
      ended.set_value();
    });
    const bool told = waitfor([&] {
      const std::string said = transcript();
      return said.find("is not a regular file.") != std::string::npos &&
             said.find("The procedure failed.") != std::string::npos;
    });
    EXPECT_TRUE(told) << transcript();
    if (!told) {
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0)
        ::close(writer);
    }
    EXPECT_TRUE(waitfor([] {
      return probeonwindowthread([] {
        for (QWidget* widget : QApplication::topLevelWidgets())
          if (auto* main = qobject_cast<QMainWindow*>(widget))
            main->close();
      });
    }));
    if (ended.get_future().wait_for(patience) != std::future_status::ready) {
      ADD_FAILURE() << "jlibmain did not return";
      std::abort(); // a thread of the library still runs: nothing can go on
    }
    host.join();
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(transcript().find("unexpected"), std::string::npos) << transcript();
    lib.unload();
    EXPECT_TRUE(waitfor([&] { return threadcountbesidesqt() == threadsatstart; }))
        << "a thread of the library is left: " << threadnames();
  }
  std::filesystem::remove_all(folder);
}

// The example line with `count` variants in its table, each in every
// operation: more than a line may have.
std::string withvariants(const std::string& example, int count)
{
  const std::string open = "<VARIANTS TABLE>\n", close = "</VARIANTS TABLE>";
  const size_t start = example.find(open) + open.size();
  std::string rows;
  for (int v = 0; v < count; ++v)
    rows += std::to_string(v) + "\tV" + std::to_string(v) + "\t1\t10\t20\t30\n";
  return example.substr(0, start) + rows + example.substr(example.find(close));
}

// Where a library is mapped, on the standard error ("path at address"), so
// that the frames of a leak report that lie in it once it is unloaded can
// be named (addr2line -e path, at the frame's address less this one).
void saywhere(void* library, const char* symbol)
{
  Dl_info info{};
  if (library != nullptr && dladdr(dlsym(library, symbol), &info) != 0)
    std::fprintf(stderr, "%s at %p\n", info.dli_fname, info.dli_fbase);
}

// A run of a line that does not load, in a process of its own, then the
// leak check of the address sanitizer's build: once the libraries are
// unloaded, what the run left allocated is reachable from nothing.
[[noreturn]] void failedrun(const std::string& line)
{
  {
    Libraries lib;
    if (!lib.load() || !runbridge(lib, line, [] {}).empty())
      std::_Exit(2);
    saywhere(lib.ui, "jlibmain");
    saywhere(lib.engine, "abortrequest");
    lib.unload();
  }
  bool leaked = false;
#if defined(__SANITIZE_ADDRESS__)
  leaked = __lsan_do_recoverable_leak_check() != 0;
#endif
  std::_Exit(leaked ? 3 : 0);
}

TEST_F(MainRoad, ALineThatDoesNotLoadLeavesNothingAllocated)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string example = readall(KV_SOURCE_DIR "/examples/mixedline.tsv");
  // The box that says why no line was loaded, after what the engine says first.
  const std::string failed = "warning | ok | The procedure failed.\n";
  const struct {
    const char* name;
    std::string line, script;
  } cases[] = {
      {"an empty line", "", failed},
      {"an operation of an unknown kind", "<OPERATION TABLE>\n0\tOp\tC\tQ\tx\n", failed},
      {"sections without rows", "<FILE INFO>\n</FILE INFO>\n<OPERATION TABLE>\n</OPERATION TABLE>\n",
       "information | ok | Instance NBROBJ 0.\n" + failed},
      {"5000 variants", withvariants(example, 5000), failed},
      {"an operation in a variant beyond the table", withvariants(example, 2), failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writescript(c.script);
    std::remove(transcript_.c_str());
    EXPECT_EXIT(failedrun(c.line), testing::ExitedWithCode(0), "");
    const std::string said = transcript();
    EXPECT_NE(said.find("warning | ok | The procedure failed."), std::string::npos) << said;
    EXPECT_EQ(said.find("unexpected"), std::string::npos) << said;
  }
}

// The host ends the process, calling exit on a thread of its own as the Java
// virtual machine's System.exit does, while a run goes on: while the search
// runs, and while the box of a failed load waits for its answer (no script
// answers it). The process ends with the host's code; a read of freed memory
// or a crash while the exit frees the statics of the toolkit, the engine and
// the library would end it otherwise (under the address sanitizer with its
// report). Each case runs in a process of its own.
std::atomic<int32_t> generationseen{-1};
void notegeneration(uint8_t, int32_t generation, int32_t) { generationseen = generation; }

[[noreturn]] void exitduringrun(const std::string& line, bool boxopen)
{
  if (boxopen)
    unsetenv("KV_PROMPT_SCRIPT");
  Libraries lib;
  if (!lib.load())
    std::_Exit(2);
  lib.setcallbackfunc(notegeneration);
  lib.GAreleasename();
  lib.MMIreleasename();
  const char* const argv[] = {"Java class", "-i", "-p32", "-l", "-r", "-a100"};
  lib.jlibsetup(6, argv);
  static std::string text;
  static char* result = nullptr;
  text = line + '\r';
  std::thread([&lib] { lib.jlibmain(text.data(), &result); }).detach();
  const bool reached = waitfor([boxopen] {
    if (!boxopen)
      return generationseen.load() >= 20;
    auto shown = std::make_shared<std::promise<bool>>();
    if (!probeonwindowthread([shown] { shown->set_value(qobject_cast<QDialog*>(QApplication::activeModalWidget())); }))
      return false;
    auto answer = shown->get_future();
    return answer.wait_for(patience) == std::future_status::ready && answer.get();
  });
  std::exit(reached ? 7 : 3);
}

TEST_F(MainRoad, TheProcessEndingDuringARunEndsTheRunFirst)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writescript("");
  // The toolkit is left to the process's end (processexit.h); what it frees
  // only with its application is not counted.
  const char* options = std::getenv("LSAN_OPTIONS");
  setenv("LSAN_OPTIONS",
         ((options != nullptr ? std::string(options) + ":" : std::string()) +
          "suppressions=" KV_SOURCE_DIR "/tests/ui/toolkitatexit.supp")
             .c_str(),
         1);
  const std::string example = readall(KV_SOURCE_DIR "/examples/mixedline.tsv");
  EXPECT_EXIT(exitduringrun(example, false), testing::ExitedWithCode(7), "") << "while the search runs";
  EXPECT_EXIT(exitduringrun("<OPERATION TABLE>\n0\tOp\tC\tQ\tx\n", true), testing::ExitedWithCode(7), "")
      << "while a box is open";
}

} // namespace
