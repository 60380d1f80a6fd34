#ifndef KV_TESTS_UI_QTAPP_H
#define KV_TESTS_UI_QTAPP_H

#include <QApplication>

/// The test program's one application object, made on the main thread
/// before the first test (on the platform named by QT_QPA_PLATFORM, offscreen
/// unless set). The main thread is the window thread.
QApplication& testapp();

#endif
