#ifndef KV_UI_ENGINETEXT_H
#define KV_UI_ENGINETEXT_H

#include <QString>

#include <cstddef>
#include <cstdint>

/// A text the engine hands over (Latin-1, zero-terminated) as a string: of
/// at most `limit` bytes, for a buffer that may lack its terminator past
/// them; empty for a null text.
QString EngineText(const char* text, size_t limit = SIZE_MAX);

#endif
