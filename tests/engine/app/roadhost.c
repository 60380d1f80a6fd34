/*
** The whole road through the shipped engine library, as a host drives it:
** load the library by its absolute path, register callbacks, create the
** application, start up, hand over a generated line as text, run Optimize
** while the stop reason asks to go on, ask to close with one scripted
** "yes", check the result text against the generated line alone, free,
** clean up and unload; then all of it again in the same process. After
** each unload neither the engine nor the platform library it brought along
** may stay loaded.
**
** Usage: roadhost WORKERS [main]. The runs go on a thread the host starts
** for each pass, or with "main" on the host's main thread, which outlives
** every unload as a JVM thread does. Exits 0 when every check holds, else 1
** after naming the failed checks on standard error.
*/
#define _POSIX_C_SOURCE 200809L
#include <dirent.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "engine/api/tavumgga.h"
#include "tests/engine/app/generatedline.h"
#include "tests/engine/app/hostcheck.h"
#include "tests/engine/app/resultcheck.h"

/* The exports the road uses, found by name. */
#define ROAD_EXPORTS(X)                                                                  \
  X(settxtwritefunc) X(setmsgfunc) X(setynfunc) X(createapplication)                    \
  X(deleteapplication) X(setthreadconfig) X(ga_startup) X(ga_cleanup)                   \
  X(setinstancememio) X(freedata4ext) X(setstep) X(Optimize) X(ga_canclose)             \
  X(fastabortrequest) X(getmaxage) X(updatemaxage) X(softwarename)

ENGINE_TABLE(ROAD_EXPORTS)

/* Threads of this process. */
static int threadcount(void)
{
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == NULL)
    return -1;
  int n = 0;
  for (struct dirent* entry = readdir(tasks); entry != NULL; entry = readdir(tasks))
    if (entry->d_name[0] != '.')
      ++n;
  closedir(tasks);
  return n;
}

/* Callbacks: the log goes to standard error when KV_ROAD_LOG is set, every
** question is counted and answered from the script. */
static int showlog = 0;
static int questions = 0;
static int scriptedyes = 0; /* questions still to answer yes; later ones get no */

static void onlog(uint32_t style, const char* text)
{
  (void)style;
  if (showlog)
    fputs(text, stderr);
}

static void onmessage(const char* text, int32_t context, int32_t zero)
{
  (void)context;
  (void)zero;
  if (showlog)
    fprintf(stderr, "[message] %s\n", text);
}

static uint8_t onquestion(const char* text, int32_t context, int32_t zero)
{
  (void)context;
  (void)zero;
  ++questions;
  if (showlog)
    fprintf(stderr, "[question] %s\n", text);
  if (scriptedyes > 0) {
    --scriptedyes;
    return 1;
  }
  return 0;
}

/* One run of the line: start-up, hand-over, Optimize for `rounds` rounds of
** `step` generations, the close with one scripted yes, clean-up. Answers a
** copy of the result text (the caller frees it), or null. */
/* Creates the application, starts the engine with `workers` worker
** threads and hands over the line's text (kept in *text for the caller to
** free). Answers the line's handle. */
static intptr_t handover(struct engine* e, const struct line* l, int workers, char** text, char** result)
{
  CHECK(e->createapplication("/usr/local/bin/roadhost") == 1);
  e->setthreadconfig(workers * 10);
  e->ga_startup();
  *text = linetext(l);
  *result = NULL;
  intptr_t handle = e->setinstancememio(*text, result);
  CHECK(handle != 0);
  return handle;
}

static char* run(struct engine* e, const struct line* l, int workers, int rounds)
{
  char* text = NULL;
  char* result = NULL;
  intptr_t handle = handover(e, l, workers, &text, &result);
  char* copy = NULL;
  if (handle != 0) {
    e->setstep(5);
    int32_t maxage = e->getmaxage();
    int32_t reason = e->Optimize(handle, 0);
    for (int round = 1; round < rounds && (reason == TAVU_STOP_GENSTEP || reason == TAVU_STOP_MAXAGE); ++round) {
      if (reason == TAVU_STOP_MAXAGE)
        e->updatemaxage(maxage *= 2);
      reason = e->Optimize(0, 0);
    }
    CHECK(reason == TAVU_STOP_GENSTEP || reason == TAVU_STOP_MAXAGE || reason == TAVU_STOP_CONDITION);
    questions = 0;
    scriptedyes = 1;
    CHECK(e->ga_canclose(0, 0) == 1);
    CHECK(questions == 1);
    CHECK(result != NULL);
    if (result != NULL) {
      copy = strdup(result);
      free(result);
    }
    e->freedata4ext(handle);
  }
  e->ga_cleanup();
  e->deleteapplication();
  free(text);
  return copy;
}

/* Asks for the fast stop once the search has had a moment. */
static void* stoplater(void* engine)
{
  struct timespec pause = {0, 50 * 1000 * 1000};
  nanosleep(&pause, NULL);
  ((struct engine*)engine)->fastabortrequest();
  return NULL;
}

/* A fast stop from a second thread ends Optimize, and the close then asks
** nothing and hands back no result. */
static void fastabortroad(struct engine* e, const struct line* l, int workers)
{
  char* text = NULL;
  char* result = NULL;
  intptr_t handle = handover(e, l, workers, &text, &result);
  if (handle != 0) {
    e->setstep(0);
    e->updatemaxage(1000000);
    pthread_t stopper;
    CHECK(pthread_create(&stopper, NULL, stoplater, e) == 0);
    CHECK(e->Optimize(handle, 0) == TAVU_STOP_USERBREAK);
    pthread_join(stopper, NULL);
    questions = 0;
    CHECK(e->ga_canclose(0, 0) == 1);
    CHECK(questions == 0);
    CHECK(result == NULL);
    e->freedata4ext(handle);
  }
  e->ga_cleanup();
  e->deleteapplication();
  free(text);
}

/* A text that is no line gives no handle and breaks nothing. */
static void malformedroad(struct engine* e)
{
  CHECK(e->createapplication(NULL) == 1);
  e->ga_startup();
  char text[] = "<OPERATION TABLE>\n0\tOp\tC\tQ\tx\n";
  char* result = NULL;
  CHECK(e->setinstancememio(text, &result) == 0);
  CHECK(result == NULL);
  CHECK(e->Optimize(0, 0) == TAVU_STOP_NONE);
  e->ga_cleanup();
  e->deleteapplication();
}

/* One pass: every road, each with its own start-up and clean-up. Nothing
** of the engine stays tied to the thread after the last clean-up, so the
** library can be unloaded whether that thread ends or lives on. */
static int workers = 0;

static void* runthread(void* engine)
{
  struct engine* e = engine;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    struct line l;
    makeline(&l, seed * 7919u);
    char* first = run(e, &l, workers, 6);
    CHECK(first != NULL);
    if (first != NULL)
      checkresult(&l, first);
    /* Without workers a run repeats itself exactly. */
    if (workers == 0 && first != NULL) {
      char* second = run(e, &l, workers, 6);
      CHECK(second != NULL && strcmp(first, second) == 0);
      free(second);
    }
    free(first);
  }
  struct line l;
  makeline(&l, 4242u);
  fastabortroad(e, &l, workers);
  malformedroad(e);
  return NULL;
}

static void* nothing(void* unused) { return unused; }

int main(int argc, char** argv)
{
  workers = argc > 1 ? atoi(argv[1]) : 0;
  const int onmain = argc > 2 && strcmp(argv[2], "main") == 0;
  showlog = getenv("KV_ROAD_LOG") != NULL;
  /* A first thread of our own lets a sanitizer start its helper threads
  ** before the count is taken. */
  pthread_t warmup;
  CHECK(pthread_create(&warmup, NULL, nothing, NULL) == 0);
  pthread_join(warmup, NULL);
  int threadsatstart = threadcount();
  for (int pass = 0; pass < 2; ++pass) {
    struct engine e;
    if (!loadengine(&e))
      return 1;
    e.settxtwritefunc(onlog);
    e.setmsgfunc(onmessage);
    e.setynfunc(onquestion);
    if (onmain) {
      runthread(&e);
    } else {
      pthread_t thread;
      CHECK(pthread_create(&thread, NULL, runthread, &e) == 0);
      pthread_join(thread, NULL);
    }
    closeengine(e.library);
  }
  CHECK(threadcount() == threadsatstart);
  return failures == 0 ? 0 : 1;
}
