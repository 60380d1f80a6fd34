#include "bridge/jnitext.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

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

// Converts n characters into bytes at `text` (room for n): the character up
// to 255, '?' above, one '?' for a surrogate pair. Answers the bytes
// written; `*replaced` receives the characters that became '?'.
size_t latin1bytes(const jchar* chars, jsize n, char* text, size_t* replaced)
{
  size_t end = 0;
  size_t count = 0;
  for (jsize i = 0; i < n; ++i) {
    const jchar c = chars[i];
    if (c <= 0xFF) {
      text[end++] = static_cast<char>(c);
      continue;
    }
    if (highsurrogate(c) && i + 1 < n && lowsurrogate(chars[i + 1]))
      ++i;
    text[end++] = '?';
    ++count;
  }
  *replaced = count;
  return end;
}

} // namespace

jstring javastring(JNIEnv* env, const char* text)
{
  return javastring(env, std::string_view(text));
}

jstring javastring(JNIEnv* env, std::string_view text)
{
  const size_t length = text.size();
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
    const size_t end = latin1bytes(elements, length, text, &count);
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

bool latin1text(JNIEnv* env, jstring string, std::string& text)
{
  text.clear();
  if (!string)
    return false;
  const jsize length = env->GetStringLength(string);
  if (cleared(env) || length < 0)
    return false;
  std::vector<jchar> chars(static_cast<size_t>(length));
  env->GetStringRegion(string, 0, length, chars.data());
  if (cleared(env))
    return false;
  text.resize(static_cast<size_t>(length));
  size_t replaced = 0;
  text.resize(latin1bytes(chars.data(), length, text.data(), &replaced));
  return true;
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
