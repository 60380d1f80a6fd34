#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <string>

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
  ASSERT_NE(releasename, nullptr);
  EXPECT_STREQ(releasename(), "13.5");
  dlclose(handle);
}

} // namespace
