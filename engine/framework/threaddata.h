#ifndef KV_ENGINE_FRAMEWORK_THREADDATA_H
#define KV_ENGINE_FRAMEWORK_THREADDATA_H

#include <cstdint>

struct groupcontents;

/// The work record of one thread (0 the master, 1 to 64 the workers): the
/// scratch arrays that the individuals bound to the thread share. The
/// instance makes and frees the records (`newthreaddata`, `freethreaddata`)
/// and their arrays; only the owning thread touches a record while a run
/// goes on.
struct threaddatatype {
  int32_t threadnbr = 0; ///< 0 master, 1 to 64 workers
  int32_t holder = -1;   ///< identity number of the individual using the arrays; -1 none
};

/// The work record of a grouping problem: the scratch arrays of the grouping
/// individual, each with room for n + 1 elements (n objects).
struct grpthdatatype : threaddatatype {
  uint16_t* candidates = nullptr; ///< candidate groups of `findgroup`
  uint16_t* objectbuffer = nullptr; ///< one group's objects while a group moves
  uint16_t* groupmap = nullptr; ///< group-number maps of the genotype comparisons
  uint16_t* sortbuffer = nullptr; ///< sorted objects of a group (hash)
  groupcontents* entrybuffer1 = nullptr; ///< one list entry while entries move
  groupcontents* entrybuffer2 = nullptr;
  uint8_t* marks1 = nullptr; ///< object marks
  uint8_t* marks2 = nullptr;
  uint8_t* marks3 = nullptr;
};

#endif
