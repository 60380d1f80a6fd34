/*
** A generated line and the check of a result text against it, in C for the
** Java road test.
*/
#ifndef KV_TESTS_JAVA_ROAD_ROADLINE_H
#define KV_TESTS_JAVA_ROAD_ROADLINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The sectioned text of the line made from `seed`; the caller frees it. */
char* roadlinetext(uint32_t seed);

/* The number of failed checks of `result` against the line made from
** `seed` (each named on standard error). */
int roadcheckresult(uint32_t seed, const char* result);

#ifdef __cplusplus
}
#endif

#endif
