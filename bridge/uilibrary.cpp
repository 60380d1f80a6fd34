#include "bridge/uilibrary.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <new>

namespace {

// The folder of this library as the dynamic loader knows it, with a closing
// '/'; empty when it cannot be told.
std::string ownfolder()
{
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ownfolder), &info) || !info.dli_fname)
    return {};
  std::string path = info.dli_fname;
  if (path.empty() || path.front() != '/') {
    // Loaded by a relative name: resolve it against the working folder.
    std::unique_ptr<char, decltype(&free)> full(realpath(info.dli_fname, nullptr), &free);
    if (!full)
      return {};
    path = full.get();
  }
  const size_t slash = path.rfind('/');
  return path.substr(0, slash + 1);
}

} // namespace

UiLibrary::UiLibrary()
{
  try {
    const std::string folder = ownfolder();
    if (folder.empty())
      return;
    path_ = folder + filename;
  } catch (const std::bad_alloc&) {
    return;
  }
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
}

UiLibrary::~UiLibrary()
{
  if (!handle_)
    return;
  dlclose(handle_);
  // A library that cannot be unloaded would carry its state into the next run.
  if (void* still = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(still);
    std::printf("Unable to unload %s.\n", path_.c_str());
    std::fflush(stdout);
  }
}

void* UiLibrary::symbol(const char* name) const
{
  return handle_ ? dlsym(handle_, name) : nullptr;
}
