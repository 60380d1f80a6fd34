// The native side of the Java road test (RoadHelper.java): the generated line
// and the check of its result (roadline.c), and the planner's part, done from
// a Java thread of the test while the front end's thread runs the user
// interface inside the bridge: wait until the text log shows the search under
// way, stop it as the control window's End does or leave it running, and
// close the main window.
//
// The helper links Qt itself, as the test of the road through the user
// interface does, to post the close to the window thread; the user interface
// and the engine still come and go with every run.
#include <dlfcn.h>
#include <jni.h>

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/java/road/roadline.h"
#include "tests/support/threadcount.h"
#include "tests/support/waitfor.h"
#include "tests/ui/windowprobe.h"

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
  // The search started on load and has gone some way.
  if (!waitfor([&] { return loggedgeneration() >= generations; }))
    return JNI_FALSE;
  // End: the stop, then the wait until the run thread has gone (it
  // carries the name of the window thread, which alone keeps it then).
  if (stopfirst) {
    void* library = dlopen(enginepath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto abortrequest = library ? reinterpret_cast<uint8_t (*)()>(dlsym(library, "abortrequest")) : nullptr;
    if (abortrequest)
      abortrequest();
    // The engine must be free to go with the user interface.
    if (library)
      dlclose(library);
    if (!abortrequest || !waitfor([&] { return threadcount(threadname) == 1; }))
      return JNI_FALSE;
  }
  // The close, on the window thread.
  const bool posted = probeonwindowthread([] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* main = qobject_cast<QMainWindow*>(widget))
        main->close();
  });
  return posted ? JNI_TRUE : JNI_FALSE;
}

HELPER_API jboolean JNICALL Java_RoadHelper_awaitGeneration(JNIEnv*, jclass, jint generations)
{
  return waitfor([&] { return loggedgeneration() >= generations; }) ? JNI_TRUE : JNI_FALSE;
}
