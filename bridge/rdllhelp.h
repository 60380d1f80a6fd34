#ifndef KV_BRIDGE_RDLLHELP_H
#define KV_BRIDGE_RDLLHELP_H

#include <jni.h>

/// The native methods of the front end's class MainProjectFrame that show
/// its help pages in the help browser (bridge/helpclient.h). The browser,
/// the help folder and the top page are taken from the JNI library's own
/// folder when they are relative; before SetupHelp the browser "qmhelp"
/// and the pages of "KestravaHelp/" beside the library are used, with the
/// top page "index.htm". Unloading the library lets the browser go, which
/// ends it.

extern "C" {

/// Stores the settings: `reuse` non-zero keeps one browser for all pages.
/// Null strings count as empty. Returns: 0.
/// Thread: any.
JNIEXPORT jint JNICALL Java_MainProjectFrame_SetupHelp(JNIEnv* env, jobject self, jint reuse, jstring browser,
                                                        jstring folder, jstring page);

/// Shows the page, starting the browser when none runs; a failure is
/// printed on the standard output. A null page shows nothing. Returns: 0.
/// Thread: any.
JNIEXPORT jint JNICALL Java_MainProjectFrame_ShowHelpPage(JNIEnv* env, jobject self, jstring page);

}

#endif
