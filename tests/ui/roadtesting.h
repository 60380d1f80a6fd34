// What the tests of the road through the shipped user-interface library
// share: the bundled example line read by the tests themselves, the result's
// station table, the two libraries loaded by their paths with the exports the
// tests use, and the bridge's run of jlibmain on a thread of its own.
#ifndef KV_TESTS_UI_ROADTESTING_H
#define KV_TESTS_UI_ROADTESTING_H

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/app/resultcheck.h"
#include "tests/support/waitfor.h"

inline std::string readall(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

inline std::vector<std::string> split(const std::string& text, char separator)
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
inline std::vector<std::vector<std::string>> sectionrows(const std::string& text, const std::string& name)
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

// The line with every operation's code marked base work: its set-up asks
// in a user menu how to cost the work ("Base/Optional work handling").
inline std::string allbasework(const std::string& line)
{
  std::string marked;
  bool inops = false;
  for (const std::string& row : split(line, '\n')) {
    std::string out = row;
    if (row == "<OPERATION TABLE>")
      inops = true;
    else if (row == "</OPERATION TABLE>")
      inops = false;
    else if (inops && row.rfind("//", 0) != 0 && !row.empty()) {
      std::vector<std::string> cells = split(row, '\t');
      cells.at(2) += "BASEWORK";
      out = cells.front();
      for (size_t k = 1; k < cells.size(); ++k)
        out += "\t" + cells[k];
    }
    marked += out + "\n";
  }
  return marked;
}

// The result as the test reads it against a line of any size: every
// operation once on a station of the line, none before a predecessor.
inline void checkplacement(const std::string& line, const std::string& result)
{
  const size_t operations = sectionrows(line, "OPERATION TABLE").size();
  const int stations = static_cast<int>(sectionrows(line, "WORKSTATION TABLE").size());
  std::vector<int> station(operations, -1);
  for (const auto& row : sectionrows(result, "OPERATION STATION TABLE")) {
    const int o = std::stoi(row.at(0)), s = std::stoi(row.at(1));
    ASSERT_TRUE(o >= 0 && static_cast<size_t>(o) < operations) << o;
    EXPECT_EQ(station[static_cast<size_t>(o)], -1) << "operation " << o << " twice";
    EXPECT_TRUE(s >= 0 && s < stations) << "operation " << o << " on station " << s;
    station[static_cast<size_t>(o)] = s;
  }
  for (size_t o = 0; o < operations; ++o)
    EXPECT_NE(station[o], -1) << "operation " << o << " on no station";
  for (const auto& row : sectionrows(line, "PRECEDENCE CONSTRAINTS")) {
    const size_t o = std::stoul(row.at(0)), p = std::stoul(row.at(1));
    EXPECT_LE(station[p], station[o]) << "operation " << o << " before its predecessor " << p;
  }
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

inline ExampleLine readexample(const std::string& text)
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
inline std::vector<int> stationsof(const ExampleLine& e, const std::string& result)
{
  std::vector<int> station(static_cast<size_t>(e.l.n), -1);
  for (const auto& row : sectionrows(result, "OPERATION STATION TABLE")) {
    const int o = std::stoi(row.at(0));
    if (o >= 0 && o < e.l.n)
      station[static_cast<size_t>(o)] = std::stoi(row.at(1));
  }
  return station;
}

// Where the road's windows show: on Qt's offscreen platform, or on a real X
// server (QT_QPA_PLATFORM=xcb), then only on the one that the test command
// started for the tests and named in KV_XCB_DISPLAY (scripts/test-all),
// which becomes the process's display; never on the display of whoever
// runs the tests. Answers why the road cannot be taken here, or "" when it
// can.
inline std::string choosedisplay()
{
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || std::string(platform) != "xcb")
    return "";
  const char* display = std::getenv("KV_XCB_DISPLAY");
  if (display == nullptr || *display == '\0')
    return "no X server for the xcb platform: KV_XCB_DISPLAY names none";
  setenv("DISPLAY", display, 1);
  return "";
}

// A file of the test's own in the build folder: `stem`, the platform the
// windows show on (without its options: the offscreen platform may be
// given its screen), `suffix`. The runs of one case on the two platforms,
// which ctest may run side by side, keep to their own files.
inline std::string roadfile(const std::string& stem, const std::string& suffix)
{
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string name = platform != nullptr ? platform : "default";
  return std::string(KV_BINARY_DIR) + "/" + stem + "-" + name.substr(0, name.find(':')) + suffix;
}

// The entry points of the user interface and the engine exports the road
// uses.
struct Bridge {
  uint8_t (*jlibsetup)(int32_t, const char* const*) = nullptr;
  void (*jlibmain)(char*, char**) = nullptr;
  const char* (*GAreleasename)() = nullptr;
  const char* (*MMIreleasename)() = nullptr;
  uint8_t (*abortrequest)() = nullptr;
  void (*setcallbackfunc)(void (*)(uint8_t, int32_t, int32_t)) = nullptr;
};

// Those of the two libraries, found by name.
struct Libraries : Bridge {
  void* ui = nullptr;
  void* engine = nullptr;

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
    EXPECT_EQ(dlopen(KV_PLATFORM_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the platform library stayed loaded";
  }
};


/// Set once jlibmain, run by `runbridge`, has returned.
inline std::atomic<bool> jlibmainreturned{false};

/// jlibmain on a thread of its own with the bridge's argument vector and
/// `extra` options after it; `during` runs on the calling thread meanwhile.
/// Answers the result text ("" for none).
inline std::string runbridge(Libraries& lib, std::string text, const std::function<void()>& during,
                             const std::vector<const char*>& extra = {})
{
  EXPECT_STREQ(lib.GAreleasename(), "8.4");
  EXPECT_STREQ(lib.MMIreleasename(), "13.5");
  std::vector<const char*> argv = {"Java class", "-i", "-p32", "-l", "-r", "-a100"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  EXPECT_EQ(lib.jlibsetup(static_cast<int32_t>(argv.size()), argv.data()), 1);
  text += '\r';
  char* result = nullptr;
  std::promise<void> ended;
  jlibmainreturned = false;
  std::thread host([&] {
    lib.jlibmain(text.data(), &result);
    jlibmainreturned = true;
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

#endif
