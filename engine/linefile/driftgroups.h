#ifndef KV_ENGINE_LINEFILE_DRIFTGROUPS_H
#define KV_ENGINE_LINEFILE_DRIFTGROUPS_H

#include <cstdint>

class orgfileclass;

/// Links the drift groups of a line: operations named BASE "_DRIFT#" i "of" n
/// form a chain from i = 1 to n through their drift previous and next
/// members (names compare exactly, the first match wins). Logs every chain
/// when groups exist.
/// @return the number of groups (members with i = 1).
uint32_t driftgroups(orgfileclass& record);

#endif
