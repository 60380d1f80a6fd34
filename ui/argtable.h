#ifndef KV_UI_ARGTABLE_H
#define KV_UI_ARGTABLE_H

#include <cstdint>
#include <string>

/// The argument vector handed over by the caller: index 0 is the caller's
/// name, the others are options and, after an argument "@", GA parameter
/// strings. The table holds copies of at most `MaxArgs` strings.

/// Room of the argument table.
constexpr int32_t MaxArgs = 65;

/// Replaces the table with copies of the first `count` strings of `argv`:
/// a negative count or a null `argv` stores none, a count above `MaxArgs`
/// stores the first `MaxArgs`, a null entry is stored as an empty string.
void StoreArgs(int32_t count, const char* const* argv);
/// The number of strings stored.
int32_t ArgCount();
/// A copy of string `index`; empty outside 0 .. ArgCount() - 1.
std::string ArgStr(int32_t index);

#endif
