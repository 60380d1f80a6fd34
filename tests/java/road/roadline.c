/*
** The generated line of the C test hosts and their independent check of a
** result text, for the Java road test (roadhelper.cpp).
*/
#include "tests/java/road/roadline.h"

#include "tests/engine/app/generatedline.h"
#include "tests/engine/app/hostcheck.h"
#include "tests/engine/app/resultcheck.h"

char* roadlinetext(uint32_t seed)
{
  struct line l;
  makeline(&l, seed);
  return linetext(&l);
}

int roadcheckresult(uint32_t seed, const char* result)
{
  struct line l;
  makeline(&l, seed);
  failures = 0;
  checkresult(&l, result);
  return failures;
}
