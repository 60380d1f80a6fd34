/*
 * Gives the application object its base behaviour and keeps the host path. The constructor records
 * the kernel release and process id, while the hooks answer null or 0 until a derived class
 * overrides them. Until sethostpath has run, appfilepath puts no folder before the name.
 */
#include "engine/framework/qmapplic.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

QMapplication* gaapplication = nullptr;
uint8_t ntplatform = 0;
std::string hostpath;

QMapplication::QMapplication()
{
  ntplatform = 0;
  utsname system{};
  unsigned major = 0;
  unsigned minor = 0;
  // Both numbers must be read before either is stored: a release of "6.8.0" gives 6 and 8, while
  // unreadable text leaves both at 0.
  if (uname(&system) == 0 && std::sscanf(system.release, "%u.%u", &major, &minor) == 2) {
    osmajor = major;
    osminor = minor;
  }
  process = static_cast<int32_t>(getpid());
}

QMapplication* QMapplication::create()
{
  QMapplication* made = new (std::nothrow) QMapplication;
  if (made != nullptr)
    made->size = sizeof(QMapplication);
  return made;
}

// The object must come from new; the virtual destructor lets a derived object be deleted through
// this class.
void QMapplication::destroy() { delete this; }

void QMapplication::threadcall(intptr_t, intptr_t) {}

void QMapplication::threadcallend(intptr_t, intptr_t) {}

int32_t QMapplication::ThreadService(uint32_t) { return 0; }

const char* QMapplication::softwarename() { return nullptr; }

const char* QMapplication::releasename() { return nullptr; }

const char* QMapplication::globalreleasename() { return nullptr; }

int32_t QMapplication::buildnumber() { return 0; }

int32_t QMapplication::grwinhelp(int32_t, int32_t, int32_t, individual*) { return 0; }

const char* QMapplication::runoptionname() { return nullptr; }

const char* QMapplication::stopoptionname() { return nullptr; }

int32_t QMapplication::importdata() { return 0; }

const char* QMapplication::appfilepath(const char* name, char replacement)
{
  if (name == nullptr)
    return nullptr;
  // The folder and the name are measured before anything is copied, so a
  // path over the limit is refused instead of overrunning the buffer.
  thread_local char path[hostpathlimit + 1];
  size_t cut = hostpath.rfind('/');
  // With "/opt/app/host" the last slash is at 8, so 9 characters are kept and "a.txt" makes a path
  // of 14.
  size_t folder = cut == std::string::npos ? hostpath.size() : cut + 1;
  size_t length = std::strlen(name);
  if (folder + length > hostpathlimit)
    return nullptr;
  std::memcpy(path, hostpath.data(), folder);
  // The extra byte is the terminator, at which the replacement loop stops.
  std::memcpy(path + folder, name, length + 1);
  if (replacement != 0)
    for (char* c = path; *c != '\0'; ++c)
      if (*c == '/')
        *c = replacement;
  return path;
}

void sethostpath(const char* path)
{
  if (path != nullptr)
    hostpath.assign(path, ::strnlen(path, hostpathlimit));
}
