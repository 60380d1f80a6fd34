#ifndef KV_ENGINE_LINE_LINELIMITS_H
#define KV_ENGINE_LINE_LINELIMITS_H

#include <cstdint>

/// Limits of a line: every number read from a line file is checked against
/// them before it indexes a table.
inline constexpr int32_t MAXNBROBJ = 5000;     ///< operations of a line
inline constexpr int32_t MAXNBWS = 256;        ///< workstations of a line
inline constexpr int32_t MAXNBLINKS = 128;     ///< links of a line
inline constexpr int32_t MAXNBVARIANTS = 1024; ///< variants of a line

#endif
