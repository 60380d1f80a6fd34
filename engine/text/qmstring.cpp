// Growable text buffer.
#include "engine/text/qmstring.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

// Collects text in one heap block that grows as pieces are appended. The formatted appends measure
// and build their piece first, then hand it to `addtext`, which alone changes the block.
QMString::~QMString() { delete[] text; }

bool QMString::addtext(const char* piece)
{
  const size_t n = std::strlen(piece);
  const int64_t needed = static_cast<int64_t>(length) + static_cast<int64_t>(n) + 1;
  if (needed > capacity) {
    // The capacity is a signed 32-bit count: a text that cannot be held in
    // it cannot be appended.
    constexpr int64_t largest = std::numeric_limits<int32_t>::max();
    if (needed > largest)
      return false;
    int64_t grown = capacity == 0 ? 1024 : capacity;
    // For 1500 bytes in an empty buffer: 1024, 1280, 1600.
    while (grown < needed)
      grown += grown / 4;
    // Still enough room, since `needed` is at most `largest`.
    if (grown > largest)
      grown = largest;

    char* block = new (std::nothrow) char[static_cast<size_t>(grown)];
    if (block == nullptr)
      return false;
    if (text != nullptr)
      std::memcpy(block, text, static_cast<size_t>(length) + 1);
    // Freed only after the copy, so a failed allocation above leaves the old text whole.
    delete[] text;
    text = block;
    // The old `end` pointed into the freed block.
    end = text + length;
    capacity = static_cast<int32_t>(grown);
  }
  std::memcpy(end, piece, n + 1);
  length += static_cast<int32_t>(n);
  end += n;
  return true;
}

bool QMString::addtextf(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  const bool added = vaddtextf(format, args);
  va_end(args);
  return added;
}

bool QMString::vaddtextf(const char* format, va_list args)
{
  va_list again;
  // Measuring uses up `args`, so the second formatting pass needs its own copy.
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  if (size < 0) {
    va_end(again);
    return false;
  }

  std::string piece;
  try {
    piece.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    va_end(again);
    return false;
  }
  std::vsnprintf(piece.data(), piece.size() + 1, format, again);
  va_end(again);
  return addtext(piece.c_str());
}
