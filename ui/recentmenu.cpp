/*
 * Builds a fixed set of hidden actions once and refills them from RecentFiles on each refresh(),
 * so the menus are never rebuilt. Every action carries its entry's bytes as data; a trigger goes
 * through chosen(), which hands those bytes to the open callback. A change to the list or to
 * ExternalMode shows only after the next refresh().
 */
#include "ui/recentmenu.h"

#include <QAction>
#include <QByteArray>
#include <QMenu>

#include "ui/filenames.h"
#include "ui/runglobals.h"

RecentMenu::RecentMenu(QMenu& filemenu, QAction* before, QMenu& popup,
                       std::function<void(const std::string&)> open, QObject* parent)
    : QObject(parent), open_(std::move(open))
{
  separator_ = filemenu.insertSeparator(before);
  separator_->setObjectName("N2");
  separator_->setVisible(false);
  for (size_t i = 0; i < recentfilecount; ++i) {
    const int k = static_cast<int>(i) + 1;
    auto* item = new QAction(&filemenu);
    item->setObjectName(QString("LastFileOption%1").arg(k));
    if (k == 1)
      item->setShortcut(QKeySequence(Qt::Key_F4));
    // Inserting each entry in front of the same action keeps them in ascending order.
    filemenu.insertAction(before, item);
    auto* twin = popup.addAction(QString());
    twin->setObjectName(QString("WizPopupOpt%1").arg(k));
    for (QAction* action : {item, twin}) {
      action->setVisible(false);
      connect(action, &QAction::triggered, this, [this, action] { chosen(action); });
    }
    entries_[i] = item;
    twins_[i] = twin;
  }
}

QString RecentMenu::caption(int k, const std::string& text)
{
  QString shown = PathText(text.c_str());
  // Doubling comes before the prefix is added, whose own "&" must stay single: entry 2 with "a&b"
  // becomes "&2 a&&b".
  shown.replace('&', "&&");
  return QString("&%1 ").arg(k) + shown;
}

void RecentMenu::refresh()
{
  const bool shown = !ExternalMode.load();
  for (size_t i = 0; i < recentfilecount; ++i) {
    const bool used = shown && i < RecentFiles.size();
    for (QAction* action : {entries_[i], twins_[i]}) {
      if (used) {
        action->setText(caption(static_cast<int>(i) + 1, RecentFiles[i]));
        action->setData(QByteArray::fromStdString(RecentFiles[i]));
      } else {
        action->setText(QString());
        action->setData(QVariant());
      }
      action->setVisible(used);
    }
  }
  separator_->setVisible(entries_[0]->isVisible());
}

QAction* RecentMenu::entry(int k) const
{
  return k >= 1 && k <= static_cast<int>(recentfilecount) ? entries_[static_cast<size_t>(k - 1)] : nullptr;
}

QAction* RecentMenu::popupentry(int k) const
{
  return k >= 1 && k <= static_cast<int>(recentfilecount) ? twins_[static_cast<size_t>(k - 1)] : nullptr;
}

void RecentMenu::chosen(QAction* action)
{
  // An entry not in use (entry 1's F4 with no file) opens nothing.
  if (!action->isVisible() || !action->data().isValid())
    return;
  // The bytes are copied out first, so the callback may reorder RecentFiles or call refresh()
  // while using its text.
  open_(action->data().toByteArray().toStdString());
}
