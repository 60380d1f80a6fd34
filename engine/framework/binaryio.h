#ifndef KV_ENGINE_FRAMEWORK_BINARYIO_H
#define KV_ENGINE_FRAMEWORK_BINARYIO_H

#include <cstddef>
#include <cstdint>

/// Writes all `size` bytes to a low-level file handle (retrying short
/// writes); false when the handle refused some of them.
bool writeexact(int handle, const void* data, size_t size);
/// Reads exactly `size` bytes; false on end of file or an error before that.
bool readexact(int handle, void* data, size_t size);

/// A 32-bit value in little-endian byte order.
bool writeu32(int handle, uint32_t value);
bool readu32(int handle, uint32_t& value);

#endif
