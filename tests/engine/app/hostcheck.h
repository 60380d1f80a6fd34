/*
** The checks of the plain C test hosts: a failed check names itself on
** standard error and is counted; the host exits 1 when any failed.
*/
#ifndef KV_TESTS_ENGINE_APP_HOSTCHECK_H
#define KV_TESTS_ENGINE_APP_HOSTCHECK_H

#include <dlfcn.h>
#include <stdio.h>

static int failures = 0;

#define CHECK(condition)                                              \
  do {                                                                \
    if (!(condition)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                     \
    }                                                                 \
  } while (0)

#if defined(KV_ENGINE_LIBRARY) && defined(KV_PLATFORM_LIBRARY)
/* Closes the engine library and checks that it is unloaded for real, and
** the platform library it brought along with it: no copy stays behind to
** carry state into the next load. */
static inline void closeengine(void* library)
{
  dlclose(library);
  void* stays = dlopen(KV_ENGINE_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  CHECK(stays == NULL);
  if (stays != NULL)
    dlclose(stays);
  void* platform = dlopen(KV_PLATFORM_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  CHECK(platform == NULL);
  if (platform != NULL)
    dlclose(platform);
}
#endif

#ifdef KV_ENGINE_LIBRARY
/* ENGINE_TABLE(LIST) defines a host's table of the engine exports that
** LIST names (an X-macro list of export names): `struct engine`, the
** library's handle and one pointer per export, and `loadengine`, which
** opens the library by its absolute path and finds every export by name;
** it names each one missing on standard error and answers 0 then. */
#define ENGINE_FIELD(name) __typeof__(&name) name;
#define ENGINE_FIND(name)                                \
  e->name = (__typeof__(&name))dlsym(e->library, #name); \
  if (e->name == NULL) {                                 \
    fprintf(stderr, "no export %s\n", #name);            \
    found = 0;                                           \
  }
#define ENGINE_TABLE(LIST)                                         \
  struct engine {                                                  \
    void* library;                                                 \
    LIST(ENGINE_FIELD)                                             \
  };                                                               \
  static int loadengine(struct engine* e)                          \
  {                                                                \
    e->library = dlopen(KV_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL); \
    if (e->library == NULL) {                                      \
      fprintf(stderr, "%s\n", dlerror());                          \
      return 0;                                                    \
    }                                                              \
    int found = 1;                                                 \
    LIST(ENGINE_FIND)                                              \
    return found;                                                  \
  }
#endif

#endif
