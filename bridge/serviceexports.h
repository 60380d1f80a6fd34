#ifndef KV_BRIDGE_SERVICEEXPORTS_H
#define KV_BRIDGE_SERVICEEXPORTS_H

#include <jni.h>

/// The native text services of the front end: the PERT schedule of one
/// workstation (class jOperGraph) and the evaluation of a bill-of-material
/// tree (class MainProjectFrame). Both are pure functions of their text:
/// any Java threads may call them at once. Texts cross as Latin-1 both
/// ways: a character above 255 arrives as '?'. No exception is raised or
/// left pending.

extern "C" {

/// Answers the schedule of the request (`putpert`): "BEGIN FAILURE END"
/// for a null request or one that cannot be decoded, "BEGIN FAILURE DECODE
/// END" for one that cannot be loaded. What the timing reports is printed
/// on the standard output.
/// Returns: a new Java string; null only when the virtual machine cannot
///   make one.
JNIEXPORT jstring JNICALL Java_jOperGraph_PutPert(JNIEnv* env, jobject self, jstring request);

/// Answers the evaluated tree (`evaluatebomtree`) with `strict` as its
/// strictness flag; a tree that cannot be read answers itself unchanged
/// (a null tree: the empty string) and prints why on the standard output.
/// Returns: a new Java string; null only when the virtual machine cannot
///   make one.
JNIEXPORT jstring JNICALL Java_MainProjectFrame_SendTree2C(JNIEnv* env, jobject self, jstring tree, jint strict);

}

#endif
