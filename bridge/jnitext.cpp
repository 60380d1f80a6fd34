#include "bridge/jnitext.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// True when a Java exception was pending; it is cleared either way.
bool cleared(JNIEnv* env)
{
  if (!env->ExceptionCheck())
    return false;
  env->ExceptionClear();
  return true;
}

bool highsurrogate(jchar c)
{
  return c >= 0xD800 && c <= 0xDBFF;
}

bool lowsurrogate(jchar c)
{
  return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

jstring javastring(JNIEnv* env, const char* text)
{
  const size_t length = std::strlen(text);
  if (length > INT32_MAX)
    return nullptr;
  // One extra character so that an empty text still has a block.
  auto* chars = static_cast<jchar*>(std::malloc((length + 1) * sizeof(jchar)));
  if (!chars)
    return nullptr;
  for (size_t i = 0; i < length; ++i)
    chars[i] = static_cast<unsigned char>(text[i]);
  jstring string = env->NewString(chars, static_cast<jsize>(length));
  std::free(chars);
  if (cleared(env))
    return nullptr;
  return string;
}

LineText linetext(JNIEnv* env, jcharArray chars, char** block, size_t* replaced)
{
  *block = nullptr;
  *replaced = 0;
  if (!chars)
    return LineText::noarray;
  const jsize length = env->GetArrayLength(chars);
  if (cleared(env) || length < 0)
    return LineText::noarray;
  jchar* elements = env->GetCharArrayElements(chars, nullptr);
  if (cleared(env) || !elements)
    return LineText::noarray;
  auto* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 2));
  size_t count = 0;
  if (text) {
    size_t end = 0;
    for (jsize i = 0; i < length; ++i) {
      const jchar c = elements[i];
      if (c <= 0xFF) {
        text[end++] = static_cast<char>(c);
        continue;
      }
      if (highsurrogate(c) && i + 1 < length && lowsurrogate(elements[i + 1]))
        ++i;
      text[end++] = '?';
      ++count;
    }
    text[end] = '\r';
    text[end + 1] = '\0';
  }
  // Read only: nothing to copy back into the array.
  env->ReleaseCharArrayElements(chars, elements, JNI_ABORT);
  if (!text)
    return LineText::nomemory;
  *block = text;
  *replaced = count;
  return LineText::copied;
}

bool callstringmethod(JNIEnv* env, jobject object, const char* name, const char* text)
{
  jclass type = env->GetObjectClass(object);
  if (cleared(env) || !type)
    return false;
  jmethodID method = env->GetMethodID(type, name, "(Ljava/lang/String;)V");
  env->DeleteLocalRef(type);
  // A missing method raises NoSuchMethodError; the caller reports it its own way.
  if (cleared(env) || !method)
    return false;
  jstring argument = javastring(env, text);
  if (!argument)
    return false;
  env->CallVoidMethod(object, method, argument);
  if (env->ExceptionCheck())
    env->ExceptionDescribe();
  env->DeleteLocalRef(argument);
  return true;
}
