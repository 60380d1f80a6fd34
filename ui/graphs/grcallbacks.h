#ifndef KV_UI_GRAPHS_GRCALLBACKS_H
#define KV_UI_GRAPHS_GRCALLBACKS_H

#include <cstdint>

/// The host callbacks through which the engine steers its graph windows:
/// the window it draws on, sizes, properties, states and titles of the
/// windows, the control window, clipping, pixel rows, clearing and
/// repainting, drawing requests, the population view and the population's
/// initialisation. Each is named after its slot of the engine's callback
/// table and keeps that slot's argument list.
///
/// Thread: the engine calls them from any of its threads. Every callback
/// that touches a window or its bitmap does so on the window thread: at
/// once when called there, otherwise handed over while the caller waits
/// (RunOnWindowThread), so no widget or bitmap is touched elsewhere. Only
/// clearing does nothing when called off the window thread. Window numbers
/// outside 0 to 24, and secondary windows not made yet, select nothing:
/// the callbacks then do nothing and answer zero values.

void MMISelectGrDevice(int32_t window);
int32_t MMIGetGrDevice();
void MMISetGrClipping(int32_t left, int32_t top, int32_t right, int32_t bottom);
uint8_t MMIGetGrClipping(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
void MMIGetMousePos(int32_t window, int32_t* x, int32_t* y);
void MMIMayMouseRepeat(int32_t flag);
/// The address of pixel row `row` of the current window's bitmap; null
/// for a row outside it.
void* MMIGetBitmap(int32_t row);
/// Copies the pixels x0 to x1 - 1 of the rows row0 to rowend - 1 of the
/// current window's bitmap into the buffer at *buffer (rows packed one
/// after the other, x1 - x0 pixels each), or out of it; the parts outside
/// the bitmap are left alone.
void MMIGetGrRect(int32_t x0, int32_t row0, int32_t x1, int32_t rowend, void** buffer);
void MMIPutGrRect(int32_t x0, int32_t row0, int32_t x1, int32_t rowend, void** buffer);
void MMIGraphClear();
void MMIRepaint();
void MMIWinSize(int32_t window, int32_t width, int32_t height);
void MMIGetWinHW(int32_t window, int32_t* width, int32_t* height);
void MMIWinProp(int32_t window, int32_t minwidth, int32_t minheight, int32_t maxwidth, int32_t maxheight,
                uint8_t flag, int32_t flags, const char* helppage);
void MMIWinState(int32_t window, uint8_t visible, uint8_t front);
void MMIGrControlWin(int32_t window);
void MMIWinTitle(int32_t window, const char* title);
void MMIOutTextXYVert(int32_t x, int32_t y, const char* text);
void MMIFontStyle(int32_t style);
int32_t MMIGraphRequest(void* individual, int32_t a, int32_t b);
int32_t MMIGrSynchronize(void* individual, int32_t a, int32_t b);
void MMIGrStatus(const char* text);
void MMIPopDisplay(int32_t popsize);
void MMIPopInit(int32_t total, int32_t current);
void MMICloseAllGrWins();
void MMIShowGrWinsNow();

/// Fills the engine's slots with the callbacks above and those of the
/// dialog windows (dialogwins.h).
void RegisterGraphCallbacks();

#endif
