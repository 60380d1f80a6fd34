/*
** One run at a time, through the shipped engine library, from a plain C
** host with two threads: while a search runs on one thread, the other
** asks for a second search, a load, a save, the close and every other
** export that would touch the run. Each is refused with its failure value
** and its line on the log, and changes nothing: the search goes on until
** it is asked to stop, and its result is checked against the generated
** line alone. Then two threads ask for a search of the same line at the
** same moment: one of them searches, and the result is valid again.
**
** Usage: busyhost WORKERS. Exits 0 when every check holds, else 1 after
** naming the failed checks on standard error.
*/
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "engine/api/tavumgga.h"
#include "tests/engine/app/generatedline.h"
#include "tests/engine/app/hostcheck.h"
#include "tests/engine/app/resultcheck.h"

/* The exports the host uses, found by name. */
#define BUSY_EXPORTS(X)                                                                        \
  X(settxtwritefunc) X(setynfunc) X(setmenufunc) X(createapplication) X(deleteapplication)     \
  X(setthreadconfig) X(ga_startup) X(ga_cleanup) X(softwarename) X(runtitle)                  \
  X(setinstancememio) X(freedata4ext) X(randinstance) X(readinstance) X(reruninstance)         \
  X(randinstance4ext) X(readinstance4ext) X(Optimize) X(ga_optimize) X(abortrequest)           \
  X(setstep) X(updatemaxage) X(getmaxage) X(getgenstep) X(getgenandage) X(setpopsavestep)      \
  X(SuspendAllThreads) X(ResumeAllThreads) X(SetPriorityOfAllThreads) X(dialogrunning)         \
  X(ga_canclose) X(beforesavesolution) X(savesolution) X(savesolindi) X(savesolutiondirect)    \
  X(saveinstance) X(savepopulation) X(loadpopulation) X(getsavefilefilter)                     \
  X(putresultinclipboard) X(MMIreset) X(runtool) X(runhelp) X(updateinstancenow)               \
  X(callpreloopfunc) X(calluserfunc) X(importdata) X(threadcall) X(threadcallend)              \
  X(showpop) X(graphdisplayindi) X(callgraphuserfunc) X(paramfullcheck)

ENGINE_TABLE(BUSY_EXPORTS)

/* The log: the refusals are kept, and the first progress line of the
** search (written once the members are built) says that it runs. */
static pthread_mutex_t loglock = PTHREAD_MUTEX_INITIALIZER;
static char refusals[16384];
static atomic_int searching;
static atomic_int questions;
static atomic_int menus;
static atomic_int scriptedyes; /* questions still to answer yes; later ones get no */

static void onlog(uint32_t style, const char* text)
{
  (void)style;
  if (strstr(text, " age ") != NULL)
    atomic_store(&searching, 1);
  if (strstr(text, "refused") == NULL)
    return;
  pthread_mutex_lock(&loglock);
  if (strlen(refusals) + strlen(text) < sizeof refusals)
    strcat(refusals, text);
  pthread_mutex_unlock(&loglock);
  if (getenv("KV_BUSY_LOG") != NULL)
    fputs(text, stderr);
}

static uint8_t onquestion(const char* text, int32_t context, int32_t zero)
{
  (void)text;
  (void)context;
  (void)zero;
  atomic_fetch_add(&questions, 1);
  if (atomic_load(&scriptedyes) > 0) {
    atomic_fetch_sub(&scriptedyes, 1);
    return 1;
  }
  return 0;
}

static int32_t onmenu(char** menu)
{
  (void)menu;
  atomic_fetch_add(&menus, 1);
  return -1;
}

/* Whether the log holds "<name> refused: a run is active." */
static int refused(const char* name)
{
  char line[128];
  snprintf(line, sizeof line, "%s refused: a run is active.\n", name);
  pthread_mutex_lock(&loglock);
  const int found = strstr(refusals, line) != NULL;
  pthread_mutex_unlock(&loglock);
  if (!found)
    fprintf(stderr, "no refusal logged for %s\n", name);
  return found;
}

static void sleepms(long ms)
{
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000 * 1000};
  nanosleep(&pause, NULL);
}

struct search {
  struct engine* e;
  intptr_t handle;
  int32_t reason;
};

static void* searchthread(void* arg)
{
  struct search* s = arg;
  s->reason = s->e->Optimize(s->handle, 0);
  return NULL;
}

/* Starts the engine with `workers` worker threads and hands over the line
** (its text kept in *text for the caller to free). Answers the handle. */
static intptr_t handover(struct engine* e, const struct line* l, int workers, char** text, char** result)
{
  CHECK(e->createapplication("/usr/local/bin/busyhost") == 1);
  e->setthreadconfig(workers * 10);
  e->ga_startup();
  *text = linetext(l);
  *result = NULL;
  intptr_t handle = e->setinstancememio(*text, result);
  CHECK(handle != 0);
  return handle;
}

/* The close with one scripted yes hands back the result, which must fit
** the line; then the clean-up. */
static void closeandcheck(struct engine* e, const struct line* l, intptr_t handle, char* text, char** result)
{
  atomic_store(&questions, 0);
  atomic_store(&scriptedyes, 1);
  CHECK(e->ga_canclose(0, 0) == 1);
  CHECK(atomic_load(&questions) == 1);
  CHECK(*result != NULL);
  if (*result != NULL) {
    checkresult(l, *result);
    free(*result);
    *result = NULL;
  }
  e->freedata4ext(handle);
  e->ga_cleanup();
  e->deleteapplication();
  free(text);
}

/* Everything asked from a second thread while the search runs. */
static void askduringsearch(struct engine* e, intptr_t handle, const char* folder)
{
  char path[512];
  snprintf(path, sizeof path, "%s/solution.tsv", folder);
  char other[] = "<OPERATION TABLE>\n";
  char* otherresult = NULL;

  /* A second search, and the loads that would take the line from it. */
  CHECK(e->Optimize(handle, 0) == TAVU_STOP_REFUSED);
  CHECK(e->Optimize(0, 0) == TAVU_STOP_REFUSED);
  CHECK(refused("Optimize"));
  CHECK(e->ga_optimize() == TAVU_STOP_REFUSED && refused("ga_optimize"));
  CHECK(e->randinstance() == 0 && refused("randinstance"));
  CHECK(e->readinstance(path) == 0 && refused("readinstance"));
  CHECK(e->reruninstance() == 0 && refused("reruninstance"));
  CHECK(e->randinstance4ext() == 0 && refused("randinstance4ext"));
  CHECK(e->readinstance4ext(path) == 0 && refused("readinstance4ext"));
  CHECK(e->setinstancememio(other, &otherresult) == 0 && refused("setinstancememio"));
  CHECK(otherresult == NULL);
  CHECK(e->freedata4ext(handle) == 0 && refused("freedata4ext"));

  /* The saves and the hand-overs of the solutions it changes. */
  CHECK(e->beforesavesolution() == 0 && refused("beforesavesolution"));
  CHECK(e->savesolution(path) == 0 && refused("savesolution"));
  CHECK(e->savesolindi(1, path) == 0 && refused("savesolindi"));
  CHECK(e->savesolutiondirect() == 0 && refused("savesolutiondirect"));
  CHECK(e->saveinstance(path) == 0 && refused("saveinstance"));
  CHECK(e->savepopulation(path) == 0 && refused("savepopulation"));
  CHECK(e->loadpopulation(path) == 0 && refused("loadpopulation"));
  CHECK(access(path, F_OK) != 0);
  CHECK(e->putresultinclipboard() == 0 && refused("putresultinclipboard"));
  atomic_store(&questions, 0);
  atomic_store(&scriptedyes, 1);
  CHECK(e->ga_canclose(0, 0) == 0 && refused("ga_canclose"));
  CHECK(atomic_load(&questions) == 0);
  atomic_store(&scriptedyes, 0);

  /* The product's functions, tools and views. */
  CHECK(e->calluserfunc() == 0 && refused("calluserfunc"));
  CHECK(atomic_load(&menus) == 0);
  CHECK(e->callpreloopfunc() == 0 && refused("callpreloopfunc"));
  CHECK(e->runtool(1) == 0 && refused("runtool"));
  e->updateinstancenow();
  CHECK(refused("updateinstancenow"));
  CHECK(e->MMIreset(0) == 0 && refused("MMIreset"));
  CHECK(e->importdata() == 0 && refused("importdata"));
  CHECK(e->threadcall(1, 2) == 0 && refused("threadcall"));
  CHECK(e->threadcallend(1, 2) == 0 && refused("threadcallend"));
  e->showpop();
  CHECK(refused("showpop"));
  CHECK(e->graphdisplayindi(1) == 0 && refused("graphdisplayindi"));
  CHECK(e->callgraphuserfunc() == 0 && refused("callgraphuserfunc"));

  /* Start-up and clean-up leave the engine in place. */
  e->ga_cleanup();
  CHECK(refused("Clean-up"));
  e->ga_startup();
  CHECK(refused("ga_startup"));
  CHECK(e->createapplication(NULL) == 0 && refused("createapplication"));
  e->deleteapplication();
  CHECK(refused("deleteapplication"));
  CHECK(e->softwarename() != NULL && strcmp(e->softwarename(), "KestravaEP") == 0);

  /* What is safe meanwhile. */
  int32_t generation = -2, age = -2;
  CHECK(e->getgenandage(&generation, &age) == 1);
  CHECK(generation >= 0 && age >= 0);
  CHECK(e->getmaxage() == 100); /* the start-up's; the search runs on updatemaxage's limit */
  CHECK(e->getgenstep() == 0);
  e->setpopsavestep(0);
  e->SuspendAllThreads();
  e->ResumeAllThreads();
  e->SetPriorityOfAllThreads(0);
  CHECK(e->dialogrunning() == 0);
  (void)e->runtitle();
  CHECK(e->getsavefilefilter() != NULL);
  CHECK(e->paramfullcheck(0) == NULL);
  e->runhelp(0);
  int32_t later = -2;
  CHECK(e->getgenandage(&later, &age) == 1);
  CHECK(later >= generation);
}

/* A search on one thread, the requests of askduringsearch on this one. */
static void secondthreadroad(struct engine* e, int workers, const char* folder)
{
  struct line l;
  makeline(&l, 6007u);
  char* text = NULL;
  char* result = NULL;
  intptr_t handle = handover(e, &l, workers, &text, &result);
  if (handle == 0)
    return;
  e->setstep(0);
  e->updatemaxage(1000000);
  atomic_store(&searching, 0);
  struct search first = {e, handle, -100};
  pthread_t thread;
  CHECK(pthread_create(&thread, NULL, searchthread, &first) == 0);
  for (int waited = 0; !atomic_load(&searching) && waited < 120000; waited += 5)
    sleepms(5);
  CHECK(atomic_load(&searching));
  askduringsearch(e, handle, folder);
  /* The search ran on meanwhile and stops when asked, as a user break. */
  CHECK(e->abortrequest() == 1);
  pthread_join(thread, NULL);
  CHECK(first.reason == TAVU_STOP_USERBREAK);
  /* It goes on from where it stopped. */
  e->setstep(1);
  const int32_t reason = e->Optimize(0, 0);
  CHECK(reason == TAVU_STOP_GENSTEP || reason == TAVU_STOP_CONDITION);
  closeandcheck(e, &l, handle, text, &result);
}

/* Two threads ask for a search of the same line at the same moment. */
static atomic_int ready;

static void* racethread(void* arg)
{
  struct search* s = arg;
  atomic_fetch_add(&ready, 1);
  while (atomic_load(&ready) < 2) {
  }
  s->reason = s->e->Optimize(s->handle, 0);
  return NULL;
}

static int searched(int32_t reason)
{
  return reason == TAVU_STOP_GENSTEP || reason == TAVU_STOP_MAXAGE || reason == TAVU_STOP_CONDITION;
}

static void raceroad(struct engine* e, int workers)
{
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    struct line l;
    makeline(&l, seed * 104729u);
    char* text = NULL;
    char* result = NULL;
    intptr_t handle = handover(e, &l, workers, &text, &result);
    if (handle == 0)
      continue;
    e->setstep(20);
    atomic_store(&ready, 0);
    struct search a = {e, handle, -100}, b = {e, handle, -100};
    pthread_t ta, tb;
    CHECK(pthread_create(&ta, NULL, racethread, &a) == 0);
    CHECK(pthread_create(&tb, NULL, racethread, &b) == 0);
    pthread_join(ta, NULL);
    pthread_join(tb, NULL);
    CHECK(searched(a.reason) || a.reason == TAVU_STOP_REFUSED);
    CHECK(searched(b.reason) || b.reason == TAVU_STOP_REFUSED);
    CHECK(searched(a.reason) || searched(b.reason));
    closeandcheck(e, &l, handle, text, &result);
  }
}

int main(int argc, char** argv)
{
  const int workers = argc > 1 ? atoi(argv[1]) : 0;
  char folder[] = "/tmp/busyhostXXXXXX";
  CHECK(mkdtemp(folder) != NULL);
  struct engine e;
  if (!loadengine(&e))
    return 1;
  e.settxtwritefunc(onlog);
  e.setynfunc(onquestion);
  e.setmenufunc(onmenu);
  secondthreadroad(&e, workers, folder);
  raceroad(&e, workers);
  closeengine(e.library);
  rmdir(folder);
  return failures == 0 ? 0 : 1;
}
