#ifndef KV_UI_GRAPHS_GRWIN_H
#define KV_UI_GRAPHS_GRWIN_H

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>

#include "ui/graphs/dialogwins.h"
#include "ui/graphs/qtsurface.h"

QT_BEGIN_NAMESPACE
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
QT_END_NAMESPACE

class grcanvas;
class grinput;

/// A graph window: a numbered window (0 the main one, 1 to 24 secondary
/// ones) whose back bitmap the engine draws on through the window's
/// surface and which paints that bitmap on screen. It follows the engine's
/// window properties, tells the engine its client size as the user resizes
/// it, and can be the control window, whose button bar steers the run:
/// "Freeze" (the main form's Hold), "Stop" (the main form's Stop, shown
/// while a run goes on), "Continue" (a search of the line, shown once a run
/// has ended), "End" (a stop, then the main form's close, which hands the
/// result back), "Abort" (the main form's close); its popup menu carries
/// the entries of the main form's Window menu that show the windows.
///
/// The client area is the part below the button bar; the back bitmap is
/// drawn at its top left corner and is kept at least as large as it.
///
/// Thread: window thread only; the engine's requests from other threads
/// reach it through the graph callbacks (grcallbacks.h).
class Tgraphwin : public QWidget {
  Q_OBJECT
public:
  static constexpr const char* initialcaption = "QNGA Graphic Window";

  /// Window `number`, hidden, with an 800 x 400 back bitmap.
  explicit Tgraphwin(int32_t number, QWidget* parent = nullptr);
  ~Tgraphwin() override;

  int32_t number() const { return number_; }
  QImage& backbitmap() { return bitmap_; }
  /// The client area's widget, on which the bitmap is painted.
  QWidget* canvas() const;
  qtsurface& surface() { return surface_; }
  /// The size of the client area (below the button bar).
  QSize clientsize() const;
  /// The client size last told to the engine.
  QSize recordedsize() const { return recorded_; }
  void recordsize(QSize size) { recorded_ = size; }

  /// Makes the back bitmap `width` x `height` in the pixel format of
  /// `PixelDepth` (keeping what it showed), gives the window that client
  /// size and lends the engine the surface again when this window is the
  /// current one. False, after the box "Can't resize ..." when the bitmap
  /// cannot be made.
  bool sizebackbitmap(int width, int height);
  /// The back bitmap takes the pixel format of `PixelDepth`, keeping what
  /// it shows.
  void reformatbitmap();
  /// The window properties the engine sets: `flags` bit 0 the not-applicable
  /// mode, bit 2 a fixed window, bit 3 live resizing; a minimum width other
  /// than -1 sets the size limits (a minimum equal to the maximum fixes the
  /// size); `scroll` shows both scroll bars.
  void setproperties(int minwidth, int minheight, const QString& help, int32_t flags, bool scroll, int maxwidth,
                     int maxheight);
  QString helppage() const { return help_; }
  bool notapplicable() const { return notapplicable_; }

  /// The scroll positions (x horizontal, y vertical) and whether the window
  /// shows its scroll bars.
  QPoint scrollposition() const;
  bool showsscrollbars() const;
  /// The scroll positions to take once the window is shown and laid out.
  void restorescroll(QPoint position);

  /// Makes it the control window: the button bar shown, the client size
  /// the bitmap's, a dialog frame without a close box, shown.
  void makecontrolwindow();
  bool iscontrolwindow() const { return control_; }
  /// Where the control window's button bar lies on the screen (empty for
  /// another window).
  QRect buttonbararea() const;
  /// The run starts: "Freeze" enabled, "Stop" shown in place of
  /// "Continue"; "End" too, made the default button and focused, when the
  /// population has begun to initialise.
  void runstart(bool initialising);
  /// The population has begun to initialise: "End" enabled and focused.
  void enableend();
  /// The run has ended: "Freeze" disabled, "Stop" hidden, "Continue" shown
  /// when the main form's Go is enabled, the window focused unless the main
  /// form shuts down.
  void runend();
  /// The panel that says that the line is loaded and "Continue" starts
  /// the search, centred below the button bar until a run starts.
  void showloadedpanel();
  /// The "Optimization finished" panel, centred below the button bar.
  void showendpanel();
  /// The failure panel, centred, with every run button disabled.
  void showfailurepanel();
  /// The panel that says why the main window did not close (`why`, one
  /// sentence), centred below the button bar until its "Ok" or the next
  /// "End" or "Abort".
  void shownotended(const QString& why);

  /// Repaints the window now (the engine may draw again at once), guarded
  /// against re-entry.
  void repaintnow();
  /// Writes `text` at (x, y) on the back bitmap turned by `angle` degrees
  /// (counter-clockwise), in the surface's font and text colour, its
  /// baseline at y.
  void textatangle(int angle, int x, int y, const QString& text);

  /// The population view of `total` members (window 0): shows member 1 and
  /// waits, serving the window's events, until the user ends the view.
  void populationview(int total);
  void populationnext();
  void populationprevious();
  void populationbest();
  void populationend(int code = 1);
  bool inpopulationview() const { return viewtotal_ > 0; }
  int populationshown() const { return viewindex_; }
  /// The popup's "Save Solution", shown while the main form views the
  /// population outside external mode: saves the member shown (0 the
  /// best) to a file the user names, through the run thread.
  void setsavesolutionshown(bool shown);
  void savedisplayedsolution();

  /// The client size becomes the bitmap's (with the button bar for the
  /// control window), within the screen, and the engine is told.
  void resizewindow();
  /// Puts the back bitmap on the clipboard, or only its visible part when
  /// the user asks for that.
  void copyimagetoclipboard();
  /// Saves the back bitmap as a PNG file the user names.
  void saveimagearea();
  /// The final size report of a live resize (the resize timer's tick).
  void GrResizeTimerTimer();

  /// The saved state: 0 hidden, 1 minimised, 2 shown.
  uint8_t statebyte = 0;
  /// Hidden by the program, not by the user.
  bool hiddenbyprogram = false;
  /// The window's entry in the main form's Window menu; null when none.
  QAction* menuentry = nullptr;
  /// The engine's title of the window (its caption carries a prefix).
  QString title;
  /// The caption `lead` + `separator` + `own`: `lead` alone when `own` is
  /// empty, `own` alone when the whole does not fit the window's title bar
  /// (the window manager would cut it through a word), and `own` cut after
  /// its last word that fits, with "...", when even that is too long.
  QString fittedcaption(const QString& lead, const QString& separator, const QString& own) const;
  /// The program closes the window (the control window refuses the user's close).
  bool closing = false;
  /// As the dialog window of an engine window object (dialogwins.h), its
  /// events go to that object; the user's close asks the object first.
  dialogwin dialog;

  QMenu* popup() const { return popup_; }
  /// The user's input on the window: clicks, drags, hints, wheel and keys.
  grinput& input() { return *input_; }

  /// The control window's buttons.
  void GrPauseButtClick();
  void GrEndButtClick();
  void GrAbortButtClick();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private slots:
  void GrStopButtClick();
  void GrRestartButtClick();
  void InitFailOkButClick();
  void GAEndOkButtClick();
  void NotEndedOkButtClick();

private:
  // Shows the window as the program, not the user, does.
  void showbyprogram();
  void createbuttonbar();
  void createpanels();
  void createpopup();
  void centre(QWidget* panel, int top);
  void showmember(int index);
  // The "Continue" step: the run-start step and the main form's Go.
  void continuerun();
  // Whether the line has been balanced at least once: its population is
  // built (a run stopped before has no line to hand back).
  static bool linebalanced();
  QSize buttonbarsize() const;
  QImage::Format pixelformat() const;
  // A white bitmap of width x height with the old one's content at its top
  // left, lent again when this is the current window; false, with the old
  // bitmap kept, when it cannot be made.
  bool replacebitmap(int width, int height);
  void savestate(uint8_t state);

  int32_t number_;
  QImage bitmap_;
  qtsurface surface_;
  QSize recorded_;
  QString help_;
  bool control_ = false, notapplicable_ = false, fixed_ = false, liveresize_ = false;
  bool resizepending_ = false, skiptick_ = false, inresizewindow_ = false, inrepaint_ = false;
  bool endwasenabled_ = false;
  bool scrollpending_ = false;
  QPoint savedscroll_;
  int viewtotal_ = 0, viewindex_ = 0, viewend_ = 0;
  grcanvas* canvas_ = nullptr;
  QScrollArea* scroller_ = nullptr;
  QWidget* GrButtHolder = nullptr;
  QPushButton *GrPauseButt = nullptr, *GrStopButt = nullptr, *GrRestartButt = nullptr, *GrEndButt = nullptr,
              *GrAbortButt = nullptr;
  QFrame *NAPanel = nullptr, *InitFailPanel = nullptr, *GAEndPanel = nullptr, *GrHintPanel = nullptr;
  QFrame *LoadedPanel = nullptr, *NotEndedPanel = nullptr;
  QLabel *GrWinLabel = nullptr, *GrHintLabel = nullptr, *NotEndedText = nullptr;
  QPushButton *InitFailOkBut = nullptr, *GAEndOkButt = nullptr, *NotEndedOkButt = nullptr;
  QMenu* popup_ = nullptr;
  std::array<QAction*, 4> viewitems_{};
  QAction* savesolution_ = nullptr;
  QTimer GrResizeTimer;
  grinput* input_ = nullptr;

  friend class grcanvas;
  friend class grinput;
  friend class Tgraphwinpeer;
  friend void HideGraphLabels();
};

/// Hides the hint panel and the window label of every secondary window
/// (before a graph request draws).
void HideGraphLabels();

#endif
