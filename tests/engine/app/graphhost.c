/*
** The charts through the shipped engine library, as a plain C host draws
** them: recording surfaces for the graph windows, lent by the host's window
** selection, and graph requests answered with graphdisplayglobal. The host
** hands over a generated line, searches to the step limit, saves the best
** solution and draws it, then checks the drawing against the line as the
** test knows it: the header, one column per station at its place, stacks as
** high as the stations' work, one node per operation and one arrow per
** precedence. The graph events answer 0 and draw nothing before a line is
** loaded and after a fast stop. All of it twice, with an unload between.
**
** Usage: graphhost. Exits 0 when every check holds, else 1 after naming the
** failed checks on standard error.
*/
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "engine/api/tavumgga.h"
#include "tests/engine/app/generatedline.h"
#include "tests/engine/app/hostcheck.h"
#include "tests/engine/app/resultcheck.h"

#define GRAPH_EXPORTS(X)                                                                      \
  X(setselectgrdevice) X(setgraphrequestfunc) X(setrepaintfunc) X(createapplication)         \
  X(deleteapplication) X(ga_startup) X(ga_cleanup) X(setinstancememio) X(freedata4ext)       \
  X(setstep) X(Optimize) X(fastabortrequest) X(pushgrenv) X(graphdisplayglobal)              \
  X(graphdisplayindi) X(grmousedn) X(grpopup) X(grpopupoptcall) X(grkeydn) X(cmdgrkeydn)     \
  X(grmousewheel) X(grmouseup) X(grmousedrag) X(grmousedrop) X(grmousehint)                 \
  X(grmouseok4drag) X(callgraphuserfunc) X(savesolindi)

ENGINE_TABLE(GRAPH_EXPORTS)
static struct engine e;

/* One recorded call on a surface, with the surface's pen and brush. */
struct call {
  char what; /* 'l' line, 'r' rect, 'e' ellipse, 't' text */
  int32_t a, b, c, d;
  uint32_t pen, brush;
  int32_t code;
  char text[160];
};

struct surface {
  tavu_dc dc; /* first: the engine's pointer is the surface's */
  uint32_t pen, brush;
  int32_t code;
  struct call* calls;
  size_t count, room;
};

enum { windowcount = 4 };
static struct surface windows[windowcount];
static int repaints = 0;
static void* lastrequested = NULL;

static struct call* record(tavu_dc* dc, char what)
{
  struct surface* s = (struct surface*)dc;
  if (s->count == s->room) {
    s->room = s->room * 2 + 256;
    s->calls = realloc(s->calls, s->room * sizeof *s->calls);
    if (s->calls == NULL)
      abort();
  }
  struct call* c = &s->calls[s->count++];
  memset(c, 0, sizeof *c);
  c->what = what;
  c->pen = s->pen;
  c->brush = s->brush;
  c->code = s->code;
  return c;
}

static void onpen(tavu_dc* dc, uint32_t colour) { ((struct surface*)dc)->pen = colour; }
static void onbrush(tavu_dc* dc, uint32_t colour, int32_t code)
{
  ((struct surface*)dc)->brush = colour;
  ((struct surface*)dc)->code = code;
}
static void shape(tavu_dc* dc, char what, int32_t a, int32_t b, int32_t c, int32_t d)
{
  struct call* k = record(dc, what);
  k->a = a;
  k->b = b;
  k->c = c;
  k->d = d;
}
static void online(tavu_dc* dc, int32_t a, int32_t b, int32_t c, int32_t d) { shape(dc, 'l', a, b, c, d); }
static void onrect(tavu_dc* dc, int32_t a, int32_t b, int32_t c, int32_t d) { shape(dc, 'r', a, b, c, d); }
static void onellipse(tavu_dc* dc, int32_t a, int32_t b, int32_t c, int32_t d) { shape(dc, 'e', a, b, c, d); }
static void ontext(tavu_dc* dc, int32_t x, int32_t y, const char* text, int32_t len)
{
  struct call* k = record(dc, 't');
  k->a = x;
  k->b = y;
  size_t n = len < (int32_t)sizeof k->text - 1 ? (size_t)len : sizeof k->text - 1;
  memcpy(k->text, text, n);
}
static int32_t onwidth(tavu_dc* dc, const char* text, int32_t len)
{
  (void)dc;
  (void)text;
  return 6 * len;
}
static const tavu_dc_ops ops = {onpen, onbrush, online, onrect, onellipse, ontext, onwidth};

static void onselect(int32_t window)
{
  e.pushgrenv(window >= 0 && window < windowcount ? &windows[window].dc : NULL);
}
static int32_t onrequest(void* individual, int32_t a, int32_t b)
{
  lastrequested = individual;
  return e.graphdisplayglobal(individual, a, b);
}
static void onrepaint(void) { ++repaints; }

static void forget(void)
{
  for (int w = 0; w < windowcount; ++w)
    windows[w].count = 0;
  repaints = 0;
}

static size_t recorded(void)
{
  size_t n = 0;
  for (int w = 0; w < windowcount; ++w)
    n += windows[w].count;
  return n;
}

/* Every graph event; the sum of their answers. */
static intptr_t sendevents(void)
{
  char* items[22];
  intptr_t sum = 0;
  sum += e.grmousedn(100, 100, 0);
  sum += e.grpopup(100, 100, 0, items);
  sum += e.grpopupoptcall(100, 100, 0, 0);
  sum += e.grkeydn(11, 2, 100, 100, 0);
  sum += e.cmdgrkeydn(11, 2, 100, 100);
  sum += e.grmousewheel(100, 100, 0, 120);
  sum += e.grmouseup(100, 100, 0);
  sum += e.grmousedrag(100, 100, 120, 120, 0);
  sum += e.grmousedrop(100, 100, 120, 120, 0);
  sum += e.grmouseok4drag(100, 100, 0);
  sum += (intptr_t)e.grmousehint(100, 100, 0);
  sum += e.callgraphuserfunc();
  sum += e.graphdisplayindi(0);
  return sum;
}

/* The station of every operation in the best solution, read back from the
** solution file the engine saved. */
static int beststations(const struct line* l, int* station)
{
  char path[] = "/tmp/kvgraphhostXXXXXX";
  int fd = mkstemp(path);
  if (fd < 0)
    return 0;
  close(fd);
  CHECK(e.savesolindi(0, path) == 1);
  FILE* file = fopen(path, "rb");
  char* text = NULL;
  size_t size = 0;
  if (file != NULL) {
    fseek(file, 0, SEEK_END);
    size = (size_t)ftell(file);
    rewind(file);
    text = calloc(size + 1, 1);
    if (text != NULL && fread(text, 1, size, file) != size)
      size = 0;
    fclose(file);
  }
  unlink(path);
  const char* table = text != NULL ? strstr(text, "<OPERATION STATION TABLE>") : NULL;
  CHECK(table != NULL);
  int found = 0;
  if (table != NULL) {
    checkresult(l, table);
    const char* at = strchr(strchr(table, '\n') + 1, '\n') + 1;
    for (int o = 0; o < l->n; ++o) {
      int op = -1, s = -1, movable = 0, used = 0;
      if (sscanf(at, "%d\t%d\t%d\n%n", &op, &s, &movable, &used) != 3 || op != o)
        break;
      station[o] = s;
      at += used;
      found = o + 1;
    }
  }
  free(text);
  return found == l->n;
}

/* Window 0 against the line: header, frames, stacks. */
static void checkchart(const struct line* l, const int* station)
{
  const struct surface* w0 = &windows[0];
  char head[200];
  snprintf(head, sizeof head, "Workstations %d    CycleT %d    MaxPeak %d    CostF ", l->w, l->cycle * 100,
           l->peak * 100);
  CHECK(w0->count > 0 && w0->calls[2].what == 't' && strncmp(w0->calls[2].text, head, strlen(head)) == 0);
  char tail[40];
  snprintf(tail, sizeof tail, "    Nbr Variants %d", l->v);
  const char* text = w0->calls[2].text;
  CHECK(strlen(text) > strlen(tail) && strcmp(text + strlen(text) - strlen(tail), tail) == 0);

  const int rows = (l->w - 1) / 16 + 1, h = 380 / rows, g = h - 40 > 1 ? h - 40 : 1;
  int frames = 0;
  for (int s = 0; s < l->w; ++s) {
    const int x0 = 15 + 50 * (s % 16), b = 40 + (s / 16) * h + g;
    /* The station's work in hundredths, weighted by the variants' shares. */
    double work = 0.0;
    for (int o = 0; o < l->n; ++o)
      if (station[o] == s)
        for (int k = 0; k < l->v; ++k)
          if (l->in[o][k])
            work += l->times[o] * l->percents[k];
    int top = b, overflow = 0;
    for (size_t i = 0; i < w0->count; ++i) {
      const struct call* c = &w0->calls[i];
      if (c->what != 'r' || c->a != x0 || c->c != x0 + 25)
        continue;
      if (c->pen == 0x0000FF && c->brush == 0xB0B0FF && c->code == 5) {
        ++frames;
        CHECK(c->d == b);
      }
      if (c->pen == 0x7F0000 && c->brush == 0xFF2020) {
        CHECK(c->d == top); /* stacked without a gap */
        top = c->b;
      }
      overflow |= c->pen == 0x0000FF && c->brush == 0x0000FF;
    }
    /* Every station has the line's peak, so the peak spans the bar. */
    const double expected = work * g / (l->peak * 100.0);
    if (overflow) {
      CHECK(work > l->cycle * 100.0);
    } else {
      CHECK(b - top >= expected - 1.0 && b - top <= expected + 1.0);
      if (!(b - top >= expected - 1.0 && b - top <= expected + 1.0))
        fprintf(stderr, "station %d: stack %d pixels, work %.0f gives %.2f\n", s, b - top, work, expected);
    }
  }
  CHECK(frames == l->w);
}

/* Window 2 against the line: a box per operation in row order, and from
** each predecessor's centre a line to its successor's. */
static void checkgraph(const struct line* l)
{
  const struct surface* w2 = &windows[2];
  int cx[maxops], cy[maxops], boxes = 0;
  for (size_t i = 0; i < w2->count; ++i) {
    const struct call* c = &w2->calls[i];
    if (c->what == 'r' && c->pen == 0x7F0000 && c->brush == 0xFF2020 && c->c - c->a == 14 && c->d - c->b == 7 &&
        boxes < maxops) {
      cx[boxes] = c->a + 7;
      cy[boxes] = c->b + 3;
      ++boxes;
    }
  }
  CHECK(boxes == l->n);
  if (boxes != l->n)
    return;
  int precedences = 0, arrows = 0;
  for (int o = 0; o < l->n; ++o)
    for (int p = 0; p < o; ++p)
      if (l->pred[o][p]) {
        ++precedences;
        int found = 0;
        for (size_t i = 0; i < w2->count; ++i) {
          const struct call* c = &w2->calls[i];
          found |= c->what == 'l' && c->pen == 0 && c->a == cx[p] && c->b == cy[p] && c->c == cx[o] && c->d == cy[o];
        }
        CHECK(found);
      }
  for (size_t i = 0; i < w2->count; ++i) {
    const struct call* c = &w2->calls[i];
    if (c->what != 'l' || c->pen != 0)
      continue;
    int from = 0, to = 0;
    for (int r = 0; r < l->n; ++r) {
      from |= c->a == cx[r] && c->b == cy[r];
      to |= c->c == cx[r] && c->d == cy[r];
    }
    arrows += from && to;
  }
  CHECK(arrows == precedences);
}

/* Three lines searched and drawn on this thread, each between its own
** start-up and clean-up. */
static void drawlines(void)
{
  e.setselectgrdevice(onselect);
  e.setgraphrequestfunc(onrequest);
  e.setrepaintfunc(onrepaint);

  CHECK(e.createapplication("/usr/local/bin/graphhost") == 1);
  /* A fast stop lasts until the engine starts again: a start-up a line. */
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    e.ga_startup();
    /* Before a line: nothing is served, nothing drawn. */
    CHECK(sendevents() == 0);
    CHECK(recorded() == 0);
    struct line l;
    makeline(&l, seed * 104729u);
    char* text = linetext(&l);
    char* result = NULL;
    intptr_t handle = e.setinstancememio(text, &result);
    CHECK(handle != 0);
    e.setstep(6);
    int32_t reason = e.Optimize(handle, 0);
    CHECK(reason == TAVU_STOP_GENSTEP || reason == TAVU_STOP_CONDITION);
    CHECK(windows[0].count > 0 && windows[2].count > 0 && repaints > 0);

    int station[maxops];
    forget();
    const int saved = beststations(&l, station);
    CHECK(saved);
    if (saved) {
      CHECK(e.graphdisplayindi(0) == 0);
      checkchart(&l, station);
      checkgraph(&l);
    }

    /* After a fast stop nothing is served, nothing drawn. */
    e.fastabortrequest();
    forget();
    CHECK(sendevents() == 0);
    CHECK(e.graphdisplayglobal(lastrequested, 0, 0) == 0);
    CHECK(recorded() == 0);
    e.freedata4ext(handle);
    e.ga_cleanup();
    free(result);
    free(text);
  }
  e.pushgrenv(NULL);
  e.deleteapplication();
}

/* Everything on the main thread, which outlives the unload as a window
** thread of a JVM does: drawn, unloaded, loaded and drawn again. */
int main(void)
{
  for (int w = 0; w < windowcount; ++w)
    windows[w].dc.ops = &ops;
  for (int pass = 0; pass < 2; ++pass) {
    if (!loadengine(&e))
      return 1;
    drawlines();
    /* Neither the engine nor its platform library stays loaded, though
    ** the thread that drew lives on. */
    closeengine(e.library);
  }
  for (int w = 0; w < windowcount; ++w)
    free(windows[w].calls);
  return failures == 0 ? 0 : 1;
}
