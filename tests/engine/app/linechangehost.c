/*
** A second line after a search, through the shipped engine library, from a
** plain C host: line A is searched, then the host frees it or not and hands
** over line B (as text or as a file), or a text that is no line. What the
** engine held of A is gone: a continuation (Optimize(0, 0) or ga_optimize)
** is refused with TAVU_STOP_NONE and a line on the log, a save is refused
** with a message and writes no file, and the close hands over no result.
** Then B is searched on its own handle, and the result that the close or
** the save hands over is checked against B alone, as the test made it.
** Then handles of lines let go are given back to freedata4ext, which
** frees nothing for them while later lines are searched. Last, a load of a
** name that is no regular file (a fifo, a folder, a device) is refused at
** once with a message.
**
** Usage: linechangehost WORKERS CSVLINE (a line file in the comma-separated
** form, loaded as B on one road: its result is not checked). Exits 0 when every check holds, else 1
** after naming the failed checks on standard error.
*/
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "engine/api/tavumgga.h"
#include "tests/engine/app/generatedline.h"
#include "tests/engine/app/hostcheck.h"
#include "tests/engine/app/resultcheck.h"

#define LINECHANGE_EXPORTS(X)                                                        \
  X(settxtwritefunc) X(setmsgfunc) X(setynfunc) X(createapplication)                \
  X(deleteapplication) X(setthreadconfig) X(ga_startup) X(ga_cleanup)               \
  X(setinstancememio) X(readinstance4ext) X(freedata4ext) X(setstep) X(Optimize)    \
  X(ga_optimize) X(ga_canclose) X(savesolution) X(savesolindi) X(beforesavesolution) \
  X(putresultinclipboard)

ENGINE_TABLE(LINECHANGE_EXPORTS)

/* The log and the messages, kept whole while a road runs; the questions
** counted and answered from the script. */
static pthread_mutex_t loglock = PTHREAD_MUTEX_INITIALIZER;
static char logged[1 << 16];
static int messages = 0;
static int questions = 0;
static int scriptedyes = 0;

static void keep(const char* text)
{
  pthread_mutex_lock(&loglock);
  if (strlen(logged) + strlen(text) < sizeof logged)
    strcat(logged, text);
  pthread_mutex_unlock(&loglock);
  if (getenv("KV_LINECHANGE_LOG") != NULL)
    fputs(text, stderr);
}

static void onlog(uint32_t style, const char* text)
{
  (void)style;
  keep(text);
}

static void onmessage(const char* text, int32_t context, int32_t zero)
{
  (void)context;
  (void)zero;
  ++messages;
  keep("[message] ");
  keep(text);
  keep("\n");
}

static uint8_t onquestion(const char* text, int32_t context, int32_t zero)
{
  (void)text;
  (void)context;
  (void)zero;
  ++questions;
  if (scriptedyes > 0) {
    --scriptedyes;
    return 1;
  }
  return 0;
}

static void forgetlog(void)
{
  pthread_mutex_lock(&loglock);
  logged[0] = '\0';
  pthread_mutex_unlock(&loglock);
  messages = 0;
}

static int logholds(const char* text)
{
  pthread_mutex_lock(&loglock);
  const int found = strstr(logged, text) != NULL;
  pthread_mutex_unlock(&loglock);
  return found;
}

static int haslogged(const char* text)
{
  const int found = logholds(text);
  if (!found)
    fprintf(stderr, "not on the log: %s\n", text);
  return found;
}

/* How line B comes, and what comes before it. */
enum how { astext, asfile, ascsvfile, freedthenastext, freedthenasfile, freedonly, failedtext };
static const char* const hownames[] = {"as text",      "as a file",         "as a comma-separated file",
                                       "A freed, then B as text", "A freed, then B as a file", "A freed, no B",
                                       "a text that is no line"};
static const char* csvline = NULL;

static int searched(int32_t reason)
{
  return reason == TAVU_STOP_GENSTEP || reason == TAVU_STOP_MAXAGE || reason == TAVU_STOP_CONDITION;
}

/* The file at path, whole, or null. */
static char* readall(const char* path)
{
  FILE* file = fopen(path, "rb");
  if (file == NULL)
    return NULL;
  struct text t = {malloc(256), 0, 256};
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
    add(&t, "%.*s", (int)n, chunk);
  fclose(file);
  return t.data;
}

/* A result file checked against the line: the station table it holds. */
static void checksaved(const struct line* l, const char* path)
{
  char* saved = readall(path);
  CHECK(saved != NULL);
  if (saved == NULL)
    return;
  const char* table = strstr(saved, "<OPERATION STATION TABLE>");
  CHECK(table != NULL);
  if (table != NULL)
    checkresult(l, table);
  free(saved);
}

/* A line searched on its own handle, from the start and continued, then
** saved and closed: what the save and the close hand over is checked
** against l alone (nothing is checked for a line l the test does not know,
** null). A line given as text hands its result through its own result
** pointer at the close; a line from a file, saved just now, closes
** without a question and hands over nothing. */
static void searchedalone(struct engine* e, const struct line* l, intptr_t handle, int bytext, char** result,
                          const char* savepath)
{
  CHECK(searched(e->Optimize(handle, 0)));
  CHECK(searched(e->Optimize(0, 0)));
  CHECK(e->savesolution(savepath) == 1);
  if (l != NULL)
    checksaved(l, savepath);
  unlink(savepath);
  questions = 0;
  scriptedyes = 1;
  CHECK(e->ga_canclose(0, 0) == 1);
  if (bytext) {
    CHECK(questions == 1);
    CHECK(*result != NULL);
    if (*result != NULL && l != NULL)
      checkresult(l, *result);
  } else {
    CHECK(questions == 0);
    CHECK(*result == NULL);
  }
  scriptedyes = 0;
}

static void road(struct engine* e, int workers, enum how how, int bycontinuation, const char* folder)
{
  fprintf(stderr, "road: %s, continued by %s\n", hownames[how], bycontinuation ? "Optimize(0, 0)" : "ga_optimize");
  struct line a, b;
  makeline(&a, 7001u + (uint32_t)how);
  makeline(&b, 9103u + (uint32_t)how);
  char filepath[512], savepath[512];
  snprintf(filepath, sizeof filepath, "%s/lineb.tsv", folder);
  snprintf(savepath, sizeof savepath, "%s/saved.txt", folder);

  CHECK(e->createapplication("/usr/local/bin/linechangehost") == 1);
  e->setthreadconfig(workers * 10);
  e->ga_startup();
  char* atext = linetext(&a);
  char* aresult = NULL;
  const intptr_t ahandle = e->setinstancememio(atext, &aresult);
  CHECK(ahandle != 0);
  e->setstep(5);
  CHECK(searched(e->Optimize(ahandle, 0)));

  /* B, after A freed or not. */
  if (how == freedthenastext || how == freedthenasfile || how == freedonly)
    CHECK(e->freedata4ext(ahandle) == 1);
  char* btext = linetext(&b);
  char* bresult = NULL;
  char bad[] = "<OPERATION TABLE>\n0\tOp\tC\tQ\tx\n";
  intptr_t bhandle = 0;
  if (how == astext || how == freedthenastext) {
    bhandle = e->setinstancememio(btext, &bresult);
    CHECK(bhandle != 0);
  } else if (how == asfile || how == freedthenasfile) {
    FILE* file = fopen(filepath, "wb");
    CHECK(file != NULL);
    if (file != NULL) {
      fputs(btext, file);
      fclose(file);
    }
    bhandle = e->readinstance4ext(filepath);
    CHECK(bhandle != 0);
  } else if (how == ascsvfile) {
    bhandle = e->readinstance4ext(csvline);
    CHECK(bhandle != 0);
  } else if (how == failedtext) {
    CHECK(e->setinstancememio(bad, &bresult) == 0);
  }

  /* Nothing of A goes on, is saved or handed over. */
  forgetlog();
  const int32_t continued = bycontinuation ? e->Optimize(0, 0) : e->ga_optimize();
  CHECK(continued == TAVU_STOP_NONE);
  CHECK(haslogged(how == freedonly ? "The line's data was freed: its search cannot go on.\n"
                                   : "Must load an instance.\n"));
  CHECK(!logholds(" age ")); /* no generation ran */
  forgetlog();
  CHECK(e->beforesavesolution() == 0);
  CHECK(e->savesolution(savepath) == 0);
  CHECK(e->savesolindi(0, savepath) == 0);
  CHECK(e->savesolindi(1, savepath) == 0);
  CHECK(e->putresultinclipboard() == 0);
  CHECK(messages == 5);
  CHECK(haslogged("[message] The line loaded has no solution yet: there is nothing to save.\n"));
  CHECK(access(savepath, F_OK) != 0);
  unlink(savepath);
  questions = 0;
  scriptedyes = 1;
  CHECK(e->ga_canclose(0, 0) == 1);
  if (how == freedonly) {
    /* The run still ends on the close's question, with nothing handed over. */
    CHECK(questions == 1);
    CHECK(haslogged("No result is handed back: the line's data was freed before the close.\n"));
  } else {
    CHECK(questions == 0);
  }
  CHECK(aresult == NULL);
  CHECK(bresult == NULL);
  scriptedyes = 0;

  /* B is searched on its own handle; what comes back is B's, and A's
  ** result pointer gets nothing. */
  if (bhandle != 0) {
    searchedalone(e, how == ascsvfile ? NULL : &b, bhandle, how == astext || how == freedthenastext, &bresult,
                  savepath);
    CHECK(aresult == NULL);
    e->freedata4ext(bhandle);
  }
  free(aresult);
  free(bresult);
  unlink(filepath);
  e->ga_cleanup();
  e->deleteapplication();
  free(atext);
  free(btext);
}

/* readinstance4ext on a name that is no regular file answers 0 at once
** with the message that says so. It runs on a thread of its own: should it
** wait on the fifo, nothing writes to it but the host opens and closes it
** after a minute, so that the road ends with its failure. */
struct nonregularload {
  struct engine* e;
  const char* path;
  intptr_t handle;
  atomic_int done;
};

static void* nonregularthread(void* arg)
{
  struct nonregularload* load = arg;
  load->handle = load->e->readinstance4ext(load->path);
  atomic_store(&load->done, 1);
  return NULL;
}

static void nonregularroad(struct engine* e, const char* folder)
{
  char fifo[512], directory[512];
  snprintf(fifo, sizeof fifo, "%s/line.fifo", folder);
  snprintf(directory, sizeof directory, "%s/line.folder", folder);
  CHECK(mkfifo(fifo, 0600) == 0);
  CHECK(mkdir(directory, 0700) == 0);
  CHECK(e->createapplication("/usr/local/bin/linechangehost") == 1);
  e->ga_startup();
  const char* const paths[] = {fifo, directory, "/dev/null"};
  for (size_t i = 0; i < sizeof paths / sizeof paths[0]; ++i) {
    fprintf(stderr, "road: readinstance4ext on %s\n", paths[i]);
    forgetlog();
    struct nonregularload load = {e, paths[i], -1, 0};
    pthread_t thread;
    CHECK(pthread_create(&thread, NULL, nonregularthread, &load) == 0);
    int waited = 0;
    for (; !atomic_load(&load.done) && waited < 60000; waited += 10) {
      struct timespec pause = {0, 10 * 1000 * 1000};
      nanosleep(&pause, NULL);
    }
    CHECK(atomic_load(&load.done));
    if (!atomic_load(&load.done)) {
      const int writer = open(fifo, O_WRONLY | O_NONBLOCK);
      if (writer >= 0)
        close(writer);
    }
    pthread_join(thread, NULL);
    CHECK(load.handle == 0);
    char said[600];
    snprintf(said, sizeof said, "[message] '%s' is not a regular file. \n", paths[i]);
    CHECK(haslogged(said));
    CHECK(!logholds("File size"));
  }
  e->ga_cleanup();
  e->deleteapplication();
  unlink(fifo);
  rmdir(directory);
}

/* Line l as the host hands it over: as text (the text and its result
** pointer stay the host's while the line is loaded) or as a file at path. */
static intptr_t handover(struct engine* e, const struct line* l, int bytext, const char* path, char** text,
                         char** result)
{
  *text = linetext(l);
  if (bytext)
    return e->setinstancememio(*text, result);
  FILE* file = fopen(path, "wb");
  CHECK(file != NULL);
  if (file == NULL)
    return 0;
  fputs(*text, file);
  fclose(file);
  return e->readinstance4ext(path);
}

/* freedata4ext given a handle whose line was let go answers 0 and says so
** on the log; the line loaded now keeps its data. */
static void freesnothing(struct engine* e, intptr_t handle)
{
  char said[200];
  snprintf(said, sizeof said, "The line data of handle %#jx was let go already: nothing is freed.\n",
           (uintmax_t)handle);
  forgetlog();
  CHECK(e->freedata4ext(handle) == 0);
  CHECK(haslogged(said));
}

/* Handles of lines let go given back to freedata4ext: A is searched and
** B loaded; B is searched on its own and hands back its own result. Then
** more lines are loaded, one after the other, none with the handle of a
** line whose handle the host still holds, and the last is searched: the
** handles of all the lines before it free nothing (A's given back once B
** is loaded, atonce, or with the others), and the last line searches,
** saves and hands back its own result. Its own handle frees it (its search
** cannot go on), and given back again frees nothing. The lines come as
** text or as files. */
enum { lines = 8 };
static void oldhandleroad(struct engine* e, int workers, int atext, int latertext, int atonce, const char* folder)
{
  fprintf(stderr, "road: old handles, A as %s, the later lines as %s, A given back once %s\n",
          atext ? "text" : "a file", latertext ? "text" : "files", atonce ? "B is loaded" : "the last is");
  struct line line[lines];
  char* texts[lines] = {NULL};
  char* results[lines] = {NULL};
  char paths[lines][512], savepath[512];
  intptr_t handles[lines];
  for (int k = 0; k < lines; ++k) {
    makeline(&line[k], 4409u + 13u * (uint32_t)k + 2u * (uint32_t)atext + (uint32_t)latertext);
    snprintf(paths[k], sizeof paths[k], "%s/line%c.tsv", folder, 'A' + k);
  }
  snprintf(savepath, sizeof savepath, "%s/saved.txt", folder);

  CHECK(e->createapplication("/usr/local/bin/linechangehost") == 1);
  e->setthreadconfig(workers * 10);
  e->ga_startup();
  e->setstep(5);
  handles[0] = handover(e, &line[0], atext, paths[0], &texts[0], &results[0]);
  CHECK(handles[0] != 0);
  CHECK(searched(e->Optimize(handles[0], 0)));
  handles[1] = handover(e, &line[1], latertext, paths[1], &texts[1], &results[1]);
  CHECK(handles[1] != 0);
  if (atonce)
    freesnothing(e, handles[0]);
  searchedalone(e, &line[1], handles[1], latertext, &results[1], savepath);

  /* No line gets the handle of one whose handle the host still holds. */
  for (int k = 2; k < lines; ++k) {
    handles[k] = handover(e, &line[k], latertext, paths[k], &texts[k], &results[k]);
    CHECK(handles[k] != 0);
    for (int j = atonce ? 1 : 0; j < k; ++j)
      CHECK(handles[k] != handles[j]);
  }
  for (int k = atonce ? 1 : 0; k < lines - 1; ++k)
    freesnothing(e, handles[k]);
  const int last = lines - 1;
  searchedalone(e, &line[last], handles[last], latertext, &results[last], savepath);
  for (int k = 0; k < last; ++k)
    CHECK(k == 1 || results[k] == NULL);

  CHECK(e->freedata4ext(handles[last]) == 1);
  forgetlog();
  CHECK(e->Optimize(0, 0) == TAVU_STOP_NONE);
  CHECK(haslogged("The line's data was freed: its search cannot go on.\n"));
  freesnothing(e, handles[last]);
  e->ga_cleanup();
  e->deleteapplication();
  for (int k = 0; k < lines; ++k) {
    free(texts[k]);
    free(results[k]);
    unlink(paths[k]);
  }
}

int main(int argc, char** argv)
{
  const int workers = argc > 1 ? atoi(argv[1]) : 0;
  if (argc < 3) {
    fputs("usage: linechangehost WORKERS CSVLINE\n", stderr);
    return 1;
  }
  csvline = argv[2];
  char folder[] = "/tmp/linechangehostXXXXXX";
  CHECK(mkdtemp(folder) != NULL);
  struct engine e;
  if (!loadengine(&e))
    return 1;
  e.settxtwritefunc(onlog);
  e.setmsgfunc(onmessage);
  e.setynfunc(onquestion);
  for (int how = astext; how <= failedtext; ++how)
    for (int bycontinuation = 1; bycontinuation >= 0; --bycontinuation)
      road(&e, workers, (enum how)how, bycontinuation, folder);
  /* Each form for A and for the later lines, and both moments. */
  for (int atext = 1; atext >= 0; --atext)
    oldhandleroad(&e, workers, atext, !atext, atext, folder);
  nonregularroad(&e, folder);
  closeengine(e.library);
  rmdir(folder);
  return failures == 0 ? 0 : 1;
}
