#ifndef KV_UI_GRAPHS_MOUSEREPEAT_H
#define KV_UI_GRAPHS_MOUSEREPEAT_H

#include <cstdint>

class Tgraphwin;

/// The mouse repetition of the graph windows: while the left button stays
/// down on a window whose press asked for repetition (the engine set the
/// divisor `MouseRepeat` through `maymouserepeatfunc`), every tick of the
/// main window's 50 ms timer counts, and from the tenth tick on every tick
/// whose count is a multiple of the divisor reports a release and a new
/// press at the window's last mouse point. The divisor is cleared between
/// the two; a press that leaves it at 0, or a divisor of 0 or less (the
/// engine's -1 gives 0), ends the repetition.
///
/// Thread: window thread only.

/// The window becomes the repeat window (its press asked for repetition).
void StartMouseRepeat(const Tgraphwin& window);
/// No repeat window any more: the button went up, or a drag ended.
void EndMouseRepeat();
/// The window held for repetition; -1 when none.
int32_t MouseRepeatWindow();
/// One tick of the repetition timer.
void MouseReTimerTimer();

#endif
