/*
** Calls back from the host's callbacks during a run, through the shipped
** engine library, from a plain C host: the generation callback and the
** population's build progress during a search, and the close's question,
** each ask the engine to draw solutions (graphdisplayindi) and for the
** exit's clean-up (ga_exitcleanup), which no exit is under way for. Every
** such call is refused with its line on the log, draws nothing on the
** host's surface and frees nothing: the search, the close and the host's
** frees go on as without them. The population view is the one nested call
** admitted: from inside showpop the host draws the members it shows.
**
** Usage: callbackhost WORKERS. Exits 0 when every check holds, else 1 after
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

#include "engine/api/tavumgga.h"
#include "tests/engine/app/generatedline.h"
#include "tests/engine/app/hostcheck.h"
#include "tests/engine/app/resultcheck.h"

#define CALLBACK_EXPORTS(X)                                                           \
  X(settxtwritefunc) X(setynfunc) X(setselectgrdevice) X(setcallbackfunc)            \
  X(setpopinitcallback) X(setpopdisplayfunc) X(createapplication)                   \
  X(deleteapplication) X(setthreadconfig) X(ga_startup) X(ga_cleanup)                \
  X(setinstancememio) X(freedata4ext) X(setstep) X(Optimize) X(ga_canclose)          \
  X(pushgrenv) X(graphdisplayindi) X(showpop) X(ga_exitcleanup)

ENGINE_TABLE(CALLBACK_EXPORTS)
static struct engine e;

/* One surface for every window: it counts what is drawn on it. */
static atomic_long drawn;
static void onpen(tavu_dc* dc, uint32_t colour)
{
  (void)dc;
  (void)colour;
}
static void onbrush(tavu_dc* dc, uint32_t colour, int32_t code)
{
  (void)dc;
  (void)colour;
  (void)code;
}
static void onshape(tavu_dc* dc, int32_t a, int32_t b, int32_t c, int32_t d)
{
  (void)dc;
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  atomic_fetch_add(&drawn, 1);
}
static void ontext(tavu_dc* dc, int32_t x, int32_t y, const char* text, int32_t len)
{
  (void)dc;
  (void)x;
  (void)y;
  (void)text;
  (void)len;
  atomic_fetch_add(&drawn, 1);
}
static int32_t onwidth(tavu_dc* dc, const char* text, int32_t len)
{
  (void)dc;
  (void)text;
  return 6 * len;
}
static const tavu_dc_ops ops = {onpen, onbrush, onshape, onshape, onshape, ontext, onwidth};
static tavu_dc surface = {&ops};

static void onselect(int32_t window)
{
  (void)window;
  e.pushgrenv(&surface);
}

/* The log: the refusals of graphdisplayindi and of ga_exitcleanup are
** counted. */
static atomic_int refusals;
static void onlog(uint32_t style, const char* text)
{
  (void)style;
  if (strcmp(text, "graphdisplayindi refused: a run is active.\n") == 0 ||
      strcmp(text, "Exit clean-up refused: the process is not ending.\n") == 0)
    atomic_fetch_add(&refusals, 1);
  if (getenv("KV_CALLBACK_LOG") != NULL)
    fputs(text, stderr);
}

/* A call back in from a callback: graphdisplayindi for the best solution
** and the first member, then ga_exitcleanup; each must answer 0, draw
** nothing and be refused on the log. Counted per callback. */
enum { ongeneration, onbuild, onclose, kinds };
static const char* const kindnames[kinds] = {"the generation callback", "the build progress", "the close's question"};
static atomic_int callsin[kinds];
static atomic_int answered[kinds];   /* calls that answered other than 0 */
static atomic_long drewin[kinds];    /* surface calls made meanwhile */
static atomic_int notrefused[kinds]; /* calls with no refusal on the log */

static void callbackin(int kind)
{
  for (int32_t i = 0; i <= 2; ++i) {
    const int before = atomic_load(&refusals);
    const long was = atomic_load(&drawn);
    if ((i < 2 ? e.graphdisplayindi(i) : e.ga_exitcleanup()) != 0)
      atomic_fetch_add(&answered[kind], 1);
    atomic_fetch_add(&drewin[kind], atomic_load(&drawn) - was);
    if (atomic_load(&refusals) != before + 1)
      atomic_fetch_add(&notrefused[kind], 1);
    atomic_fetch_add(&callsin[kind], 1);
  }
}

static void ongenerationcallback(uint8_t code, int32_t generation, int32_t age)
{
  (void)code;
  (void)generation;
  (void)age;
  callbackin(ongeneration);
}

static void onbuildprogress(int32_t total, int32_t current)
{
  (void)total;
  (void)current;
  callbackin(onbuild);
}

/* The close's question draws and answers no; the population view's
** question is answered yes. */
static atomic_int inview;
static uint8_t onquestion(const char* text, int32_t context, int32_t zero)
{
  (void)text;
  (void)context;
  (void)zero;
  if (atomic_load(&inview))
    return 1;
  callbackin(onclose);
  return 0;
}

/* The population view draws its members from inside showpop. */
static atomic_int viewsize;
static atomic_long viewdrawn;
static void onpopdisplay(int32_t size)
{
  atomic_store(&viewsize, size);
  for (int32_t i = 0; i <= 2 && i <= size; ++i) {
    const long was = atomic_load(&drawn);
    e.graphdisplayindi(i);
    atomic_fetch_add(&viewdrawn, atomic_load(&drawn) - was);
  }
}

int main(int argc, char** argv)
{
  const int workers = argc > 1 ? atoi(argv[1]) : 0;
  if (!loadengine(&e))
    return 1;
  e.settxtwritefunc(onlog);
  e.setynfunc(onquestion);
  e.setselectgrdevice(onselect);
  e.setcallbackfunc(ongenerationcallback);
  e.setpopinitcallback(onbuildprogress);
  e.setpopdisplayfunc(onpopdisplay);
  CHECK(e.createapplication("/usr/local/bin/callbackhost") == 1);
  e.setthreadconfig(workers * 10);
  e.ga_startup();
  struct line l;
  makeline(&l, 5531u);
  char* text = linetext(&l);
  char* result = NULL;
  const intptr_t handle = e.setinstancememio(text, &result);
  CHECK(handle != 0);
  e.setstep(5);
  const int32_t reason = e.Optimize(handle, 0);
  CHECK(reason == TAVU_STOP_GENSTEP || reason == TAVU_STOP_CONDITION);

  /* The close asks; its callback calls back in; no keeps the engine open. */
  CHECK(e.ga_canclose(0, 0) == 0);
  CHECK(result == NULL);

  for (int kind = 0; kind < kinds; ++kind) {
    if (atomic_load(&callsin[kind]) == 0 || atomic_load(&answered[kind]) != 0 || atomic_load(&drewin[kind]) != 0 ||
        atomic_load(&notrefused[kind]) != 0) {
      fprintf(stderr, "%s: %d calls, %d answered, %ld drawn, %d not refused\n", kindnames[kind],
              atomic_load(&callsin[kind]), atomic_load(&answered[kind]), atomic_load(&drewin[kind]),
              atomic_load(&notrefused[kind]));
      ++failures;
    }
  }

  /* The population view draws the members it shows. */
  const int refusedbefore = atomic_load(&refusals);
  atomic_store(&inview, 1);
  e.showpop();
  atomic_store(&inview, 0);
  CHECK(atomic_load(&viewsize) > 0);
  CHECK(atomic_load(&viewdrawn) > 0);
  CHECK(atomic_load(&refusals) == refusedbefore);

  /* Between runs the exit's clean-up is refused as well. */
  const int refusedafter = atomic_load(&refusals);
  CHECK(e.ga_exitcleanup() == 0);
  CHECK(atomic_load(&refusals) == refusedafter + 1);

  CHECK(e.freedata4ext(handle) == 1);
  e.ga_cleanup();
  e.deleteapplication();
  free(text);
  free(result);
  closeengine(e.library);
  return failures == 0 ? 0 : 1;
}
