#ifndef KV_ENGINE_FRAMEWORK_QMAPPLIC_H
#define KV_ENGINE_FRAMEWORK_QMAPPLIC_H

#include <cstdint>
#include <string>

class individual;
class instance;
class population;

/// The engine's record of the program around it: the product's names, the
/// operating system, the process, and the population, instance and best
/// copy the engine works with. A product derives from it and overrides the
/// names and hooks; the engine itself calls none of the virtual operations,
/// they are reached through the exports only. Exactly one exists at a time
/// (`gaapplication`).
class QMapplication {
public:
  uint16_t size = 0;                ///< the object's own size, stored by `create`
  int32_t process = 0;              ///< the current process id
  uint8_t reportos = 1;             ///< the population constructor logs the system line
  uint32_t osmajor = 0;             ///< kernel release, major and minor; 0 when unreadable
  uint32_t osminor = 0;
  population* pop = nullptr;        ///< filled when an instance is bound to the population
  instance* inst = nullptr;
  individual* bestcopy = nullptr;

  /// Reads the system's release with `uname` and the process id.
  QMapplication();
  virtual ~QMapplication() = default;
  QMapplication(const QMapplication&) = delete;
  QMapplication& operator=(const QMapplication&) = delete;

  virtual QMapplication* create();
  virtual void destroy();
  /// Hooks behind the host's engine-task run command.
  virtual void threadcall(intptr_t a, intptr_t b);
  virtual void threadcallend(intptr_t a, intptr_t b);
  virtual int32_t ThreadService(uint32_t n);
  virtual const char* softwarename();
  virtual const char* releasename();
  virtual const char* globalreleasename();
  virtual int32_t buildnumber();
  virtual int32_t grwinhelp(int32_t a, int32_t b, int32_t c, individual* indi);
  virtual const char* runoptionname();
  virtual const char* stopoptionname();
  virtual int32_t importdata();

  /// The path of the file `name` beside the host program: the host path up
  /// to its last '/' (a path without one stays whole), then name, with every
  /// '/' of the result replaced by `replacement` when that is not 0.
  /// @return null for a null name, or when the path would exceed 1024
  ///   characters. The text stays valid until this thread's next call.
  ///   (A buffer without a destructor: the library can still be unloaded
  ///   while the calling thread lives on.)
  const char* appfilepath(const char* name, char replacement);
};

/// The one application object, null while none exists.
extern QMapplication* gaapplication;

/// 1 on a platform of the NT family; a Linux system is not one.
extern uint8_t ntplatform;

/// Longest host path kept; longer texts are cut.
inline constexpr size_t hostpathlimit = 1024;

/// The host program's path, kept at start-up (`appfilepath` takes its folder).
extern std::string hostpath;

/// Keeps at most `hostpathlimit` characters of `path` as the host path.
void sethostpath(const char* path);

#endif
