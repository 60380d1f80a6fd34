#ifndef KV_UI_DIALOGS_COPYRGHT_H
#define KV_UI_DIALOGS_COPYRGHT_H

#include <QWidget>

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

/// The about box ("Kestrava Multi-Product Equal Piles MGGA"), also the
/// splash at start, which the main form's timer hides. Its upper part shows
/// the product; a panel at the bottom (`ProductPanel` with `ProductLabel`)
/// the engine's software name, two blanks, its global release name and
/// "   (Build n)" (left out without a build number); the panel is hidden
/// when the engine gives neither name. When it shows, the client height is
/// 187 and the box is centred vertically on its screen. Escape closes it
/// once the splash phase is over.
///
/// Thread: window thread.
class TCopyRightForm : public QWidget {
  Q_OBJECT
public:
  explicit TCopyRightForm(QWidget* parent = nullptr);
  ~TCopyRightForm() override;

  /// The text of the product panel (empty when it is hidden).
  QString productline() const;

signals:
  /// The box was hidden (the splash is over).
  void hidden();

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  QWidget* panel_;
  QLabel* product_;
};

/// The about box of the run; null while there is none.
extern TCopyRightForm* CopyRightForm;

/// While it lives, the about box shown as the splash steps aside: it stays
/// above every other window, so that a box opened meanwhile would come up
/// behind it, unseen. Shown again afterwards unless the splash ended
/// meanwhile.
class SplashAside {
public:
  SplashAside();
  ~SplashAside();
  SplashAside(const SplashAside&) = delete;
  SplashAside& operator=(const SplashAside&) = delete;

private:
  bool hidden_ = false;
};

#endif
