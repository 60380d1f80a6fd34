#ifndef KV_ENGINE_LAYERS_LINEBALANCING_CYCLESCRATCH_H
#define KV_ENGINE_LAYERS_LINEBALANCING_CYCLESCRATCH_H

#include <cstdint>
#include <vector>

/// The scratch areas of the group-level cycle test (`CheckCycles`,
/// `reachgroups`, `cyclenodes`, `canput` of the line-balancing layer): the
/// predecessor and successor levels of the nodes for the object being
/// placed, the node of every object, the frontier lists and the marks.
///
/// Worker threads place operations concurrently, so every thread has its
/// own set (`cyclescratchofthread`), kept until the engine's clean-up. The levels also say for which
/// individual and object they were computed: an individual's
/// levels-valid flags count only for levels of its own.
struct cyclescratch {
  std::vector<uint16_t> predlevels; ///< level of every node from the object's predecessors
  std::vector<uint16_t> succlevels; ///< level of every node from the object's successors
  std::vector<uint16_t> nodeof;     ///< node of every object
  std::vector<uint16_t> frontier;   ///< nodes of the current level
  std::vector<uint16_t> reached;    ///< nodes of the next level
  std::vector<uint8_t> marks;       ///< one byte per node
  std::vector<uint16_t> indegree;   ///< edges into every node reached (level computation)
  std::vector<uint16_t> ready;      ///< nodes whose level is final (level computation)
  std::vector<uint8_t> peeled;      ///< marks of `cyclenodes` called from the layer itself
  uint32_t predowner = 0;           ///< identity of the individual `predlevels` belong to
  uint32_t succowner = 0;
  uint16_t predobject = 0xFFFF;     ///< object `predlevels` were computed for
  uint16_t succobject = 0xFFFF;

  /// Makes every area hold at least `objects` + 1 entries.
  void reserve(uint32_t objects);
};

/// The calling thread's scratch areas.
cyclescratch& cyclescratchofthread();

#endif
