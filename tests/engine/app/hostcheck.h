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

#endif
