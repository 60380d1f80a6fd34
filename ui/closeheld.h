#ifndef KV_UI_CLOSEHELD_H
#define KV_UI_CLOSEHELD_H

#include <QString>

/// What keeps the main window from closing now, in a phrase that tells the
/// planner what to do ("" when nothing does): a box, text input or the
/// parameter editor on screen (named by its first line), the engine's own
/// dialog, or a call on the window thread that the run thread waits for
/// (named by the modal window on screen, when there is one).
/// Thread: window thread.
QString CloseHeldBy();

/// Says why a close did not go ahead (`why`, from `CloseHeldBy`): a line on
/// the text log and, when there is a control window, its panel that says
/// so. Thread: window thread.
void SayCloseHeld(const QString& why);

#endif
