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
  int32_t threadnbr = 0;    ///< 0 master, 1 to 64 workers
  int32_t holder = -1;      ///< identity number of the individual using the arrays; -1 none
  uint32_t scratchsize = 0; ///< elements in each scratch array of a `grpthdatatype`
                            ///< (n + 1 once allocated); 0 when the record has none
};

/// The work record of a grouping problem: the scratch arrays of the grouping
/// individual, each with room for n + 1 elements (n objects), made by the
/// instance's `allocthreadarrays`.
struct grpthdatatype : threaddatatype {
  uint16_t* candidates = nullptr;        ///< candidate groups of `findgroup`
  uint16_t* objectbuffer = nullptr;      ///< a list of objects
  uint16_t* groupmap = nullptr;          ///< group-number map of a genotype comparison
  uint16_t* sortbuffer = nullptr;        ///< sorted objects of a group (hash)
  groupcontents* entrybuffer1 = nullptr; ///< one list entry
  groupcontents* entrybuffer2 = nullptr;
  uint8_t* marks1 = nullptr;             ///< object marks
  uint8_t* marks2 = nullptr;
  uint8_t* marks3 = nullptr;
};

/// The work record of the thread that is running, set by whoever runs work
/// on a thread (the worker loop with its record, the run thread with the
/// master's record) through `threaddatascope`. Work that may touch an
/// individual bound to another thread (the genotype hash and comparisons
/// of the duplicate test) takes its scratch arrays from here, never from
/// the record that individual was bound to: that thread may be busy with it.
/// Null on a thread that runs no engine work.
inline constinit thread_local threaddatatype* currentthreaddata = nullptr;

/// Makes `record` the calling thread's `currentthreaddata` for one scope and
/// puts the previous one back at its end.
class threaddatascope {
public:
  explicit threaddatascope(threaddatatype* record) : previous_(currentthreaddata) { currentthreaddata = record; }
  ~threaddatascope() { currentthreaddata = previous_; }
  threaddatascope(const threaddatascope&) = delete;
  threaddatascope& operator=(const threaddatascope&) = delete;

private:
  threaddatatype* previous_;
};

/// The calling thread's grouping record when its scratch arrays hold at
/// least `needed` elements, else null.
inline grpthdatatype* callinggrouprecord(uint32_t needed)
{
  threaddatatype* record = currentthreaddata;
  if (record == nullptr || record->scratchsize < needed)
    return nullptr;
  return static_cast<grpthdatatype*>(record);
}

#endif
