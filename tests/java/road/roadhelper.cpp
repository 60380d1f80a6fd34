// The native side of the Java road test (RoadHelper.java): the generated line
// and the check of its result (roadline.c), and the planner's part, done from
// a Java thread of the test while the front end's thread runs the user
// interface inside the bridge: wait until the search is under way, stop it as
// the control window's End does or leave it running, and close the main
// window.
//
// The helper links Qt itself, as the test of the road through the user
// interface does, to post the close to the window thread; the user interface
// and the engine still come and go with every run.
#include <dlfcn.h>
#include <jni.h>

#include <QApplication>
#include <QMainWindow>
#include <QMetaObject>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/java/road/roadline.h"
#include "tests/support/threadcount.h"
#include "tests/support/waitfor.h"

#define HELPER_API extern "C" JNIEXPORT

namespace {

std::string javatext(JNIEnv* env, jstring text)
{
  const char* chars = text ? env->GetStringUTFChars(text, nullptr) : nullptr;
  if (!chars)
    return {};
  std::string copy = chars;
  env->ReleaseStringUTFChars(text, chars);
  return copy;
}

} // namespace

HELPER_API jstring JNICALL Java_RoadHelper_lineText(JNIEnv* env, jclass, jint seed)
{
  char* text = roadlinetext(static_cast<uint32_t>(seed));
  jstring line = env->NewStringUTF(text);
  std::free(text);
  return line;
}

HELPER_API jint JNICALL Java_RoadHelper_checkResult(JNIEnv* env, jclass, jint seed, jstring result)
{
  return roadcheckresult(static_cast<uint32_t>(seed), javatext(env, result).c_str());
}

HELPER_API jboolean JNICALL Java_RoadHelper_closeMainWindow(JNIEnv* env, jclass, jstring engine, jstring windowthread,
                                                            jint generations, jboolean stopfirst)
{
  const std::string enginepath = javatext(env, engine);
  const std::string threadname = javatext(env, windowthread);
  // 1 - The engine comes with the user interface.
  void* library = nullptr;
  if (!waitfor([&] { return (library = dlopen(enginepath.c_str(), RTLD_NOW | RTLD_NOLOAD)) != nullptr; }))
    return JNI_FALSE;
  bool ok = true;
  auto getgenandage = reinterpret_cast<uint8_t (*)(int32_t*, int32_t*)>(dlsym(library, "getgenandage"));
  auto abortrequest = reinterpret_cast<uint8_t (*)()>(dlsym(library, "abortrequest"));
  // 2 - The search started on load and has gone some way.
  int32_t generation = 0, age = 0;
  ok = getgenandage && abortrequest &&
       waitfor([&] { return getgenandage(&generation, &age) && generation >= generations; });
  // 3 - End: the stop, then the wait until the run thread has gone (it
  // carries the name of the window thread, which alone keeps it then).
  if (ok && stopfirst) {
    abortrequest();
    ok = waitfor([&] { return threadcount(threadname) == 1; });
  }
  // The engine must be free to go with the user interface.
  dlclose(library);
  if (!ok)
    return JNI_FALSE;
  // 4 - The close, on the window thread.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app)
    return JNI_FALSE;
  QMetaObject::invokeMethod(
      app,
      [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
          if (auto* main = qobject_cast<QMainWindow*>(widget))
            main->close();
      },
      Qt::QueuedConnection);
  return JNI_TRUE;
}
