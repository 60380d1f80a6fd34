#include "bridge/kdllrun.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bridge/jnitext.h"
#include "bridge/uilibrary.h"
// For the types of the entry points only: the bridge does not link the library.
#include "ui/jdllmain.h"

namespace {

// The entry points of the user-interface library that the bridge calls.
using JlibSetup = decltype(&jlibsetup);
using JlibMain = decltype(&jlibmain);
using NameQuery = decltype(&GAreleasename);

// A text from malloc: the copy of the line, or the engine's result text.
using MallocBlock = std::unique_ptr<char, decltype(&std::free)>;

// The front end's method that receives the user interface's release name.
constexpr const char* kUiVersionMethod = "SetMMIVersion";

// Raised for the whole of a run. The user interface and the engine keep their
// state in globals, and the window thread of a run is its Java caller: a
// second run meanwhile would share both.
std::atomic<bool> running{false};

class RunGuard {
public:
  RunGuard() : owner_(!running.exchange(true)) {}
  ~RunGuard()
  {
    if (owner_)
      running.store(false);
  }
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
  bool owner() const { return owner_; }

private:
  bool owner_;
};

void say(const char* line)
{
  std::fputs(line, stdout);
  std::fflush(stdout);
}

// A copy of a release name, cut to what fits, or empty for none.
struct ReleaseName {
  char text[65] = "";
  explicit ReleaseName(NameQuery query)
  {
    const char* name = query ? query() : nullptr;
    if (name)
      std::snprintf(text, sizeof text, "%s", name);
  }
};

jint runoptimiser(JNIEnv* env, jobject self, jcharArray data, jint maxAge, jint popSize)
{
  // Declared before the library, so that the guard falls only once the
  // library is unloaded.
  RunGuard guard;
  if (!guard.owner()) {
    say("The optimizer is already running.\n");
    return -2;
  }

  // Load the user-interface library.
  UiLibrary library;
  if (!library.loaded())
    return -2;

  // Its entry points; the first name query makes the engine create its
  // application object with the host program's path.
  const auto setup = library.entry<JlibSetup>("jlibsetup");
  const auto run = library.entry<JlibMain>("jlibmain");
  const ReleaseName engine(library.entry<NameQuery>("GAreleasename"));
  const ReleaseName ui(library.entry<NameQuery>("MMIreleasename"));

  // The release names to the front end.
  if (!callstringmethod(env, self, "SetGGAVersion", engine.text))
    say("Unable to launch java method (2).\n");
  if (!callstringmethod(env, self, kUiVersionMethod, ui.text))
    say("Unable to launch java method (2).\n");

  // The line as bytes, writable: the engine rewrites its line ends in place.
  char* block = nullptr;
  size_t replaced = 0;
  const LineText copy = linetext(env, data, &block, &replaced);
  MallocBlock text(block, &std::free);
  switch (copy) {
  case LineText::copied:
    break;
  case LineText::noarray:
    return -1;
  case LineText::nomemory:
    say("Error: Not enough memory to send data.\n");
    return -1;
  }
  if (replaced > 0) {
    char notice[96];
    std::snprintf(notice, sizeof notice, "Characters of the line that are not Latin-1, sent as '?': %zu.\n", replaced);
    say(notice);
  }

  // The arguments: external data, population size, load the external
  // text, optimise on load, maximum age.
  char population[33];
  char maximumage[33];
  std::snprintf(population, sizeof population, "-p%u", static_cast<unsigned>(popSize));
  std::snprintf(maximumage, sizeof maximumage, "-a%u", static_cast<unsigned>(maxAge));
  const char* const argv[7] = {"Java class", "-i", population, "-l", "-r", maximumage, nullptr};
  if (setup)
    setup(6, argv);

  // The run; it returns when the user has closed the interface.
  char* balanced = nullptr;
  if (run)
    run(text.get(), &balanced);
  MallocBlock result(balanced, &std::free);

  // The line is no longer lent.
  text.reset();

  // The balanced line, when the user ended with one.
  if (result && !callstringmethod(env, self, "SendResultBack", result.get()))
    say("Unable to launch java method (1).\n");

  // The library is unloaded as it goes out of scope.
  return 0;
}

} // namespace

JNIEXPORT jint JNICALL Java_KesvaLauncher_RunKesvaGA(JNIEnv* env, jobject self, jcharArray data, jint maxAge,
                                                     jint popSize)
{
  try {
    return runoptimiser(env, self, data, maxAge, popSize);
  } catch (...) {
    // No C++ exception may reach the virtual machine; the guard, the blocks
    // and the library are released on the way out.
    return -1;
  }
}

JNIEXPORT jstring JNICALL Java_KesvaLauncher_GetWrVers(JNIEnv* env, jobject)
{
  return javastring(env, "6.4");
}
