#ifndef KV_BRIDGE_UILIBRARY_H
#define KV_BRIDGE_UILIBRARY_H

#include <string>

/// The user-interface library, loaded for one run from the folder that holds
/// this library, never by a search of the system's library paths.
///
/// The constructor loads it (RTLD_NOW | RTLD_LOCAL, so none of its symbols
/// leaks into the process) and the destructor unloads it, so that every run
/// starts with a fresh library and a fresh engine. The user-interface library
/// joins every thread of its own and of the engine before `jlibmain` returns;
/// the destructor then checks that the unload took effect and says so on the
/// standard output when the library stayed mapped.
class UiLibrary {
public:
  /// The file name of the user-interface library.
  static constexpr const char* filename = "libTavudlli.so";

  UiLibrary();
  ~UiLibrary();
  UiLibrary(const UiLibrary&) = delete;
  UiLibrary& operator=(const UiLibrary&) = delete;

  /// The library is loaded.
  bool loaded() const { return handle_ != nullptr; }

  /// The export `name` as a function of type F; null when the library lacks it.
  template <class F>
  F entry(const char* name) const
  {
    return reinterpret_cast<F>(symbol(name));
  }

private:
  void* symbol(const char* name) const;

  std::string path_;
  void* handle_ = nullptr;
};

#endif
