/*
 * Loads the user interface library with dlopen, as a host program would, and checks it from
 * outside through its dynamic section, its exported symbols and calls to its entry points. Each
 * test takes its own handle and closes it at the end, so the tests share no handle. Two of them
 * then probe with RTLD_NOLOAD, which loads nothing and yields null once a library has left the
 * process.
 */
#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "tests/ui/displayvariables.h"

namespace {

// The RUNPATH of a loaded library, read from its dynamic section.
std::string runpathof(void* handle)
{
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
    return {};
  const char* strings = nullptr;
  ElfW(Xword) runpath = 0;
  bool found = false;
  // DT_RUNPATH holds an offset into the string table, not a pointer, and the entries may come in
  // either order, so the two are added after the loop. The DT_NULL entry ends the array, which
  // carries no length.
  for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_STRTAB)
      strings = reinterpret_cast<const char*>(entry->d_un.d_ptr);
    if (entry->d_tag == DT_RUNPATH) {
      runpath = entry->d_un.d_val;
      found = true;
    }
  }
  return strings && found ? std::string(strings + runpath) : std::string();
}

TEST(TavudlliLibrary, LoadsFindsTheEngineBesideItAndUnloads)
{
  void* handle = dlopen(KV_UI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  const std::string runpath = runpathof(handle);
  // rfind with position 0 can match at the start alone, so this is a prefix test: "$ORIGIN/lib"
  // gives 0, while "/opt/$ORIGIN" or an empty path gives npos.
  EXPECT_EQ(runpath.rfind("$ORIGIN", 0), 0u) << "RUNPATH is '" << runpath << "'";
  EXPECT_EQ(dlclose(handle), 0);
  EXPECT_EQ(dlopen(KV_UI_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";
  EXPECT_EQ(dlopen(KV_PLATFORM_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the platform library stayed loaded";
}

TEST(TavudlliLibrary, ExportsItsFiveEntryPointsAndNothingElse)
{
  void* handle = dlopen(KV_UI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  for (const char* name : {"jlibsetup", "jlibmain", "GAsoftwarename", "GAreleasename", "MMIreleasename"})
    EXPECT_NE(dlsym(handle, name), nullptr) << name;
  // The library's own functions stay inside it: ArgCount(), StoreArgs(int, const char* const*).
  for (const char* name : {"_Z8ArgCountv", "_Z9StoreArgsiPKPKc"})
    EXPECT_EQ(dlsym(handle, name), nullptr) << name;
  auto* releasename = reinterpret_cast<const char* (*)()>(dlsym(handle, "MMIreleasename"));
  // Stops the test here, since calling through a null pointer would crash the whole program.
  ASSERT_NE(releasename, nullptr);
  EXPECT_STREQ(releasename(), "13.5");
  dlclose(handle);
}

// Without a display the user interface does not start: jlibmain says why on
// the standard error, leaves the result alone and returns, and the library
// unloads. The program links Qt, so that its leaks are checked under the
// sanitizers while the toolkit stays loaded.
TEST(TavudlliLibrary, WithoutADisplayJlibmainSaysWhyAndReturnsWithoutAResult)
{
  const struct {
    const char* name;
    std::map<std::string, std::string> variables;
    std::string said;
  } cases[] = {
      {"no display variables", {}, "X display: DISPLAY is not set"},
      {"an X display that no server serves", {{"DISPLAY", ":77"}}, "X display \":77\" cannot be opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DisplayVariables variables(c.variables);
    void* handle = dlopen(KV_UI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto* releasename = reinterpret_cast<const char* (*)()>(dlsym(handle, "GAreleasename"));
    auto* setup = reinterpret_cast<uint8_t (*)(int32_t, const char* const*)>(dlsym(handle, "jlibsetup"));
    auto* run = reinterpret_cast<void (*)(char*, char**)>(dlsym(handle, "jlibmain"));
    ASSERT_TRUE(releasename && setup && run);
    EXPECT_STREQ(releasename(), "8.4");
    const char* const argv[] = {"Java class", "-i", "-p32", "-l", "-r", "-a100"};
    // The count must equal the number of strings in argv, here six with "Java class" as the first.
    setup(6, argv);
    // An array rather than a pointer to the literal, because jlibmain takes a writable char*.
    char text[] = "<FILE INFO>\n</FILE INFO>\r";
    // Starts as null so that the check after the call shows whether jlibmain stored a result.
    char* result = nullptr;
    testing::internal::CaptureStderr();
    run(text, &result);
    // The whole output must match: the second case expects the fixed prefix, then X display ":77"
    // cannot be opened, then one newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "jlibmain: no display for the user interface: " + c.said + "\n");
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(dlclose(handle), 0);
    EXPECT_EQ(dlopen(KV_UI_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";
  }
}

} // namespace
