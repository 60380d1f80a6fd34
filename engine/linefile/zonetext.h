#ifndef KV_ENGINE_LINEFILE_ZONETEXT_H
#define KV_ENGINE_LINEFILE_ZONETEXT_H

#include <cstdint>
#include <string>

/// Checks a zone's station list text ("{}", or ranges such as "(1:3)(5)",
/// each '(' starting one) against the workstations of the line: every
/// number that opens a range or follows its ':' must name a workstation.
/// @param bad the first number that names none, when the answer is false.
bool zonestationsvalid(const std::string& stations, int32_t nws, int64_t& bad);

#endif
