#ifndef KV_BRIDGE_JNITEXT_H
#define KV_BRIDGE_JNITEXT_H

#include <jni.h>

#include <cstddef>
#include <string>
#include <string_view>

/// Texts between the engine and the Java virtual machine, and the one-string
/// methods of the front end that the bridge calls back.
///
/// The engine's texts are single bytes (Latin-1) and the front end's are
/// UTF-16 characters: a byte b is the character b and a character up to 255
/// the byte of its value, so Latin-1 names cross unchanged both ways (the
/// modified UTF-8 of NewStringUTF would corrupt every byte above 127). A
/// character above 255 has no byte of its own and becomes '?': its low byte
/// could be a NUL, a tab or a line end, which would end or split the line.
/// Every JNI call that may raise a Java exception is followed by a check that
/// clears it, so no exception is left pending for the next call.

/// A new local reference to a Java string with one character per byte of
/// `text`. Null, with no exception pending, when the string cannot be made.
jstring javastring(JNIEnv* env, const char* text);
/// The same for a text of any bytes, NUL bytes included.
jstring javastring(JNIEnv* env, std::string_view text);

/// The characters of a Java string as bytes, each the character itself up
/// to 255 and '?' above (a surrogate pair is one character, one '?'), read
/// with GetStringRegion, so that a text cut at fixed lengths or echoed
/// comes back as it went. False, with no exception pending, when the
/// string is null or its characters cannot be had.
bool latin1text(JNIEnv* env, jstring string, std::string& text);

/// How `linetext` ended.
enum class LineText {
  copied,   ///< the block holds the text
  noarray,  ///< the array is null or its elements cannot be had
  nomemory, ///< the block cannot be allocated
};

/// Copies the character array `chars` of n characters into a new block of
/// n + 2 bytes: one byte for each character, the character itself up to 255
/// and '?' above (a surrogate pair is one character, one '?'), then a
/// carriage return and a terminating zero. The block is allocated with malloc
/// and stored in `*block`; the caller frees it. On failure `*block` is null.
/// `*replaced` receives the number of characters that became '?' (0 on
/// failure).
LineText linetext(JNIEnv* env, jcharArray chars, char** block, size_t* replaced);

/// Calls the method `name` with signature "(Ljava/lang/String;)V" on
/// `object`, with a Java string made from `text`.
/// Returns: false when the method is missing or the string cannot be made
///   (nothing was called); true once called. An exception thrown by the
///   method is described on the standard error and cleared.
bool callstringmethod(JNIEnv* env, jobject object, const char* name, const char* text);

#endif
