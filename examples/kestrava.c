/*
** Runs the user interface on a line file the way the Java front end does
** through its bridge, without Java: loads libTavudlli.so by its path, asks
** for the release names, hands over the argument vector, and runs jlibmain
** on the line's text on a thread of its own (the front end's thread is not
** the process's first either). The result text, when the user ends the
** optimisation with results, goes to standard output.
**
** Usage: kestrava [--library PATH] FILE [ARGUMENT...]
**
** The arguments follow the program's name as arguments 1 and up; without
** any, the bridge's are given: "-i", "-p32", "-l", "-r", "-a100" (external
** data, population 32, load at once, start on load, maximum age 100).
** Exits 0 with a result, 3 without one, 1 when the library or the file
** cannot be used, 2 for a wrong command line.
*/
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "textfile.h"

#ifndef KV_UI_LIBRARY
#define KV_UI_LIBRARY "libTavudlli.so"
#endif

/* The five exports of the user-interface library. */
struct tavudlli {
  void* library;
  uint8_t (*jlibsetup)(int32_t count, const char* const* argv);
  void (*jlibmain)(char* text, char** result);
  const char* (*GAsoftwarename)(void);
  const char* (*GAreleasename)(void);
  const char* (*MMIreleasename)(void);
};

static int load(struct tavudlli* ui, const char* path)
{
  ui->library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (ui->library == NULL) {
    fprintf(stderr, "kestrava: %s\n", dlerror());
    return 0;
  }
  /* POSIX lets a data pointer carry a function's address. */
  *(void**)&ui->jlibsetup = dlsym(ui->library, "jlibsetup");
  *(void**)&ui->jlibmain = dlsym(ui->library, "jlibmain");
  *(void**)&ui->GAsoftwarename = dlsym(ui->library, "GAsoftwarename");
  *(void**)&ui->GAreleasename = dlsym(ui->library, "GAreleasename");
  *(void**)&ui->MMIreleasename = dlsym(ui->library, "MMIreleasename");
  if (!ui->jlibsetup || !ui->jlibmain || !ui->GAsoftwarename || !ui->GAreleasename || !ui->MMIreleasename) {
    fprintf(stderr, "kestrava: %s lacks an export of the user interface\n", path);
    dlclose(ui->library);
    return 0;
  }
  return 1;
}

struct run {
  struct tavudlli* ui;
  char* text;
  char* result;
};

static void* runui(void* data)
{
  struct run* run = data;
  run->ui->jlibmain(run->text, &run->result);
  return NULL;
}

static int usage(void)
{
  fprintf(stderr, "usage: kestrava [--library PATH] FILE [ARGUMENT...]\n");
  return 2;
}

int main(int argc, char** argv)
{
  const char* library = KV_UI_LIBRARY;
  int first = 1;
  if (first + 1 < argc && strcmp(argv[first], "--library") == 0) {
    library = argv[first + 1];
    first += 2;
  }
  if (first >= argc)
    return usage();
  const char* path = argv[first++];

  /* Argument 0 is the caller's name. */
  static const char* const bridge[] = {"-i", "-p32", "-l", "-r", "-a100"};
  int given = argc - first;
  int count = 1 + (given > 0 ? given : (int)(sizeof bridge / sizeof bridge[0]));
  const char** arguments = malloc(sizeof *arguments * (size_t)count);
  if (arguments == NULL)
    return 1;
  arguments[0] = argv[0];
  for (int i = 1; i < count; ++i)
    arguments[i] = given > 0 ? argv[first + i - 1] : bridge[i - 1];

  /* Like the bridge, the text ends with a carriage return. */
  int notregular = 0;
  char* text = readtextfile(path, "\r", &notregular);
  if (text == NULL) {
    if (notregular)
      fprintf(stderr, "kestrava: '%s' is not a regular file.\n", path);
    else
      fprintf(stderr, "kestrava: cannot read '%s'\n", path);
    free(arguments);
    return 1;
  }
  struct tavudlli ui;
  if (!load(&ui, library)) {
    free(text);
    free(arguments);
    return 1;
  }
  const char* engine = ui.GAreleasename();
  const char* interface = ui.MMIreleasename();
  fprintf(stderr, "kestrava: engine %s, user interface %s\n", engine ? engine : "(none)", interface);
  ui.jlibsetup(count, arguments);

  struct run run = {&ui, text, NULL};
  pthread_t thread;
  if (pthread_create(&thread, NULL, runui, &run) != 0) {
    fprintf(stderr, "kestrava: no thread for the user interface\n");
    dlclose(ui.library);
    free(text);
    free(arguments);
    return 1;
  }
  pthread_join(thread, NULL);
  dlclose(ui.library);

  int status = 3;
  if (run.result != NULL) {
    fputs(run.result, stdout);
    status = 0;
  } else {
    fprintf(stderr, "kestrava: no result\n");
  }
  free(run.result);
  free(text);
  free(arguments);
  return status;
}
