/*
** A plain C host of the engine library: loads it by absolute path, reaches
** every function through dlsym and checks what the library answers before
** the engine is started, then unloads it and loads it again. Exits 0 when
** every check holds, else 1 after naming the failed checks.
*/
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "engine/api/tavumgga.h"
#include "tests/engine/app/hostcheck.h"

/* The library's function `name`; null after naming it. */
static void* find(void* library, const char* name)
{
  void* function = dlsym(library, name);
  if (function == NULL) {
    fprintf(stderr, "no export %s\n", name);
    ++failures;
  }
  return function;
}

#define GET(library, name) name##_fn = (__typeof__(&name))find(library, #name)

static int once(void)
{
  void* library = dlopen(KV_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "%s\n", dlerror());
    return 0;
  }
  __typeof__(&createapplication) createapplication_fn;
  __typeof__(&deleteapplication) deleteapplication_fn;
  __typeof__(&softwarename) softwarename_fn;
  __typeof__(&releasename) releasename_fn;
  __typeof__(&getmaxage) getmaxage_fn;
  __typeof__(&getgenstep) getgenstep_fn;
  __typeof__(&setinstancememio) setinstancememio_fn;
  __typeof__(&Optimize) Optimize_fn;
  __typeof__(&ga_canclose) ga_canclose_fn;
  __typeof__(&MMIreset) MMIreset_fn;
  __typeof__(&savesolindi) savesolindi_fn;
  __typeof__(&fastabortrequest) fastabortrequest_fn;
  GET(library, createapplication);
  GET(library, deleteapplication);
  GET(library, softwarename);
  GET(library, releasename);
  GET(library, getmaxage);
  GET(library, getgenstep);
  GET(library, setinstancememio);
  GET(library, Optimize);
  GET(library, ga_canclose);
  GET(library, MMIreset);
  GET(library, savesolindi);
  GET(library, fastabortrequest);
  if (failures == 0) {
    char text[] = "[Operations]\n1\t2\n";
    char* result = NULL;
    CHECK(softwarename_fn() == NULL);
    CHECK(getmaxage_fn() == 100);
    CHECK(getgenstep_fn() == 1000000);
    CHECK(setinstancememio_fn(text, &result) == 0);
    CHECK(result == NULL);
    CHECK(Optimize_fn(0, 0) == TAVU_STOP_NONE);
    CHECK(ga_canclose_fn(0, 0) == 1);
    CHECK(MMIreset_fn(0) == 1);
    CHECK(savesolindi_fn(3, "/tmp/kv-apihost-never") == 0);
    CHECK(fastabortrequest_fn() == 1);
    CHECK(createapplication_fn("/opt/kv/host") == 1);
    CHECK(softwarename_fn() != NULL && strcmp(softwarename_fn(), "KestravaEP") == 0);
    CHECK(releasename_fn() != NULL && strcmp(releasename_fn(), "8.4") == 0);
    deleteapplication_fn();
    CHECK(softwarename_fn() == NULL);
  }
  closeengine(library);
  return 1;
}

int main(void)
{
  if (!once() || !once())
    return 1;
  return failures == 0 ? 0 : 1;
}
