#include "bridge/serviceexports.h"

#include <cstdio>
#include <string>

#include "bridge/bomgraph.h"
#include "bridge/jnitext.h"
#include "bridge/tavupert4java.h"

namespace {

void print(const std::string& text)
{
  if (text.empty())
    return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

} // namespace

JNIEXPORT jstring JNICALL Java_jOperGraph_PutPert(JNIEnv* env, jobject, jstring request)
{
  std::string answer(pertfailure);
  try {
    std::string text;
    if (latin1text(env, request, text)) {
      pertreply reply = putpert(text);
      print(reply.printed);
      answer = std::move(reply.answer);
    }
  } catch (...) {
    // No C++ exception may reach the virtual machine.
    answer = pertfailure;
  }
  return javastring(env, answer);
}

JNIEXPORT jstring JNICALL Java_MainProjectFrame_SendTree2C(JNIEnv* env, jobject, jstring tree, jint strict)
{
  std::string text;
  std::string answer;
  try {
    // A null tree is read as the empty text, which has no first line.
    latin1text(env, tree, text);
    bomreply reply = evaluatebomtree(text, strict);
    print(reply.printed);
    answer = std::move(reply.answer);
  } catch (...) {
    // No C++ exception may reach the virtual machine: the tree unchanged.
    answer = std::move(text);
  }
  return javastring(env, answer);
}
