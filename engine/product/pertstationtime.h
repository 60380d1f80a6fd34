#ifndef KV_ENGINE_PRODUCT_PERTSTATIONTIME_H
#define KV_ENGINE_PRODUCT_PERTSTATIONTIME_H

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/linefile/precedence.h"
#include "engine/product/operatorslots.h"
#include "engine/product/operpositions.h"
#include "engine/product/pertsink.h"

/// One workstation to time in one variant: its operations and the tables
/// (indexed by operation number) that describe them. Every listed
/// operation must lie below the size of every table given.
struct pertstation {
  std::span<const uint16_t> ops;               ///< the station's operations
  uint32_t operators = 1;                      ///< the station's operators
  std::span<const double> durations;           ///< duration of every operation
  std::span<const uint8_t> needed;             ///< operators every operation needs at once
  std::span<const oppositionrecord> positions; ///< position masks of every operation; empty: none
  std::span<const uint32_t> operatorpositions; ///< position bit of every operator; empty: none
  std::span<const precedence> preds;           ///< immediate predecessors of every operation
  std::span<const precedence> succs;           ///< immediate successors of every operation
};

/// The work space of one thread's timings, and what the last timing leaves
/// for its caller. Every thread that times stations has its own.
class pertscratch {
public:
  pertscratch();
  ~pertscratch();
  pertscratch(const pertscratch&) = delete;
  pertscratch& operator=(const pertscratch&) = delete;

  /// By operation number, for the operations of the last timing: the
  /// schedule time after the critical paths (0 for an operation pruned
  /// from the schedule) and the start of its work after the booking.
  std::vector<double> starts;
  std::vector<double> times;
  /// The longest path of the last timing (its first critical path) and its
  /// length; empty when the station has no precedence among its operations.
  std::vector<uint16_t> path;
  double pathvalue = 0.0;
  /// The last timing's makespan: the largest end of an operation's work.
  double makespan = 0.0;

  /// The timing's own work arrays (defined with the timing).
  struct workspace;

private:
  std::unique_ptr<workspace> work_;

  friend double pertstationtime(pertscratch& scratch, const pertstation& station, perttimelines& timelines,
                                const pertcontrol& control);
};

/// The time of one workstation: a critical-path schedule of its operations
/// over their precedences, then the booking of every operation on its
/// operators' timelines.
///
/// 1. Pruning: operations of duration 0 without a predecessor, and then
///    those without a successor, in the station leave the schedule,
///    repeatedly.
/// 2. Critical paths: while some operation with a successor in the station
///    is a start (no predecessor left) or already scheduled, the longest
///    path from such an operation (ties: the first start in list order,
///    then the first successor in list order) is scheduled from its start
///    time, and its edges leave the graph. A scheduled operation met later
///    than its time logs "Time conflict Op %d: %.0f < %.0f.\n".
/// 3. Booking: the operations on a path and those needing every operator
///    are booked in start order (time, then more operators, then lower
///    number); a delay pushes the operation and its successors.
/// 4. Balancing: the other operations are booked longest first, and, with
///    two or more operators and some of them needing more than one, also
///    in the size order (more operators, then longer, then lower number);
///    the second round is kept when its makespan is shorter (or equal and
///    its operators finish no later in squares).
///
/// The result is operators x makespan: the station's work time in the
/// units of the operations' work (operators x duration), which its ideal,
/// cycle and peak times are given in. Two operators working two
/// independent operations of 10 give 20 (makespan 10).
///
/// @param timelines out: one timeline per operator of the station
/// @return the station time; 0 as soon as the stop flag is raised (the
/// timelines are then incomplete); `pertnever` when the operations cannot
/// be booked (an operation needs more operators than the station offers at
/// its positions), when their precedences form a cycle, or when an
/// operation lies outside the tables or has no finite duration of 0 or more.
double pertstationtime(pertscratch& scratch, const pertstation& station, perttimelines& timelines,
                       const pertcontrol& control);

#endif
