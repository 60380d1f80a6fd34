/*
** The C interface of the engine library (libTavumgga.so).
**
** If a function, a type or a constant does not appear in this file, it is not
** part of the engine's interface. Every export uses C linkage; booleans are
** bytes (0 or 1), integers are 32 bits, and values that carry an address are
** pointers or intptr_t. No export lets a C++ exception escape.
**
** Texts are single bytes (Latin-1). A text returned by the engine belongs to
** the engine and stays valid until the next call of the same export unless
** its block comment says otherwise; the caller copies what it keeps. A text
** handed to the engine is copied by the engine unless the block comment says
** that it is lent.
**
** ONE RUN AT A TIME. The engine does one run at a time: a load, a search, a
** save, a hand-over of results, the product's user functions and tools, the
** population view, the start-up and the clean-up. Each export whose block
** says "Refused during a run" refuses while another such export is under
** way, on any thread (a host callback that calls back in is refused too):
** it writes "<name> refused: a run is active." on the log (txtwritefunc,
** style 0x10000FF), changes nothing, and answers its failure value (the
** block's Returns), so the run under way and its result stay as they are.
** Every other export is safe while a run is under way, from any thread,
** unless its block says otherwise.
*/
#ifndef TAVUMGGA_H
#define TAVUMGGA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TAVU_API __attribute__((visibility("default")))

/*
** DRAWING SURFACE
**
** The engine draws its chart windows itself, on a surface that the host
** lends it for the window it has selected (pushgrenv). A surface is a table
** of drawing functions that a host fills in, in C or in C++; no C++ type
** crosses the library boundary. Coordinates are pixels of the window, with
** the origin at its top left corner; colours are COLORREF values
** 0x00BBGGRR (0x0000FF is red).
**
** A surface keeps its own pen and brush: `pen` sets the pen (solid, one
** pixel wide) and the text colour to the same colour; `brush` sets the
** fill of the rectangles and ellipses that follow, by its code:
**   0 solid; 1 hollow (outlined only); hatched with transparent gaps:
**   2 horizontal, 3 vertical, 4 forward diagonal (down from left to right),
**   5 backward diagonal (up from left to right), 6 cross, 7 diagonal
**   cross, 8 to 14 cross.
** The engine asks for no other code. The pixel rules are those of the
** chart drawing: `line` paints from (x1, y1) up to, but not including,
** (x2, y2); `rect` outlines with the pen and fills with the brush the
** pixels l..r-1 by t..b-1 (left and right, top and bottom swapped when
** given the other way round); `ellipse` the ellipse inside that box;
** `text` writes len bytes of Latin-1 text in the pen colour, its cells'
** top left corner at (x, y), leaving the background between the glyphs
** alone; `textwidth` answers the width in pixels that `text` would cover.
** Any entry may be null (nothing is drawn, a width is 0).
**
** Memory: the surface stays the host's; the engine keeps only its address,
**   until the next pushgrenv.
** Thread: the engine draws only on the host's window thread.
*/
typedef struct tavu_dc tavu_dc;
typedef struct {
  void (*pen)(tavu_dc* dc, uint32_t colorref);
  void (*brush)(tavu_dc* dc, uint32_t colorref, int32_t code);
  void (*line)(tavu_dc* dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void (*rect)(tavu_dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
  void (*ellipse)(tavu_dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
  void (*text)(tavu_dc* dc, int32_t x, int32_t y, const char* latin1, int32_t len);
  int32_t (*textwidth)(tavu_dc* dc, const char* latin1, int32_t len);
} tavu_dc_ops;
struct tavu_dc {
  const tavu_dc_ops* ops;
};

/*
** HOST CALLBACK TABLE
**
** The engine never talks to the user itself. Everything it needs from its
** host goes through these 70 callbacks, each filled by its own setter
** ("set" + slot name, with the exceptions the list names). Every slot starts
** at a default that lets the engine run without a host: it does nothing, or
** answers a fixed value (the last column: NOTHING, ZERO, ONE, or OWN for a
** default with a body of its own, described at the slot).
**
** Setting a slot to a null pointer puts its default back.
**
** Returns: setters return nothing.
** Memory: texts passed to a callback are valid for the duration of the call
**   only; the host copies what it keeps.
** Thread: the engine calls the slots from any of its threads (the run thread,
**   the worker threads and the window thread). A callback that touches a
**   window hands its work over to the window thread itself. Setters may be
**   called at any time; a callback already running finishes with the old slot.
**
** Slots with their own defaults:
**   29 getmouseposfunc:  stores 0 in both coordinates.
**   53 getstringwidthfunc: the width of the text on the engine's current
**        drawing surface; 0 for no text or when no surface is lent.
**   55 grsynchronizefunc: runs the individual's grsynchronizecall(a, b)
**        directly and answers its result (0 for a null individual).
**   63 parameditfunc:    writes "Default parameters applied.\n" through
**        txtwritefunc with style 0x17F007F and returns 1.
*/
#define TAVU_CALLBACK_SLOTS(X) \
  X(1, CreateDialogWindowfunc, setCreateDialogWindowfunc, int32_t, (void* window, const char* title, int32_t width, int32_t height, int32_t mode, intptr_t user), ZERO) \
  X(2, ShowDialogWindowfunc, setShowDialogWindowfunc, int32_t, (int32_t window), ZERO) \
  X(3, CloseDialogWindowfunc, setCloseDialogWindowfunc, void, (int32_t window, int32_t code), NOTHING) \
  X(4, FreeDialogWindowfunc, setFreeDialogWindowfunc, void, (int32_t window), NOTHING) \
  X(5, RepaintDialogWindowfunc, setRepaintDialogWindowfunc, void, (int32_t window), NOTHING) \
  X(6, SetCanResizeDialogWindowfunc, setSetCanResizeDialogWindowfunc, void, (int32_t window, uint8_t flag), NOTHING) \
  X(7, SetMinSizeDialogWindowfunc, setSetMinSizeDialogWindowfunc, void, (int32_t window, int32_t width, int32_t height), NOTHING) \
  X(8, txtwritefunc, settxtwritefunc, void, (uint32_t style, const char* text), NOTHING) \
  X(9, workwritefunc, setworkwritefunc, void, (const char* text), NOTHING) \
  X(10, orderlyquitrequestfunc, setorderlyquitrequestfunc, void, (void), NOTHING) \
  X(11, ynfunc, setynfunc, uint8_t, (const char* text, int32_t context, int32_t zero), ONE) \
  X(12, msgfunc, setmsgfunc, void, (const char* text, int32_t context, int32_t zero), NOTHING) \
  X(13, menufunc, setmenufunc, int32_t, (char** menu), ZERO) \
  X(14, showhelpfunc, setshowhelpfunc, void, (const char* page), NOTHING) \
  X(15, closehelpfunc, setclosehelpfunc, void, (void), NOTHING) \
  X(16, readlocalfilefunc, setreadlocalfilefunc, int32_t, (const char* path, void* buffer, int32_t size), ZERO) \
  X(17, writelocalfilefunc, setwritelocalfilefunc, int32_t, (const char* path, const void* buffer, int32_t size), ZERO) \
  X(18, txt2clipboardfunc, settxt2clipboardfunc, void, (const char* text), NOTHING) \
  X(19, clipboard2txtfunc, setclipboard2txtfunc, int32_t, (char* buffer, int32_t size), ZERO) \
  X(20, setfile2loadfunc, setsetfile2loadfunc, void, (const char* path), NOTHING) \
  X(21, ggastatefunc, setggastatefunc, int32_t, (void), ZERO) \
  X(22, closeallgrwinsfunc, setcloseallgrwinsfunc, void, (void), NOTHING) \
  X(23, showgrwinsnowfunc, setshowgrwinsnowfunc, void, (void), NOTHING) \
  X(24, getmainchoicefunc, setgetmainchoicefunc, int32_t, (int32_t choice), ZERO) \
  X(25, selectgrdevice, setselectgrdevice, void, (int32_t window), NOTHING) \
  X(26, graphrequestfunc, setgraphrequestfunc, int32_t, (void* individual, int32_t a, int32_t b), ZERO) \
  X(27, setgrclippingfunc, setsetgrclippingfunc, void, (int32_t left, int32_t top, int32_t right, int32_t bottom), NOTHING) \
  X(28, getgrclippingfunc, setgetgrclippingfunc, uint8_t, (int32_t* left, int32_t* top, int32_t* right, int32_t* bottom), ZERO) \
  X(29, getmouseposfunc, setgetmouseposfunc, void, (int32_t window, int32_t* x, int32_t* y), OWN) \
  X(30, processwinmsgsfunc, setprocesswinmsgsfunc, void, (void), NOTHING) \
  X(31, savegrwinareafunc, setsavegrwinareafunc, void, (int32_t a, int32_t b, int32_t c, int32_t d, int32_t e), NOTHING) \
  X(32, getsavegrwinareadatafunc, setgetsavegrwinareadatafunc, int32_t, (int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g), ZERO) \
  X(33, savegrwinarea2jpegfunc, setsavegrwinarea2jpegfunc, void, (int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g), NOTHING) \
  X(34, maymouserepeatfunc, setmaymouserepeatfunc, void, (int32_t flag), NOTHING) \
  X(35, getbitmapfunc, setgetbitmapfunc, void*, (int32_t row), ZERO) \
  X(36, getgrrectfunc, setgetgrrectfunc, void, (int32_t x0, int32_t row0, int32_t x1, int32_t rowend, void** buffer), NOTHING) \
  X(37, putgrrectfunc, setputgrrectfunc, void, (int32_t x0, int32_t row0, int32_t x1, int32_t rowend, void** buffer), NOTHING) \
  X(38, graphclearfunc, setgraphclearfunc, void, (void), NOTHING) \
  X(39, repaintfunc, setrepaintfunc, void, (void), NOTHING) \
  X(40, winsizefunc, setwinsizefunc, void, (int32_t window, int32_t width, int32_t height), NOTHING) \
  X(41, winpropfunc, setwinpropfunc, void, (int32_t window, int32_t minwidth, int32_t minheight, int32_t maxwidth, int32_t maxheight, uint8_t flag, int32_t flags, const char* helppage), NOTHING) \
  X(42, fontstylefunc, setfontstylefunc, void, (int32_t style), NOTHING) \
  X(43, winstatefunc, setwinstatefunc, void, (int32_t window, uint8_t visible, uint8_t front), NOTHING) \
  X(44, getwinhwfunc, setgetwinhwfunc, void, (int32_t window, int32_t* width, int32_t* height), NOTHING) \
  X(45, grcontrolwinfunc, setgrcontrolwinfunc, void, (int32_t window), NOTHING) \
  X(46, grstatusfunc, setgrstatusfunc, void, (const char* text), NOTHING) \
  X(47, popdisplayfunc, setpopdisplayfunc, void, (int32_t popsize), NOTHING) \
  X(48, gettextfunc, setgettextfunc, uint8_t, (const char* prompt, char* buffer), ZERO) \
  X(49, fname2readfunc, setfname2readfunc, uint8_t, (char* path), ZERO) \
  X(50, fname2readmulfunc, setfname2readmulfunc, uint8_t, (char** paths, uint8_t maxcount, const char* title), ZERO) \
  X(51, fname2writefunc, setfname2writefunc, uint8_t, (char* path, const char* extension), ZERO) \
  X(52, getgrdevicefunc, setgetgrdevicefunc, int32_t, (void), ZERO) \
  X(53, getstringwidthfunc, setgetstringwidthfunc, int32_t, (int32_t font, const char* text), OWN) \
  X(54, callbackfunc, setcallbackfunc, void, (uint8_t code, int32_t generation, int32_t age), NOTHING) \
  X(55, grsynchronizefunc, setgrsynchronizefunc, int32_t, (void* individual, int32_t a, int32_t b), OWN) \
  X(56, settoolbarstatefunc, setsettoolbarstatefunc, void, (const uint8_t* states, const char* open, const char* run, const char* stop, const char* save, const char* info, const char* exit), NOTHING) \
  X(57, addonerecentmenufunc, setaddonerecentmenufunc, void, (const char* path), NOTHING) \
  X(58, runthreadcallfunc, setrunthreadcallfunc, void, (int32_t ignored, intptr_t a, intptr_t b), NOTHING) \
  X(59, runthreadprogressfunc, setrunthreadprogressfunc, void, (int32_t a, int32_t b, uint8_t c, const char* text), NOTHING) \
  X(60, wintitlefunc, setwintitlefunc, void, (int32_t window, const char* title), NOTHING) \
  X(61, popinitcallback, setpopinitcallback, void, (int32_t total, int32_t current), NOTHING) \
  X(62, checklistfunc, setchecklistfunc, void, (int32_t a, int32_t b, int32_t c, int32_t d), NOTHING) \
  X(63, parameditfunc, setparameditfunc, int32_t, (const char* title, uint8_t flag, const char* const* names, const char* const* values, const char* const* helps, uint8_t flag2, char* buffer, const char* const* contexts, const char* contexttext, int32_t* contextindex), OWN) \
  X(64, registertoolfunc, setregistertoolfunc, void, (const char* caption), NOTHING) \
  X(65, registerhelpfunc, setregisterhelpfunc, void, (const char* caption), NOTHING) \
  X(66, setcursorfunc, setsetcursorfunc, void, (int32_t cursor), NOTHING) \
  X(67, Ask4Colorfunc, setAsk4Colorfunc, uint8_t, (uint32_t initial, uint32_t* chosen), ZERO) \
  X(68, GrOffScreenAllocfunc, setGrOffScreenAllocfunc, void, (int32_t a, int32_t b, int32_t c), NOTHING) \
  X(69, GrOffScreenFreefunc, setGrOffScreenFreefunc, void, (int32_t a), NOTHING) \
  X(70, outtextxyvertfunc, setouttextxyvertfunc, void, (int32_t x, int32_t y, const char* text), NOTHING)

#define TAVU_DECLARE_SLOT(number, slot, setter, ret, params, dflt) \
  typedef ret(*slot##_t) params;                                   \
  TAVU_API void setter(slot##_t callback);
TAVU_CALLBACK_SLOTS(TAVU_DECLARE_SLOT)
#undef TAVU_DECLARE_SLOT

/*
** setpencolorfunc, setbrushfunc: accept a host's pen and brush functions
** and store nothing; the engine draws with its own drawing layer.
** Thread: any.
*/
typedef void (*tavu_anyfunc_t)(void);
TAVU_API void setpencolorfunc(tavu_anyfunc_t callback);
TAVU_API void setbrushfunc(tavu_anyfunc_t callback);

/*
** setmonitoravailable: the host says whether its progress window is shown
** (low byte of flag: 0 no, else yes). Work texts reach workwritefunc only
** while it is set.
** Thread: any.
*/
TAVU_API void setmonitoravailable(int32_t flag);

/*
** START-UP AND CLEAN-UP
**
** A host may make the application object alone (createapplication) and
** hand over GA parameter strings before it registers its callbacks and
** starts the engine.
*/

/*
** createapplication: keeps path (at most 1024 characters; null keeps the
** path kept before) as the host program's path, frees an application
** object made before and makes a new one.
** Refused during a run.
** Returns: 1, or 0 when the object could not be made (the name exports then
**   answer null) or the call was refused.
** Memory: path is copied.
** Thread: the window thread, before any run.
*/
TAVU_API uint8_t createapplication(const char* path);

/*
** deleteapplication: frees the application object, when there is one.
** Refused during a run.
** Returns: nothing.
** Thread: the window thread, after the last run.
*/
TAVU_API void deleteapplication(void);

/*
** setnuberofgaparameters: announces n GA parameter strings (0 to 256; a
** larger count is cut to 256, a negative one is 0), forgetting the strings
** of an earlier call. Only the first string is read, as the host path, by a
** start-up that finds no application object.
** setgaparameterstring: keeps a copy of text as the next string while fewer
** than the announced count are kept; further strings and null are ignored.
** Returns: nothing.
** Memory: text is copied; the copies are freed by the start-up.
** Thread: the window thread, before the start-up.
*/
TAVU_API void setnuberofgaparameters(int32_t n);
TAVU_API void setgaparameterstring(const char* text);

/*
** ga_startup: builds the engine for the product: the application object
** when none exists (its host path from the first GA parameter string, when
** one was given), the score and station templates, the template solution,
** the population (32 members unless setpopulationsize set a size; the
** worker threads after setthreadconfig) and the instance, and starts the
** worker threads. The instance already sizes and titles windows through
** the callbacks, so they must be registered first. Then the GA parameter
** strings are freed. Stop requests left by an engine before it are
** cleared. A second start-up changes nothing. When an object cannot be
** made, the start-up says so once on the log, frees what it made and
** leaves the engine as before it (getmaxage then answers 100). Refused
** during a run.
** Returns: nothing.
** Memory: ga_cleanup frees what the start-up made.
** Thread: the window thread, before any run.
*/
TAVU_API void ga_startup(void);

/*
** ga_cleanup: stops the worker threads and frees the population, the
** instance, the template individual and the score and group templates,
** whichever exist (also after a start-up that stopped half-way). The
** application object stays (deleteapplication frees it). Refused during a
** run; its line on the log is "Clean-up refused: a run is active.".
** Returns: nothing.
** Thread: the window thread, after the last run.
*/
TAVU_API void ga_cleanup(void);

/*
** ga_processending: the host's word that the process is ending (its exit
** handlers are running): ga_exitcleanup is taken from then on. It is never
** taken back, so a host that goes on running must not give it.
** Returns: nothing.
** Thread: any.
*/
TAVU_API void ga_processending(void);

/*
** ga_exitcleanup: for a process that is ending under the engine: what
** ga_cleanup stops and frees, and the application object. Taken also on
** the thread that holds the run, inside exports it never returns to (a
** host callback whose thread ends the process, or parks for good while
** another thread does); refused while another thread holds the run.
** Refused, with "Exit clean-up refused: the process is not ending." on
** the log, until the host has said that the process is ending
** (ga_processending): a host that went on would return into exports whose
** objects are gone, and could no longer free its line (freedata4ext).
** Returns: 1 done, 0 refused.
** Thread: the thread that holds the run, or any while none does.
*/
TAVU_API uint8_t ga_exitcleanup(void);

/*
** initmainthread: puts the calling thread's floating-point environment
** back to the default (round to nearest, every exception masked); the
** engine guards its divisions instead of trapping, since a trap would end
** the process that hosts the library.
** Returns: nothing.
** Thread: the host's run thread, first thing.
*/
TAVU_API void initmainthread(void);

/*
** NAMES AND THE APPLICATION OBJECT
**
** softwarename, releasename, globalreleasename: the product's name
**   ("KestravaEP") and release names ("8.4"); null without an application
**   object.
** buildnumber: the build number, 0 (also without an application object).
** runtitle: the title of the current run; null before start-up.
** runoptionname, stopoptionname: names of the product's run and stop
**   options; null (the product has none, or no application object exists).
** Returns: as above.
** Memory: the texts belong to the engine; the caller copies them.
** Thread: the window thread.
*/
TAVU_API const char* softwarename(void);
TAVU_API const char* releasename(void);
TAVU_API const char* globalreleasename(void);
TAVU_API int32_t buildnumber(void);
TAVU_API const char* runtitle(void);
TAVU_API const char* runoptionname(void);
TAVU_API const char* stopoptionname(void);

/*
** importdata: the product's data import; without an application object
** shows "Error: application not created.". Refused during a run.
** Returns: the import's answer, 0 without an application object or when
**   refused.
** Thread: the run thread.
*/
TAVU_API int32_t importdata(void);

/*
** threadcall, threadcallend: the hooks of the host's engine-task run
** command, handed a and b unchanged. Refused during a run.
** Returns: 1 when the hook ran, 0 without an application object or when
**   refused.
** Thread: the host's run thread.
*/
TAVU_API int32_t threadcall(intptr_t a, intptr_t b);
TAVU_API int32_t threadcallend(intptr_t a, intptr_t b);

/*
** setmainwinhandle: accepted; the engine needs no window handle.
** setwebbrowserexe: keeps a copy (at most 1024 characters) of the path of
** the host's web browser; the engine itself does not use it.
** Returns: nothing.
** Memory: path is copied.
** Thread: the window thread.
*/
TAVU_API void setmainwinhandle(intptr_t window);
TAVU_API void setwebbrowserexe(const char* path);

/*
** POPULATION AND THREADS
**
** setpopulationsize: the population size for the next start-up (0 the
**   default); a size below 0 or above 65534 is refused with a message and
**   the size set before stays.
** setthreadconfig: worker threads x 10, plus a last digit other than 0
**   when the run thread works too (a negative value is ignored); read at
**   the next start-up.
** setpopsavestep: generations between two population-file rotations
**   (0 never; a negative value is ignored); also while a search runs.
** getmaxage, getgenstep: the maximum age and the generational step; 100
**   and 1000000 before start-up.
** getgenandage: stores the generation count and the age.
** setmaxage: sets the maximum age and the current maximum age; updatemaxage
**   only the current one (the limit of the next search); setstep the
**   generational step; setmaxtime the longest time a search may take, in
**   milliseconds of the engine's run clock (0 no limit, the default; a
**   negative value is ignored). Nothing before start-up.
**   The run clock counts the time the generations take since the population
**   was prepared, over every continuation of the search; the load, the
**   building of the first members and the time between two calls of
**   Optimize are not counted. The limit is checked after each generation:
**   the search ends with TAVU_STOP_MAXTIME after the generation that
**   reaches it.
** SuspendAllThreads: pauses the run clocks, then holds the worker threads
**   at their next hold point; ResumeAllThreads resumes the workers, then
**   the clocks (suspensions nest). SetPriorityOfAllThreads: priority -2
**   lowest to 1 higher for the workers, best effort: a priority that the
**   system refuses (raising it again needs a privilege) leaves the workers
**   where they are, and the log says so once, with the priority asked for
**   and the nice value that stays.
** Returns: getgenandage 1, or 0 before start-up or for a null pointer.
** Thread: the window thread; the thread calls also while the run thread
**   works, not after ga_cleanup.
*/
TAVU_API void setpopulationsize(int32_t n);
TAVU_API void setthreadconfig(int32_t value);
TAVU_API void setpopsavestep(int32_t n);
TAVU_API int32_t getmaxage(void);
TAVU_API int32_t getgenstep(void);
TAVU_API uint8_t getgenandage(int32_t* generation, int32_t* age);
TAVU_API void setmaxage(int32_t n);
TAVU_API void updatemaxage(int32_t n);
TAVU_API void setstep(int32_t n);
TAVU_API void setmaxtime(int32_t milliseconds);
TAVU_API void SuspendAllThreads(void);
TAVU_API void ResumeAllThreads(void);
TAVU_API void SetPriorityOfAllThreads(int32_t priority);

/*
** INSTANCES
**
** randinstance, readinstance, reruninstance: load a random instance, the
**   instance file at path, or the loaded instance again, and initialise the
**   population for it. A rerun needs a loaded instance.
** randinstance4ext, readinstance4ext, setinstancememio: make a random line,
**   read the line file at path, or parse the line text for an external
**   host; the population is prepared by the first Optimize with the
**   handle. setinstancememio also keeps text and result as the line's
**   source: the close question (ga_canclose) stores the result text
**   through result.
** freedata4ext: frees the line data behind a handle, when it is the
**   handle of the line loaded now. A handle of a line that a later load
**   let go, or one freed already, frees nothing: the answer is 0, with a
**   line on the log. No later line gets a handle the host still holds
**   (until it gives it back to freedata4ext); a handle given back may come
**   again.
** A path that names no regular file (a folder, a device, a fifo) is
** refused with the message "'<path>' is not a regular file. "; no load
** waits on what it names.
** A load for an external host lets go of the line loaded before (loaded
** or not, and whether freed or not): from then on until Optimize prepares
** the new line, a continuation (Optimize with 0, ga_optimize) answers
** TAVU_STOP_NONE with a line on the log, a save is refused with a message
** and the close hands over no result. After freedata4ext the search does
** not go on either and nothing is saved; the close still asks.
** Every loader first clears the stop request and the ready state; graph
** events are served only once a loader that prepares (or Optimize) has
** prepared the population. All seven are refused during a run: a load
** would take the line from under the search.
** Returns: the first three 1 on success, else 0; the others a non-zero
**   handle on success, else 0 (also before start-up, for a null argument
**   or when refused); freedata4ext 1 when the line was freed, else 0
**   (also before start-up or when refused).
** Memory: readinstance and readinstance4ext copy path. The text given to
**   setinstancememio is lent: it is cut in place and restored, and must
**   stay alive and writable, as must *result, while the line is loaded.
**   The result text stored in *result is allocated with malloc; the
**   receiver frees it with free.
** Thread: the run thread.
*/
TAVU_API uint8_t randinstance(void);
TAVU_API uint8_t readinstance(const char* path);
TAVU_API uint8_t reruninstance(void);
TAVU_API intptr_t randinstance4ext(void);
TAVU_API intptr_t readinstance4ext(const char* path);
TAVU_API intptr_t setinstancememio(char* text, char** result);
TAVU_API int32_t freedata4ext(intptr_t handle);

/*
** getdatafromclipboard: writes the host's clipboard text to the product's
**   clipboard file for loading: "ClipbTmp.tsv" in the owner-only folder
**   Kestrava of $XDG_CACHE_HOME, or of ~/.cache; with neither variable
**   set nothing is written.
** putresultinclipboard: hands the result to the host's clipboard.
** MMIreset: a reset asked for by the user interface (flag as the host
**   gives it).
** putresultinclipboard and MMIreset are refused during a run.
** Returns: getdatafromclipboard the file's path, null when there is
**   nothing (or before start-up); putresultinclipboard the instance's
**   answer, 0 before start-up or when refused; MMIreset the instance's
**   answer, 1 before start-up, 0 when refused.
** Memory: the path belongs to the engine until the next call.
** Thread: the run thread.
*/
TAVU_API const char* getdatafromclipboard(void);
TAVU_API int32_t putresultinclipboard(void);
TAVU_API uint8_t MMIreset(int32_t flag);

/*
** paramentrytype: the kind of parameter entry `entry`; stores its choice
**   texts and current values through choices and values.
** paramentryinput: checks text as the value of entry, and applies it when
**   apply is not 0.
** paramfullcheck: checks a whole parameter set for context.
** Returns: paramentrytype the kind, 0 before start-up or for a null
**   pointer; paramentryinput and paramfullcheck an error text, or null when
**   all is well (also before start-up or for a null text).
** Memory: every text belongs to the engine; the caller copies it.
** Thread: the window thread, no run going on.
*/
TAVU_API int32_t paramentrytype(int32_t entry, char** choices, char** values);
TAVU_API const char* paramentryinput(int32_t entry, const char* text, uint8_t apply);
TAVU_API const char* paramfullcheck(int32_t context);

/*
** runtool, runhelp: tool n of the host's Tools menu and help topic n.
** runtool is refused during a run.
** Returns: the instance's answer, 0 before start-up (runtool also when
**   refused).
** Thread: the run thread (runtool), the window thread (runhelp).
*/
TAVU_API int32_t runtool(int32_t n);
TAVU_API int32_t runhelp(int32_t n);

/*
** ga_canclose: whether the engine may close, for reason (0 close, 1 open
** file, 2 new parameters, 3 new random instance, 4 reload, 6 clipboard
** data, 9 load population) and value. While a stop is requested it answers
** 1 at once. Without a best solution (no search, or a search stopped while
** the population was being built) it answers 1 without a question and
** stores no result text. Otherwise the instance decides: for a line given
** by setinstancememio it asks whether to return the results and, on yes,
** stores the result text through that call's result pointer; else it asks
** "Results not saved. Lose them?" when the best solution is unsaved. A line
** whose data freedata4ext freed before the close still closes on yes, with
** no result text and a log line that says why. Refused during a run: the
** run keeps the engine open.
** Returns: 1 may close, 0 keep running (also 1 before start-up, 0 when
**   refused).
** Memory: the result text is allocated with malloc; the receiver frees it
**   with free. A second hand-over through the same result pointer frees the
**   first text when it is still in place there (a receiver that takes a
**   text out sets the pointer to null or to a text of its own).
** Thread: the run thread, no search going on.
*/
TAVU_API int32_t ga_canclose(int32_t reason, intptr_t value);

/*
** updateinstancenow: asks the instance to take changed data; no instance
** of this product can, so it shows "Procedure failed or unavailable.".
** Refused during a run.
** Returns: nothing.
** Thread: the run thread.
*/
TAVU_API void updateinstancenow(void);

/*
** RUN CONTROL
**
** Stop reasons of a search, the results of Optimize and ga_optimize.
*/
#define TAVU_STOP_NONE 0          /* no search: nothing loaded, or the load failed */
#define TAVU_STOP_USERBREAK 1     /* a stop was requested */
#define TAVU_STOP_MAXAGE 2        /* the age limit was reached */
#define TAVU_STOP_GENSTEP 3       /* the generational step was reached */
#define TAVU_STOP_MAXTIME 4       /* the maximum run time (setmaxtime) was reached */
#define TAVU_STOP_CONDITION 5     /* the stop condition was met */
#define TAVU_STOP_REFUSED (-1)    /* another run was under way: nothing was done */

/*
** Optimize: with a handle from randinstance4ext, readinstance4ext or
** setinstancememio as first, loads that line and prepares the population
** first; with 0, continues the search where it stopped. Then runs the
** search (ga_optimize). second is ignored. A stop requested since the last
** return (abortrequest) ends the continuation at once; after
** fastabortrequest no search runs again until a loader that prepares runs.
** ga_optimize: the search alone, on the prepared population; asks
** "Maximum age attained. Continue anyway?" once per run when the age limit
** was reached before the search.
** Both are refused during a run: a second search, or one during a load,
** leaves the first one and its result as they are.
** Returns: a stop reason above; TAVU_STOP_USERBREAK also when a stop asked
**   for during the load ended it; TAVU_STOP_NONE when the line could not be
**   loaded or prepared, when no prepared line is there to continue (see
**   INSTANCES), or before start-up; TAVU_STOP_REFUSED when refused.
** Memory: the line data behind first stays the host's (freedata4ext).
** Thread: the host's run thread; a call from another thread while a run
**   is under way is refused.
*/
TAVU_API int32_t Optimize(intptr_t first, intptr_t second);
TAVU_API int32_t ga_optimize(void);

/*
** callpreloopfunc: the product's step before each round of the host's
** loop option. calluserfunc: the product's user menu. Both are refused
** during a run (the user menu changes what the search reads).
** Returns: the product's answer; 0 before start-up or when refused.
** Thread: the run thread.
*/
TAVU_API uint8_t callpreloopfunc(void);
TAVU_API int32_t calluserfunc(void);

/*
** abortrequest: asks the search to stop: it ends with TAVU_STOP_USERBREAK
** at its next poll; a request made while no search runs ends the next one
** before it starts; one made while a search ends (after its last poll, or in
** the generation that reached a limit) makes it answer TAVU_STOP_USERBREAK
** in place of that limit. The search or load that a request ended answers
** it whole: Optimize returns with no stop request left over.
** fastabortrequest: asks it to stop for good: the log falls silent, graph
** events stop at once, and no search runs again until randinstance,
** readinstance or reruninstance runs.
** Both are safe from the window thread while the run thread and the
** workers work: the request is a flag that every heavy operation polls, so
** it takes effect at the next poll, and a job that is nearly done may still
** finish. Neither is safe after ga_cleanup has begun.
** interruptrequest: accepted; it has no effect on a run.
** Returns: 1.
** Thread: any, see above.
*/
TAVU_API uint8_t abortrequest(void);
TAVU_API uint8_t fastabortrequest(void);
TAVU_API void interruptrequest(void);

/*
** dialogrunning: whether the engine is showing a question, a message or a
** menu through the host.
** Returns: 1 while one is shown, else 0.
** Thread: any.
*/
TAVU_API uint8_t dialogrunning(void);

/*
** SAVING
**
** getsavefilefilter: the filter of the host's save dialog.
** beforesavesolution: the product's questions before a save.
** savesolution: writes the best solution to path under the engine's
**   comment header, and records the current generation as saved.
** savesolindi: the same for one member: index 0 the best solution (which
**   is then recorded as saved), index i >= 1 the member at rank i.
** savesolutiondirect: the product's own save, without a path.
** saveinstance: writes the instance to path.
** savepopulation, loadpopulation: no population file exists; both show
**   their message ("Tried to save population\nto %s", "Tried to load
**   population\nfrom %s") and fail.
** A solution is written to a new file beside path and renamed over path
** once it is written whole, so a save that fails ("Can't write the
** solution. ") leaves the file at path as it was. A path that names
** something other than a regular file (a folder, a device, a fifo) is
** refused with a message and left alone; a symbolic link names the file it
** points to, which is replaced while the link stays. A file that cannot be
** opened gets a message. Without a solution of the line loaded (none
** searched yet, another line loaded since, its data freed),
** beforesavesolution, savesolution, savesolindi, savesolutiondirect and
** putresultinclipboard show "The line loaded has no solution yet: there is
** nothing to save." and write nothing. All but getsavefilefilter are
** refused during a run: the search changes the solutions they write.
** Returns: getsavefilefilter a text, null before start-up;
**   beforesavesolution 0 cancels the save; the others 1 when written, 0 when
**   not (also before start-up, for a null path or an index outside the
**   population, or when refused); savepopulation and loadpopulation always
**   0; savesolutiondirect the product's answer, 0 before start-up or when
**   refused.
** Memory: paths are copied; the filter belongs to the engine.
** Thread: the run thread, no search going on.
*/
TAVU_API const char* getsavefilefilter(void);
TAVU_API uint8_t beforesavesolution(void);
TAVU_API uint8_t savesolution(const char* path);
TAVU_API uint8_t savesolindi(int32_t index, const char* path);
TAVU_API int32_t savesolutiondirect(void);
TAVU_API uint8_t saveinstance(const char* path);
TAVU_API uint8_t savepopulation(const char* path);
TAVU_API uint8_t loadpopulation(const char* path);

/*
** GRAPH WINDOWS
**
** The engine draws numbered graph windows (0 the main line chart, 1 the
** station details, 2 the precedence graph, 3 the progress window; 0 to 24)
** on the surface the host lends it. To draw a window the engine calls the
** host's selectgrdevice with its number; the host makes that window current
** and lends its surface with pushgrenv before it returns. A drawing request
** that arises on another thread reaches the host's graphrequestfunc, which
** must run graphdisplayglobal on the window thread and wait for it.
**
** pushgrenv: the surface all engine drawing goes to until the next call;
**   null draws nothing.
** refreshgrenv: no effect.
** setgrdepth16: the host's choice of a 15 or 16 bit pixel depth (low byte
**   of flag); the drawing does not depend on it.
** Returns: nothing.
** Memory: see DRAWING SURFACE.
** Thread: the window thread.
*/
TAVU_API void pushgrenv(tavu_dc* dc);
TAVU_API void refreshgrenv(void);
TAVU_API void setgrdepth16(int32_t flag);

/*
** Graph events: the host forwards the user's actions on a graph window to
** the solution that answers for the chart windows. Each is served only
** while a loaded line is in place (after the first Optimize of a handle,
** or a loader that prepares, and until a fast stop, a new load or the
** clean-up); otherwise it answers 0 (null) and does nothing. Those marked
** "selects" make the window current first, as a drawing does.
**
** grpopup (selects): fills items, a table of at least 22 entries, with up
**   to 21 texts of the window's popup menu, ended by a null; 1 when there
**   is a menu.
** grpopupoptcall: carries out popup item `item`.
** grpopup, grpopupoptcall and grmousedn are not served either during a
**   run (see ONE RUN AT A TIME): they read and draw the solutions that it
**   changes.
** grsetwinsize (selects): the window's client size changed (flag 1 while
**   the user still drags); served whenever the engine is started, loaded or
**   not. The station details (1) and the precedence graph (2) are drawn at
**   that size from then on; a final size (flag 0) redraws them at once
**   while no search or load runs.
** grmousedn, grmouseup, grmousewheel (selects): a button pressed or
**   released, a wheel turned by delta, at (x, y).
** grmousehint: the hint for the point, or null.
** grkeydn (selects): key and modifier bits (2 shift, 4 alternate,
**   8 control) are passed on as bytes; keys: page up 11, page down 12,
**   end 4, home 1, left 28, up 30, right 29, down 31, delete 127, and the
**   letters with the control bit for paste, copy and cut.
** cmdgrkeydn: the same key as a command of the whole chart; 1 when used.
** grmouseok4drag: whether a drag may start at the point.
** grmousedrag, grmousedrop (selects): a drag from (startx, starty) now at,
**   or dropped at, (x, y).
** Returns: the solution's answer; 0 (null) when not served.
** Memory: texts answered belong to the engine until the next event.
** Thread: the window thread.
*/
TAVU_API uint8_t grpopup(int32_t x, int32_t y, int32_t window, char** items);
TAVU_API int32_t grpopupoptcall(int32_t x, int32_t y, int32_t window, int32_t item);
TAVU_API int32_t grsetwinsize(int32_t width, int32_t height, int32_t window, uint8_t flag);
TAVU_API int32_t grmousedn(int32_t x, int32_t y, int32_t window);
TAVU_API const char* grmousehint(int32_t x, int32_t y, int32_t window);
TAVU_API int32_t grkeydn(uint8_t key, uint8_t modifiers, int32_t x, int32_t y, int32_t window);
TAVU_API uint8_t cmdgrkeydn(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
TAVU_API int32_t grmousewheel(int32_t x, int32_t y, int32_t window, int32_t delta);
TAVU_API int32_t grmouseup(int32_t x, int32_t y, int32_t window);
TAVU_API uint8_t grmouseok4drag(int32_t x, int32_t y, int32_t window);
TAVU_API int32_t grmousedrag(int32_t startx, int32_t starty, int32_t x, int32_t y, int32_t window);
TAVU_API int32_t grmousedrop(int32_t startx, int32_t starty, int32_t endx, int32_t endy, int32_t window);

/*
** spendtime: idle time for the chart windows while a line is loaded; the
**   current window stays selected.
** grshowwinsatstart: whether the graph windows are shown when a run starts;
**   1 before start-up.
** grwinhelp: the application's help on a graph window.
** Returns: as above; grwinhelp 0 without an application object.
** Thread: the window thread.
*/
TAVU_API void spendtime(void);
TAVU_API uint8_t grshowwinsatstart(void);
TAVU_API int32_t grwinhelp(int32_t a, int32_t b, int32_t c);

/*
** Display.
**
** graphdisplayglobal: draws the charts of `individual` (a solution the
**   engine handed to graphrequestfunc) and repaints the current window;
**   nothing while a stop is requested.
** graphdisplayindi: draws solution i of the population: 0 the best found,
**   1 to the population size the member of that rank.
** grsynchronizecall: the solution's synchronised call with a and b.
** showpop: the population view: asks "In graphic mode?" and hands the
**   population size to popdisplayfunc, or lists the members on the log.
** callgraphuserfunc: the chart's user menu.
** graphdisplayindi, showpop and callgraphuserfunc are refused during a run,
** except that graphdisplayindi draws for the population view that showpop
** opened on the same thread.
** Returns: graphdisplayglobal and graphdisplayindi the drawing's answer, 0
**   when nothing was drawn (a stop requested, no such solution, before
**   start-up, refused); grsynchronizecall the call's answer, 0 for a null
**   individual; callgraphuserfunc the menu's answer, 0 when not served or
**   refused.
** Thread: the window thread; graphdisplayglobal and grsynchronizecall
**   while the thread that asked for them waits.
*/
TAVU_API int32_t graphdisplayglobal(void* individual, int32_t index, int32_t flag);
TAVU_API int32_t graphdisplayindi(int32_t i);
TAVU_API int32_t grsynchronizecall(void* individual, int32_t a, int32_t b);
TAVU_API void showpop(void);
TAVU_API int32_t callgraphuserfunc(void);

/*
** DIALOG WINDOWS
**
** A window object of the engine (engine/api/dynwindow.h) owns a host window
** that it asks for through the dialog-window callbacks (slots 1 to 7); the
** host forwards that window's events to the object with these exports, each
** calling the object's operation of the same name without the "dynwin"
** prefix and answering its answer. The first argument is the address the
** host received in CreateDialogWindowfunc.
**
** registerdynwin, unregisterdynwin: a window object is live from its
**   construction to its destruction; its constructor and destructor call
**   these, nothing else needs to.
** dynwinResize: stores width and height in the object first, then calls
**   Resize; flag 1 while the user still drags the frame.
** dynwinKeyDown: passes the low byte of key.
** dynwinSpendTime: 1 at once while the left mouse button is down, else the
**   object's SpendTime.
** Returns: the object's answer; 0 (null) for an address that is not a live
**   window object, or when the operation fails.
** Memory: the text of dynwinMouseHint belongs to the object.
** Thread: the window thread.
*/
TAVU_API void registerdynwin(void* window);
TAVU_API void unregisterdynwin(void* window);
TAVU_API void dynwinResize(void* window, int32_t width, int32_t height, uint8_t flag);
TAVU_API uint8_t dynwinCanAutoClose(void* window);
TAVU_API void dynwinFormCreate(void* window);
TAVU_API uint8_t dynwinSpendTime(void* window);
TAVU_API void dynwinCloseBoxHit(void* window);
TAVU_API void dynwinKeyDown(void* window, int32_t key, uint8_t modifiers, int32_t x, int32_t y);
TAVU_API const char* dynwinMouseHint(void* window, int32_t x, int32_t y);
TAVU_API void dynwinMouseDown(void* window, int32_t x, int32_t y, int32_t button, uint8_t modifiers);
TAVU_API void dynwinMouseUp(void* window, int32_t x, int32_t y, int32_t button, uint8_t modifiers);
TAVU_API uint8_t dynwinMouseOk4Drag(void* window, int32_t x, int32_t y, uint8_t modifiers);
TAVU_API void dynwinMouseDrag(void* window, int32_t startx, int32_t starty, int32_t x, int32_t y);
TAVU_API void dynwinMouseDrop(void* window, int32_t startx, int32_t starty, int32_t endx, int32_t endy);
TAVU_API void dynwinMouseWheel(void* window, int32_t x, int32_t y, int32_t delta);

#ifdef __cplusplus
}
#endif

#endif
