#ifndef KV_UI_DIALOGS_USRMENU_H
#define KV_UI_DIALOGS_USRMENU_H

#include <QDialog>
#include <QStringList>

#include <cstdint>

QT_BEGIN_NAMESPACE
class QListWidget;
QT_END_NAMESPACE

/// The user menu: the engine's menu items in a list (`MenuList`), captioned
/// with the menu's title (and its message after three blanks).
///
/// Enter or a double click answers the selected item's index (nothing with
/// no item selected); Escape, or the window's close box, answers the index
/// of the last item; Ctrl+Q asks "Abort immediately and lose all data?":
/// Yes answers -1, No keeps the menu on screen.
///
/// Thread: window thread.
class TUserMenuForm : public QDialog {
  Q_OBJECT
public:
  /// The most items a menu shows.
  static constexpr int maxitems = 32;

  explicit TUserMenuForm(QWidget* parent = nullptr);
  ~TUserMenuForm() override;

  /// Shows `items` (the first 32) under `caption`, item `selected` selected
  /// (the first when it names none), modally. Answers the chosen index, or
  /// -1 at once when a quit is already requested or the menu has no item.
  int32_t ask(const QString& caption, const QStringList& items, int32_t selected = 0);

  QListWidget* list() const { return list_; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

private:
  // Enter, Escape and Ctrl+Q belong to the form wherever the focus is.
  static bool formkey(const QKeyEvent& event);
  void choose(int32_t index);
  void chooseselected();

  QListWidget* list_;
  int32_t answer_ = -1;
};

/// The user menu of the run; null while there is none.
extern TUserMenuForm* UserMenuForm;

#endif
