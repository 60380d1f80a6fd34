#ifndef KV_ENGINE_FRAMEWORK_ELAPSEDTEXT_H
#define KV_ENGINE_FRAMEWORK_ELAPSEDTEXT_H

#include <cstdint>

/// A duration given in tenths of a second as "hh:mm:ss.t" (hours not
/// limited to two digits). The text lives in a buffer of the calling thread
/// that its next call overwrites.
const char* elapsedtext(uint32_t tenths);

/// The same layout into `buffer` (at least 32 bytes).
void formatelapsed(char* buffer, unsigned long size, uint32_t tenths);

#endif
