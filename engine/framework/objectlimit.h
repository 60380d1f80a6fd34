#ifndef KV_ENGINE_FRAMEWORK_OBJECTLIMIT_H
#define KV_ENGINE_FRAMEWORK_OBJECTLIMIT_H

#include <cstdint>

/// The most objects an instance may have (operations of a line).
inline constexpr uint16_t MAXNBROBJ = 5000;

#endif
