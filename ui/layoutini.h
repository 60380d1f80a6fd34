#ifndef KV_UI_LAYOUTINI_H
#define KV_UI_LAYOUTINI_H

#include <QString>

#include <array>
#include <cstdint>
#include <string>

#include "ui/graphs/grwins.h"

class QWidget;
class TForm1;
class Tgraphwin;

/// The layout file "KValgo.ini": where the planner left the windows, the
/// graph bitmaps' depth, which graph windows were shown, the wizard's look,
/// the web browser and the recent files. Read once at start-up, before the
/// engine starts; written at a normal close (an abort and a forced exit
/// leave it as it was).
///
/// Sections as written, in this order: [WebBrowser] (only with a browser
/// path), [MainWin], [TxtLogWin], [UsrMenu], [GrDepth], [GrWin],
/// [MoreGrWin<n>] for every secondary window that exists, [GrWinState],
/// [MonitorWin], [MainWinWizard], [LastFiles] (only with recent files).
///
/// Thread: window thread.

inline constexpr const char* layoutfilename = "KValgo.ini";

/// The geometry of a window as the layout file keeps it: the size of its
/// client area, the position of its frame, and for a graph window its
/// vertical and horizontal scroll positions. A height or a width of 0 or
/// less means none is saved.
struct SavedGeometry {
  int32_t height = 0, width = 0, left = 0, top = 0, vscroll = 0, hscroll = 0;
  bool saved() const { return height > 0 && width > 0; }
};

/// The saved geometry of the main graph window and of the secondary
/// windows 1 to 24 (at n - 1), applied when each window is made; the
/// writer takes them back for a window that does not exist.
extern SavedGeometry SavedMainGrWin;
extern std::array<SavedGeometry, secondarywindows> SavedGrWins;
/// The progress window's saved geometry (no scroll positions): the window
/// takes it at start-up (`ApplySavedMonitorGeometry`) and keeps it up to
/// date when it hides; the writer writes it, or the window's own while it
/// is shown.
extern SavedGeometry SavedMonitorWin;
/// The user-menu form's saved position (0, 0: none saved): the form takes
/// it when it shows and keeps it up to date.
extern int32_t SavedUsrMenuTop, SavedUsrMenuLeft;
/// The web browser the planner chose (bytes of a file name); empty: none.
extern std::string WebBrowserPath;
/// The look of the main window's wizard: the panel shown, the explanation
/// panel shown (both at load). The wizard follows them at start-up and
/// keeps them when the planner slides or folds it.
extern bool WizardPanelShown, ExplainPanelShown;

/// The folder of the layout file, with a final '/': the current folder
/// when the working-folder option was given, otherwise "Kestrava" in
/// $XDG_CONFIG_HOME (when it is an absolute path) or in ~/.config. Empty
/// when neither names a folder.
QString LayoutFolder(bool workingoption);

/// Reads the layout file of the main window's working folder: applies what
/// it holds to the main window and the text-log window and stores the rest
/// in the globals above and in `PixelDepth`, `GrWinState`, `ReopenSecWins`,
/// `SecWinsShown` and the recent files, every saved position and size
/// fitted onto the screens at hand (`PlaceOnScreens`). Nothing when there
/// is no file; nothing either, with the reason in the text log, when it is
/// not a regular file, is larger than any layout file, or cannot be read.
/// A value that is not an integer ends the reading; what was read before it
/// stays in effect.
void readinifile(TForm1& form);

/// The graph windows' states of a first start, with no layout file or none
/// that says which windows were open: the main graph window and the
/// secondary windows 1 to 16 shown, and reopened when the engine shows its
/// windows.
void FirstStartGrWinState();

/// Writes the layout file anew from the windows, in one piece (nothing is
/// written when it cannot be made). Paths with a line break are left out.
void writeinifile(TForm1& form);

/// Moves `window` to a saved frame position and gives it a saved client
/// size (any 32-bit values) as far as the screens at hand and the window
/// allow: the size no larger than the screens span together and within the
/// window's minimum and maximum sizes, the position kept while the left end
/// of the title bar (64 pixels of it, 24 high) lies on a screen and
/// otherwise moved onto the screen nearest to it, the whole window as far
/// as it fits. The reader fits every saved geometry so, and the
/// windows that take one do again with their own limits.
void PlaceOnScreens(QWidget& window, int32_t left, int32_t top, int32_t width, int32_t height);

/// Gives a graph window the geometry saved for its number, when there is
/// one, and the saved scroll positions once it is shown.
void ApplySavedGeometry(Tgraphwin& window);
/// The progress window at its saved geometry, when one is saved.
void ApplySavedMonitorGeometry();
/// The geometry a window has when shown normally (a maximised window's
/// normal one): the position of its frame and the size of its client area.
SavedGeometry geometryof(const QWidget& window);

#endif
