/*
** A generated line for the test hosts: the line as the test knows it (the
** struct of resultcheck.h) and its text in the sectioned form, both from
** one seed, so that a result can be checked against the line alone.
*/
#ifndef KV_TESTS_ENGINE_APP_GENERATEDLINE_H
#define KV_TESTS_ENGINE_APP_GENERATEDLINE_H

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/engine/app/resultcheck.h"

/* A generated line: manual work with times 1 to 9, edges from lower to
** higher numbers, whole percentages summing to 100. */
static uint32_t draw(uint32_t* state)
{
  *state = *state * 1103515245u + 12345u;
  return (*state >> 8) & 0xFFFFu;
}

static void makeline(struct line* l, uint32_t seed)
{
  uint32_t state = seed;
  memset(l, 0, sizeof *l);
  l->seed = (int)(seed % 100000u) + 1;
  l->n = 12 + (int)(draw(&state) % (maxops - 12));
  l->v = 1 + (int)(draw(&state) % maxvariants);
  int left = 100;
  for (int k = 0; k < l->v; ++k) {
    l->percents[k] = k + 1 == l->v ? left : 1 + (int)(draw(&state) % (unsigned)(left - (l->v - k - 1)) / 2);
    left -= l->percents[k];
  }
  int total = 0;
  for (int o = 0; o < l->n; ++o) {
    l->times[o] = 1 + (int)(draw(&state) % 9);
    total += l->times[o];
    int any = 0;
    for (int k = 0; k < l->v; ++k) {
      l->in[o][k] = (unsigned char)(draw(&state) % 4 != 0);
      any |= l->in[o][k];
    }
    if (!any)
      l->in[o][0] = 1;
    for (int p = 0; p < o; ++p)
      l->pred[o][p] = (unsigned char)(draw(&state) % 100 < 8);
  }
  l->w = 2 + l->n / 6;
  /* Room for twice the work: a balanced line stays well within. */
  l->cycle = 2 * (total + l->w - 1) / l->w + 9;
  l->peak = l->cycle;
}

/* Appends to a growing text. */
struct text {
  char* data;
  size_t size, room;
};

static void add(struct text* t, const char* format, ...) __attribute__((format(printf, 2, 3)));

static void add(struct text* t, const char* format, ...)
{
  for (;;) {
    va_list args;
    va_start(args, format);
    int n = vsnprintf(t->data + t->size, t->room - t->size, format, args);
    va_end(args);
    if (n >= 0 && (size_t)n < t->room - t->size) {
      t->size += (size_t)n;
      return;
    }
    t->room = t->room * 2 + (size_t)(n > 0 ? n : 0) + 256;
    t->data = realloc(t->data, t->room);
    if (t->data == NULL)
      abort();
  }
}

/* The line in the sectioned form, each operation at its own place of the
** precedence graph; the caller frees it. */
static char* linetext(const struct line* l)
{
  struct text t = {malloc(256), 0, 256};
  add(&t, "<FILE INFO>\nSeed\t%d\nPreferredCT\t%d\nPreferredMP\t%d\n</FILE INFO>\n", l->seed, l->cycle, l->peak);
  add(&t, "<OPERATION TABLE>\n");
  for (int o = 0; o < l->n; ++o)
    add(&t, "%d\tOp%d\tC%d\tM\t%d\t\t0\t1\n", o, o, o, l->times[o]);
  add(&t, "</OPERATION TABLE>\n<PRECEDENCE CONSTRAINTS>\n");
  for (int o = 0; o < l->n; ++o)
    for (int p = 0; p < o; ++p)
      if (l->pred[o][p])
        add(&t, "%d\t%d\n", o, p);
  add(&t, "</PRECEDENCE CONSTRAINTS>\n<PRECEDENCE GRAPH>\n");
  for (int o = 0; o < l->n; ++o)
    add(&t, "%d\t%d\t%d\n", o, 40 * (o % 8), 80 * (o / 8));
  add(&t, "</PRECEDENCE GRAPH>\n<WORKSTATION TABLE>\n");
  for (int g = 0; g < l->w; ++g)
    add(&t, "%d\tW%d\tM\t0\t%d\t%d\n", g, g, l->cycle, l->peak);
  add(&t, "</WORKSTATION TABLE>\n<VARIANTS TABLE>\n");
  for (int k = 0; k < l->v; ++k)
    add(&t, "%d\tV%d\t%d\n", k, k, l->percents[k]);
  add(&t, "</VARIANTS TABLE>\n<OPERATION VARIANTS TABLE>\n");
  for (int o = 0; o < l->n; ++o) {
    add(&t, "%d", o);
    for (int k = 0; k < l->v; ++k)
      add(&t, "\t%d", l->in[o][k]);
    add(&t, "\n");
  }
  add(&t, "</OPERATION VARIANTS TABLE>\n");
  return t.data;
}

#endif
