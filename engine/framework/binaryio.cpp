/*
 * Moves whole buffers through POSIX `write` and `read`, which may transfer less than asked, by
 * looping until nothing is left. The 32-bit helpers build on those loops and order the bytes by
 * shifts, so the host's own byte order does not matter.
 */
#include "engine/framework/binaryio.h"

#include <unistd.h>

#include <cerrno>

bool writeexact(int handle, const void* data, size_t size)
{
  const char* from = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t done = ::write(handle, from, size);
    // A signal that came before any byte moved is no failure: the same call is repeated.
    if (done < 0 && errno == EINTR)
      continue;
    if (done <= 0)
      return false;
    from += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

bool readexact(int handle, void* data, size_t size)
{
  char* to = static_cast<char*>(data);
  while (size > 0) {
    ssize_t done = ::read(handle, to, size);
    if (done < 0 && errno == EINTR)
      continue;
    // Zero is end of file; bytes read before it stay in `data`.
    if (done <= 0)
      return false;
    to += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

bool writeu32(int handle, uint32_t value)
{
  // 0x11223344 goes out as 44 33 22 11.
  unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  return writeexact(handle, bytes, sizeof bytes);
}

bool readu32(int handle, uint32_t& value)
{
  unsigned char bytes[4];
  if (!readexact(handle, bytes, sizeof bytes))
    return false;
  value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return true;
}
