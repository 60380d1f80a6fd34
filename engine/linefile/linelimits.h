#ifndef KV_ENGINE_LINEFILE_LINELIMITS_H
#define KV_ENGINE_LINEFILE_LINELIMITS_H

#include <cstdint>

#include "engine/framework/objectlimit.h"

/// Limits of a line: every number read from a line file is checked against
/// them before it indexes a table (the operations against `MAXNBROBJ`).
inline constexpr int32_t MAXNBWS = 256;        ///< workstations of a line
inline constexpr int32_t MAXNBLINKS = 128;     ///< links of a line
inline constexpr int32_t MAXNBVARIANTS = 1024; ///< variants of a line

#endif
