/* holdlibrary LIBRARY: loads LIBRARY and, for each byte read from the
   standard input, calls its kvversion() and writes the answer as a line:
   a process that keeps a library of an installation in use. */
#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv)
{
  if (argc < 2)
    return 2;
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library)
    return 3;
  int (*version)(void) = (int (*)(void))dlsym(library, "kvversion");
  if (!version)
    return 4;
  char request;
  while (read(0, &request, 1) == 1) {
    printf("%d\n", version());
    fflush(stdout);
  }
  return 0;
}
