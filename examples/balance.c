/*
** Balances a line through the engine library, using its C interface alone:
** the line is handed over as text, searched for a time, and the result text
** that the engine hands back at the close is printed.
**
** Usage: balance (FILE | --text TEXT) [--seconds S] [--threads T]
**
** S (10 by default) is the engine's own time limit (setmaxtime): the search
** ends after the generation that brings its run clock to S seconds. The
** load and the building of the first members are not counted.
**
** The engine's log goes to standard error; the close question ("return the
** results?") is answered yes, every other question no.
*/
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tavumgga.h"
#include "textfile.h"

static int closing = 0; /* the next question is the close question */

static void logtext(uint32_t style, const char* text)
{
  (void)style;
  fputs(text, stderr);
}

static void message(const char* text, int32_t context, int32_t zero)
{
  (void)context;
  (void)zero;
  fprintf(stderr, "%s\n", text);
}

static uint8_t question(const char* text, int32_t context, int32_t zero)
{
  (void)context;
  (void)zero;
  fprintf(stderr, "%s %s\n", text, closing ? "yes" : "no");
  return (uint8_t)closing;
}

/* A writable copy of text; null when memory runs out. */
static char* copytext(const char* text)
{
  size_t size = strlen(text) + 1;
  char* copy = malloc(size);
  if (copy != NULL)
    memcpy(copy, text, size);
  return copy;
}

static int usage(void)
{
  fprintf(stderr, "usage: balance (FILE | --text TEXT) [--seconds S] [--threads T]\n");
  return 2;
}

int main(int argc, char** argv)
{
  const char* path = NULL;
  const char* given = NULL;
  double seconds = 10.0;
  long threads = 0;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--text") == 0 && i + 1 < argc)
      given = argv[++i];
    else if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
      seconds = strtod(argv[++i], NULL);
    else if (strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
      threads = strtol(argv[++i], NULL, 10);
    else if (argv[i][0] != '-' && path == NULL)
      path = argv[i];
    else
      return usage();
  }
  /* The limit in whole milliseconds, at least one, as the engine keeps it. */
  if ((path == NULL) == (given == NULL) || threads < 0 || threads > 64 || !(seconds > 0) ||
      seconds > INT32_MAX / 1000.0)
    return usage();
  int32_t milliseconds = (int32_t)(seconds * 1000.0);
  if (milliseconds < seconds * 1000.0)
    ++milliseconds;
  /* The engine cuts the text in place: it gets a writable copy. */
  int notregular = 0;
  char* text = path != NULL ? readtextfile(path, "", &notregular) : copytext(given);
  if (text == NULL) {
    if (notregular)
      fprintf(stderr, "balance: '%s' is not a regular file.\n", path);
    else
      fprintf(stderr, "balance: cannot read '%s'\n", path != NULL ? path : "the text");
    return 1;
  }

  settxtwritefunc(logtext);
  setmsgfunc(message);
  setynfunc(question);
  if (!createapplication(argv[0])) {
    fprintf(stderr, "balance: the engine could not be created\n");
    free(text);
    return 1;
  }
  setthreadconfig((int32_t)threads * 10);
  ga_startup();

  char* result = NULL;
  intptr_t handle = setinstancememio(text, &result);
  int status = 1;
  if (handle == 0) {
    fprintf(stderr, "balance: the engine refused the line\n");
  } else {
    /* The search runs until the engine's time limit or its stop condition;
    ** an age limit reached on the way is doubled and the search goes on. */
    int32_t maxage = getmaxage();
    setmaxtime(milliseconds);
    int32_t reason = Optimize(handle, 0);
    while (reason == TAVU_STOP_MAXAGE && maxage <= INT32_MAX / 2) {
      updatemaxage(maxage *= 2);
      reason = Optimize(0, 0);
    }
    closing = 1;
    if (ga_canclose(0, 0) && result != NULL) {
      fputs(result, stdout);
      status = 0;
    } else {
      fprintf(stderr, "balance: no result\n");
    }
    free(result);
    freedata4ext(handle);
  }
  ga_cleanup();
  deleteapplication();
  free(text);
  return status;
}
