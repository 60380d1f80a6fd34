// What the road tests see of the engine's control window and of the boxes
// on screen, from a thread of their own: its buttons, the boxes the toolkit
// shows (when no script answers them), a file dropped on the main window,
// and the generations the engine reports.
#ifndef KV_TESTS_UI_CONTROLPROBE_H
#define KV_TESTS_UI_CONTROLPROBE_H

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/ui/roadtesting.h"
#include "tests/ui/windowprobe.h"

// Window thread: a button of the control window (window 3).
inline QPushButton* controlbutton(const char* name)
{
  QWidget* control = graphwindow(3);
  return control != nullptr ? control->findChild<QPushButton*>(name) : nullptr;
}

inline bool enabled(const char* name)
{
  return onwindow<bool>([name] {
    QPushButton* button = controlbutton(name);
    return button != nullptr && button->isEnabled();
  });
}

inline std::string caption(const char* name)
{
  return onwindow<std::string>([name] {
    QPushButton* button = controlbutton(name);
    return button != nullptr ? button->text().toStdString() : std::string();
  });
}

inline bool buttonshown(const char* name)
{
  return onwindow<bool>([name] {
    QPushButton* button = controlbutton(name);
    return button != nullptr && button->isVisible();
  });
}

// Clicks a button of the control window on the window thread, without
// waiting: the click may end the run of the library.
inline void click(const char* name)
{
  probeonwindowthread([name] {
    if (QPushButton* button = controlbutton(name))
      button->click();
  });
}

// The last generation the engine's generation callback reported, on the
// run thread. Until it reports one the test reaches nothing of the
// library: the callback orders the making of the windows before the
// test's first look at them.
inline std::atomic<int32_t> reported{-1};
inline void ongeneration(uint8_t, int32_t generation, int32_t)
{
  reported.store(generation, std::memory_order_release);
}

inline int32_t generation() { return reported.load(std::memory_order_acquire); }

// Loads the libraries with the test's generation callback in the slot the
// user interface leaves to the engine, no generation reported yet.
inline bool loadwatched(Libraries& lib)
{
  if (!lib.load())
    return false;
  reported = -1;
  lib.setcallbackfunc(ongeneration);
  return true;
}

// Unloads the libraries after a run and loads them again for the next, as
// the bridge does.
inline bool reloadwatched(Libraries& lib)
{
  lib.unload();
  lib = Libraries();
  return loadwatched(lib);
}

// Window thread: the message boxes on screen, the last opened last.
inline std::vector<QMessageBox*> openboxes()
{
  std::vector<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
      boxes.push_back(box);
  if (auto* top = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
    std::erase(boxes, top);
    boxes.push_back(top);
  }
  return boxes;
}

inline size_t boxcount()
{
  return onwindow<size_t>([] { return openboxes().size(); });
}

// The text of the box on top; "" when no box is on screen.
inline std::string topboxtext()
{
  return onwindow<std::string>([] {
    const std::vector<QMessageBox*> boxes = openboxes();
    return boxes.empty() ? std::string() : boxes.back()->text().toStdString();
  });
}

// Whether the window thread has left every modal loop: an answered box is
// hidden at once, its loop ends a moment later.
inline bool nomodalloop()
{
  return onwindow<int>([] { return QThread::currentThread()->loopLevel(); }) == 1;
}

// Answers the box on top with its button `which` when its text holds
// `text`; false when there is no such box.
inline bool answertop(const QString& text, QMessageBox::StandardButton which)
{
  return onwindow<bool>([text, which] {
    const std::vector<QMessageBox*> boxes = openboxes();
    if (boxes.empty() || !boxes.back()->text().contains(text) || boxes.back()->button(which) == nullptr)
      return false;
    boxes.back()->button(which)->click();
    return true;
  });
}

// Drops a file on the main window, without waiting: during a run the drop
// is refused with a box that waits for its answer.
inline void dropfile(const std::string& path)
{
  probeonwindowthread([path] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* main = qobject_cast<QMainWindow*>(widget)) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window: the toolkit hands a drop on only while
        // a drag of its own is under way.
        static_cast<QObject*>(main)->event(&drop);
      }
  });
}

#endif
