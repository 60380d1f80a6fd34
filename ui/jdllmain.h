#ifndef KV_UI_JDLLMAIN_H
#define KV_UI_JDLLMAIN_H

#include <cstdint>

/*
** The exports of the user-interface library (libTavudlli.so).
**
** A host loads the library for one run: it may ask the three name queries,
** then hands over an argument vector (jlibsetup) and runs the user interface
** on one line text (jlibmain), and unloads the library afterwards.
*/
#define TAVUDLLI_API extern "C" __attribute__((visibility("default")))

/*
** jlibsetup: keeps copies of the first `count` strings of `argv` as the
** argument table: index 0 is the caller's name, then options and, after an
** argument "@", GA parameter strings. At most 65 strings are
** kept; a negative count or a null `argv` keeps none, a null entry is kept
** as an empty string. A second call replaces the table.
** Returns: 1.
** Memory: the strings are copied; the copies live until the library is
**   unloaded.
** Thread: the host's thread, before jlibmain.
*/
TAVUDLLI_API uint8_t jlibsetup(int32_t count, const char* const* argv);

/*
** jlibmain: runs the user interface on the calling thread, which becomes its
** window thread, and returns once the main window has closed and every
** thread of the library and the engine has ended. `instanceText` (may be
** null: no external line) is lent for the whole call and must be writable;
** `resultOut` receives the result text when the user ends the optimisation
** with results, and is left alone otherwise. When no display can be opened
** (none of the platforms the toolkit would try: those QT_QPA_PLATFORM names,
** else a Wayland compositor and the X display) the user interface does not
** start: one line on the standard error names the displays tried and why
** they cannot be opened, and the call returns without a result. A second
** call on one load of the library returns at once and does nothing.
** Returns: nothing.
** Memory: the host sets *resultOut to null before the call; a result text
**   stored there is allocated with malloc, and the host frees it with free.
** Thread: the host's thread; one call per load of the library.
*/
TAVUDLLI_API void jlibmain(char* instanceText, char** resultOut);

/*
** GAsoftwarename, GAreleasename: the engine's software and release names;
** MMIreleasename: the user interface's release name, "13.5". The first query
** makes the engine's application object, with the host program's path,
** unless this library has made it already.
** Returns: the name; null from the first two when the engine has no
**   application object; "" from all three while the main window closes for
**   good.
** Memory: the texts belong to the library or the engine; the host copies them.
** Thread: the host's thread.
*/
TAVUDLLI_API const char* GAsoftwarename(void);
TAVUDLLI_API const char* GAreleasename(void);
TAVUDLLI_API const char* MMIreleasename(void);

#endif
