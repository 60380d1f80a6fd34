#ifndef KV_ENGINE_FRAMEWORK_ROUNDUP16_H
#define KV_ENGINE_FRAMEWORK_ROUNDUP16_H

#include <cstdint>

/// The smallest multiple of 16 that is not below n.
inline constexpr uint32_t roundup16(uint32_t n) { return (n + 15u) & ~15u; }

#endif
