#include "bridge/rdllhelp.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "bridge/helpclient.h"

namespace {

// The folder of this library, where the browser and its pages lie.
std::string libraryfolder()
{
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&Java_MainProjectFrame_ShowHelpPage), &info) == 0 ||
      info.dli_fname == nullptr)
    return ".";
  std::error_code error;
  const std::filesystem::path library = std::filesystem::absolute(info.dli_fname, error);
  return error ? std::string(".") : library.parent_path().string();
}

// Made at the first call; destroyed when the library is unloaded or the
// process ends, which lets the browser go.
HelpClient& client()
{
  static HelpClient instance(libraryfolder());
  return instance;
}

// A Java string as UTF-8 (paths are UTF-8 here; the modified UTF-8 of
// GetStringUTFChars writes characters beyond the basic plane as two
// surrogates). Empty for null; the text ends at a NUL character, which no
// path holds. An unpaired surrogate becomes U+FFFD.
std::string utf8(JNIEnv* env, jstring text)
{
  std::string result;
  if (text == nullptr)
    return result;
  const jsize length = env->GetStringLength(text);
  const jchar* chars = env->GetStringChars(text, nullptr);
  if (chars == nullptr) {
    env->ExceptionClear();
    return result;
  }
  for (jsize i = 0; i < length; ++i) {
    char32_t code = chars[i];
    if (code == 0)
      break;
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      result += static_cast<char>(code);
    } else if (code < 0x800) {
      result += static_cast<char>(0xC0 | (code >> 6));
      result += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      result += static_cast<char>(0xE0 | (code >> 12));
      result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      result += static_cast<char>(0xF0 | (code >> 18));
      result += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  env->ReleaseStringChars(text, chars);
  return result;
}

} // namespace

JNIEXPORT jint JNICALL Java_MainProjectFrame_SetupHelp(JNIEnv* env, jobject, jint reuse, jstring browser,
                                                        jstring folder, jstring page)
{
  try {
    client().setup(reuse, utf8(env, browser), utf8(env, folder), utf8(env, page));
  } catch (...) {
    // No C++ exception may reach the virtual machine.
  }
  return 0;
}

JNIEXPORT jint JNICALL Java_MainProjectFrame_ShowHelpPage(JNIEnv* env, jobject, jstring page)
{
  try {
    if (page != nullptr)
      client().show(utf8(env, page));
  } catch (...) {
    // No C++ exception may reach the virtual machine.
  }
  return 0;
}
