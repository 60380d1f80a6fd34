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
*/
#ifndef TAVUMGGA_H
#define TAVUMGGA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TAVU_API __attribute__((visibility("default")))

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

#ifdef __cplusplus
}
#endif

#endif
