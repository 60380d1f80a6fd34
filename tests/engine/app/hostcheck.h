/*
** The checks of the plain C test hosts: a failed check names itself on
** standard error and is counted; the host exits 1 when any failed.
*/
#ifndef KV_TESTS_ENGINE_APP_HOSTCHECK_H
#define KV_TESTS_ENGINE_APP_HOSTCHECK_H

#include <stdio.h>

static int failures = 0;

#define CHECK(condition)                                              \
  do {                                                                \
    if (!(condition)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                     \
    }                                                                 \
  } while (0)

#endif
