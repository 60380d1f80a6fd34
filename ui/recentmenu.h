#ifndef KV_UI_RECENTMENU_H
#define KV_UI_RECENTMENU_H

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <string>

#include "ui/recentfiles.h"

QT_BEGIN_NAMESPACE
class QAction;
class QMenu;
QT_END_NAMESPACE

/// The recent files (recentfiles.h) as menu entries: `LastFileOption1` to
/// `LastFileOption9` in the File menu below their separator, and their
/// twins `WizPopupOpt1` to `WizPopupOpt9` in the wizard's popup. Entry k is
/// captioned "&k " and the entry text (a "&" of the text doubled, so that
/// it shows as itself and makes no mnemonic); the text itself is the
/// entry's data, which is what choosing the entry hands on, so a caption is
/// never read back. An entry is in use when visible; entry 1 answers F4.
///
/// Thread: window thread only.
class RecentMenu : public QObject {
  Q_OBJECT
public:
  /// Adds the separator and the nine entries to `filemenu` in front of
  /// `before` (null: at its end) and the twins to `popup`; `open` gets the
  /// text of a chosen entry.
  RecentMenu(QMenu& filemenu, QAction* before, QMenu& popup, std::function<void(const std::string&)> open,
             QObject* parent);

  /// Shows the recent files: entry k the k-th text, the entries past the
  /// last text hidden, and the separator only while entry 1 is in use.
  /// Nothing shows in external mode, where the file commands are gone.
  void refresh();

  /// Entry k (1 to 9) of the File menu and of the popup; null otherwise.
  QAction* entry(int k) const;
  QAction* popupentry(int k) const;
  QAction* separator() const { return separator_; }

  /// The caption of entry k for `text`.
  static QString caption(int k, const std::string& text);

private:
  void chosen(QAction* action);

  std::function<void(const std::string&)> open_;
  QAction* separator_;
  std::array<QAction*, recentfilecount> entries_{}, twins_{};
};

#endif
