#ifndef KV_BRIDGE_KDLLRUN_H
#define KV_BRIDGE_KDLLRUN_H

#include <jni.h>

/// The native methods of the front end's class KesvaLauncher that run the
/// optimiser and answer the bridge's version.

extern "C" {

/// Runs the whole user interface on one line, inside the call.
///
/// Loads libTavudlli.so from this library's folder, sends the engine's
/// release name to `SetGGAVersion` and the user interface's to
/// `SetMMIVersion` (a missing method is reported as "Unable to launch java
/// method (2)." on the standard output and the run goes on), hands the line
/// to the user interface with the arguments "Java class", "-i", "-p<popSize>",
/// "-l", "-r", "-a<maxAge>" (both numbers as unsigned decimals), and when the
/// user ends with a result sends the balanced line to `SendResultBack`
/// ("Unable to launch java method (1)." when that cannot be called). The
/// library is unloaded before the call returns, on every path.
///
/// `data`: the line, one byte per character: the character up to 255, '?'
///   above (a surrogate pair is one character). When there are any above, the
///   run says how many on the standard output, once.
/// Returns: 0 after a run, with or without a result; -1 when the line cannot
///   be read (a null array) or copied; -2 when the user-interface library
///   cannot be loaded (nothing else happens, nothing is printed) or when a run
///   is already in progress on another thread (refused with a line on the
///   standard output).
/// Memory: the copy of the line is the bridge's, lent to the user interface
///   for the call; the result text is allocated by the engine with malloc and
///   freed here.
/// Thread: any Java thread; it becomes the user interface's window thread for
///   the call. One run at a time per process.
JNIEXPORT jint JNICALL Java_KesvaLauncher_RunKesvaGA(JNIEnv* env, jobject self, jcharArray data, jint maxAge,
                                                     jint popSize);

/// Returns: a new Java string "6.4". Loads nothing.
/// Thread: any.
JNIEXPORT jstring JNICALL Java_KesvaLauncher_GetWrVers(JNIEnv* env, jobject self);

}

#endif
