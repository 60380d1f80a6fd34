/*
 * Keeps the graph windows and their shared flags. Lookups by number go through GraphWindow, so a
 * number out of range or a window not yet made comes back as null. ResetGraphWindows only forgets
 * the secondary windows; FreeGraphWindows is what deletes them.
 */
#include "ui/graphs/grwins.h"

#include "engine/api/tavumgga.h"
#include "ui/graphs/grwin.h"

Tgraphwin* MainGrWin = nullptr;
std::array<Tgraphwin*, secondarywindows> GrWins{};
std::atomic<int32_t> CurGrWin{0};
// The parentheses matter: braces would make a string of two characters.
std::string GrWinState(31, '0');
bool ReopenSecWins = false;
bool SecWinsShown = true;
std::atomic<bool> GrShownOnce{false};
std::atomic<bool> GrWinsChanging{false};
std::atomic<bool> GrRequested{false};
std::atomic<int32_t> ControlWinNo{-1};
std::atomic<int32_t> PendingControlWinNo{-1};
std::atomic<bool> ControlDesignated{false};
bool SkipMainSize = true;
std::array<QString, secondarywindows> PendingTitles;
std::atomic<int32_t> MouseRepeat{0};
std::atomic<int32_t> PixelDepth{32};

Tgraphwin* GraphWindow(int32_t n)
{
  if (n == 0)
    return MainGrWin;
  if (n >= 1 && n <= secondarywindows)
    return GrWins[static_cast<size_t>(n - 1)];
  return nullptr;
}

Tgraphwin* ControlWindow()
{
  const int32_t n = ControlWinNo.load();
  // Window 0 does not count as a control window.
  return n >= 1 ? GraphWindow(n) : nullptr;
}

void PushCurrentGrEnv()
{
  Tgraphwin* window = GraphWindow(CurGrWin.load());
  pushgrenv(window != nullptr ? window->surface().dc() : nullptr);
}

void ResetGraphWindows()
{
  GrWins.fill(nullptr);
  CurGrWin = 0;
  GrShownOnce = false;
  GrWinsChanging = false;
  GrRequested = false;
  ControlWinNo = -1;
  PendingControlWinNo = -1;
  ControlDesignated = false;
  SkipMainSize = true;
  PendingTitles.fill(QString());
  MouseRepeat = 0;
}

void FreeGraphWindows()
{
  // The surface is part of its window, so the loan ends before the windows are deleted.
  pushgrenv(nullptr);
  for (Tgraphwin*& window : GrWins) {
    delete window;
    window = nullptr;
  }
}
