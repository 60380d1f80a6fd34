// The whole road through the shipped user-interface library, as the bridge
// drives it: the library loaded by its path, the release names asked for,
// the bridge's argument vector and the bundled example line handed over, and
// jlibmain run on a thread of its own; the run starts on load, the test ends
// it the way the control window's End does (a stop, then the main window's
// close), and the scripted answer to the close question brings the result
// text back. The result is checked against the line as this test reads it.
// Afterwards no thread of the library is left and the library unloads; then
// it all runs again in the same process.
#include <dlfcn.h>

#include <QApplication>
#include <QMainWindow>
#include <QMetaObject>
#include <QPixmap>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/app/resultcheck.h"
#include "tests/support/threadcount.h"
#include "tests/support/waitfor.h"
#include "tests/ui/windowprobe.h"

namespace {

std::string readall(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::vector<std::string> split(const std::string& text, char separator)
{
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator))
    parts.push_back(part);
  if (!text.empty() && text.back() == separator)
    parts.emplace_back();
  return parts;
}

// The rows of one section of a sectioned line file, split at tabs; comment
// rows ("//") skipped.
std::vector<std::vector<std::string>> sectionrows(const std::string& text, const std::string& name)
{
  std::vector<std::vector<std::string>> rows;
  const std::string open = "<" + name + ">\n", close = "</" + name + ">";
  const size_t start = text.find(open);
  if (start == std::string::npos)
    return rows;
  const size_t end = text.find(close, start);
  for (const std::string& row : split(text.substr(start + open.size(), end - start - open.size()), '\n'))
    if (!row.empty() && row.rfind("//", 0) != 0)
      rows.push_back(split(row, '\t'));
  return rows;
}

// The example line as this test reads it, with what the shared check does
// not know: the kinds of work, the links and the zones.
struct ExampleLine {
  line l{};
  std::vector<char> kinds, stationkinds;
  std::vector<std::string> links;
  std::vector<int> zones;
  std::vector<std::pair<int, int>> zonestations; // first and last station
};

ExampleLine readexample(const std::string& text)
{
  ExampleLine e;
  const auto ops = sectionrows(text, "OPERATION TABLE");
  e.l.n = static_cast<int>(ops.size());
  for (const auto& row : ops) {
    const int o = std::stoi(row.at(0));
    e.l.times[o] = std::stoi(row.at(4));
    e.kinds.push_back(row.at(3).at(0));
    e.links.push_back(row.at(5));
    e.zones.push_back(std::stoi(row.at(12)));
  }
  for (const auto& row : sectionrows(text, "PRECEDENCE CONSTRAINTS"))
    e.l.pred[std::stoi(row.at(0))][std::stoi(row.at(1))] = 1;
  const auto stations = sectionrows(text, "WORKSTATION TABLE");
  e.l.w = static_cast<int>(stations.size());
  for (const auto& row : stations) {
    e.stationkinds.push_back(row.at(2).at(0));
    e.l.cycle = std::stoi(row.at(4));
    e.l.peak = std::stoi(row.at(5));
  }
  const auto variants = sectionrows(text, "VARIANTS TABLE");
  e.l.v = static_cast<int>(variants.size());
  for (const auto& row : variants)
    e.l.percents[std::stoi(row.at(0))] = std::stoi(row.at(2));
  for (const auto& row : sectionrows(text, "OPERATION VARIANTS TABLE"))
    for (int k = 0; k < e.l.v; ++k)
      e.l.in[std::stoi(row.at(0))][k] = static_cast<unsigned char>(std::stoi(row.at(1 + k)));
  for (const auto& row : sectionrows(text, "ZONE TABLE")) {
    // "{}" is every station, "(a:b)" the stations a to b.
    const std::string& range = row.at(2);
    if (range.front() == '(')
      e.zonestations.emplace_back(std::stoi(range.substr(1)), std::stoi(range.substr(range.find(':') + 1)));
    else
      e.zonestations.emplace_back(0, e.l.w - 1);
  }
  return e;
}

// The station of each operation in the result's station table; -1 where
// the table names none.
std::vector<int> stationsof(const ExampleLine& e, const std::string& result)
{
  std::vector<int> station(static_cast<size_t>(e.l.n), -1);
  for (const auto& row : sectionrows(result, "OPERATION STATION TABLE")) {
    const int o = std::stoi(row.at(0));
    if (o >= 0 && o < e.l.n)
      station[static_cast<size_t>(o)] = std::stoi(row.at(1));
  }
  return station;
}

// The exports of the two libraries the road uses, found by name.
struct Libraries {
  void* ui = nullptr;
  void* engine = nullptr;
  uint8_t (*jlibsetup)(int32_t, const char* const*) = nullptr;
  void (*jlibmain)(char*, char**) = nullptr;
  const char* (*GAreleasename)() = nullptr;
  const char* (*MMIreleasename)() = nullptr;
  uint8_t (*abortrequest)() = nullptr;
  void (*setcallbackfunc)(void (*)(uint8_t, int32_t, int32_t)) = nullptr;

  template <class F>
  static void find(void* library, const char* name, F& function)
  {
    function = reinterpret_cast<F>(dlsym(library, name));
    EXPECT_NE(function, nullptr) << name;
  }

  bool load()
  {
    ui = dlopen(KV_UI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(ui, nullptr) << dlerror();
    // The engine came with the user interface.
    engine = ui ? dlopen(KV_ENGINE_LIBRARY, RTLD_NOW | RTLD_NOLOAD) : nullptr;
    EXPECT_NE(engine, nullptr);
    if (!ui || !engine)
      return false;
    find(ui, "jlibsetup", jlibsetup);
    find(ui, "jlibmain", jlibmain);
    find(ui, "GAreleasename", GAreleasename);
    find(ui, "MMIreleasename", MMIreleasename);
    find(engine, "abortrequest", abortrequest);
    find(engine, "setcallbackfunc", setcallbackfunc);
    return jlibsetup && jlibmain && GAreleasename && MMIreleasename && abortrequest && setcallbackfunc;
  }

  void unload()
  {
    if (engine)
      dlclose(engine);
    if (ui)
      dlclose(ui);
    EXPECT_EQ(dlopen(KV_UI_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the user interface stayed loaded";
    EXPECT_EQ(dlopen(KV_ENGINE_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the engine stayed loaded";
  }
};

// The engine's generation callback, on the run thread: asks the search to
// stop once it has made `stopgeneration` generations, and notes how many
// threads the process had then.
std::atomic<int32_t> stopgeneration{0};
std::atomic<int> threadsatstop{0}; // 0 until the stop was asked for
uint8_t (*stopsearch)() = nullptr;

void ongeneration(uint8_t, int32_t generation, int32_t)
{
  int none = 0;
  if (generation >= stopgeneration.load() && threadsatstop.compare_exchange_strong(none, threadcount()))
    stopsearch();
}

class MainRoad : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    // A first thread of our own lets a sanitizer start its helper threads
    // before the count is taken.
    std::thread([] {}).join();
  }

  void SetUp() override
  {
    script_ = std::string(KV_BINARY_DIR) + "/mainroad-" + testing::UnitTest::GetInstance()->current_test_info()->name();
    transcript_ = script_ + ".transcript";
    std::remove(transcript_.c_str());
    setenv("KV_PROMPT_SCRIPT", (script_ + ".script").c_str(), 1);
    setenv("KV_PROMPT_TRANSCRIPT", transcript_.c_str(), 1);
  }

  void writescript(const std::string& text) { std::ofstream(script_ + ".script") << text; }
  std::string transcript() const { return readall(transcript_); }

  // jlibmain on a thread of its own with the bridge's argument vector;
  // `during` runs on the test's thread meanwhile. Answers the result text.
  std::string runbridge(Libraries& lib, std::string text, const std::function<void()>& during)
  {
    EXPECT_STREQ(lib.GAreleasename(), "8.4");
    EXPECT_STREQ(lib.MMIreleasename(), "13.5");
    const char* argv[] = {"Java class", "-i", "-p32", "-l", "-r", "-a100"};
    EXPECT_EQ(lib.jlibsetup(6, argv), 1);
    text += '\r';
    char* result = nullptr;
    std::promise<void> ended;
    std::thread host([&] {
      lib.jlibmain(text.data(), &result);
      ended.set_value();
    });
    during();
    if (ended.get_future().wait_for(patience) != std::future_status::ready) {
      ADD_FAILURE() << "jlibmain did not return";
      std::abort(); // a thread of the library still runs: nothing can go on
    }
    host.join();
    std::string copy = result ? result : "";
    std::free(result);
    return copy;
  }

  std::string script_, transcript_;
};

TEST_F(MainRoad, TheBridgesRunEndsWithTheResultAndLeavesNothingBehindTwice)
{
  const ExampleLine example = readexample(readall(KV_SOURCE_DIR "/examples/mixedline.tsv"));
  ASSERT_EQ(example.l.n, 40);
  writescript("confirmation | yes | End the optimization and\\nreturn the results?\n");
  const int threadsatstart = threadcount();

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    Libraries lib;
    ASSERT_TRUE(lib.load());
    // The callback slot is one the user interface leaves to the engine.
    stopgeneration = 30;
    threadsatstop = 0;
    stopsearch = lib.abortrequest;
    lib.setcallbackfunc(ongeneration);
    const std::string result = runbridge(lib, readall(KV_SOURCE_DIR "/examples/mixedline.tsv"), [&] {
      // The run started on load and its search goes on by itself; End is a
      // stop (asked for by the generation callback), the run thread's end,
      // then the main window's close.
      ASSERT_TRUE(waitfor([] { return threadsatstop.load() != 0 && threadcount() < threadsatstop.load(); }));
      const bool picture = pass == 0;
      ASSERT_TRUE(onwindowthread([picture] {
        for (QWidget* widget : QApplication::topLevelWidgets())
          if (auto* main = qobject_cast<QMainWindow*>(widget)) {
            if (picture)
              main->grab().save(KV_BINARY_DIR "/mainwindow.png");
            main->close();
          }
      }));
    });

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
    EXPECT_EQ(threadcount(), threadsatstart) << "a thread of the library is left";
  }
}

TEST_F(MainRoad, ALineThatCannotBeReadEndsTheRunWithoutAResult)
{
  writescript("");
  const int threadsatstart = threadcount();
  Libraries lib;
  ASSERT_TRUE(lib.load());
  EXPECT_EQ(runbridge(lib, "<OPERATION TABLE>\n0\tOp\tC\tQ\tx\n", [] {}), "");
  EXPECT_EQ(transcript().find("unexpected"), std::string::npos) << transcript();
  // A second run on the same load is refused and leaves the result alone.
  char text[] = "<FILE INFO>\n</FILE INFO>\r";
  char kept[] = "kept";
  char* result = kept;
  lib.jlibmain(text, &result);
  EXPECT_EQ(result, kept);
  lib.unload();
  EXPECT_EQ(threadcount(), threadsatstart);
}

} // namespace
