#ifndef KV_ENGINE_PRODUCT_OPERATORSLOTS_H
#define KV_ENGINE_PRODUCT_OPERATORSLOTS_H

#include <cstdint>
#include <span>
#include <vector>

/// The end of every timeline, and the answer of a booking or a timing that
/// cannot be made.
inline constexpr double pertnever = 1e30;
/// The latest start the timing books: a delay beyond it means that the
/// operation cannot be booked. A schedule whose durations sum to less
/// starts every operation before it.
inline constexpr double pertfarstart = 1e29;
/// The operation number of a free interval.
inline constexpr uint16_t pertidle = 0xFFFF;

/// One interval of an operator's timeline: [start, end), free or busy with
/// an operation worked at a position mask (0 when unrestricted).
struct pertinterval {
  double start;
  double end;
  uint16_t op;
  uint32_t mask;
};

/// The timelines of a workstation's operators, one list of intervals each,
/// in time order. A timeline starts as one free interval from 0 to
/// `pertnever`; every booking splits a free interval into at most three, so
/// an operator with b bookings holds at most 2b + 1 intervals. The lists
/// grow as needed: no booking is ever refused for room.
struct perttimelines {
  std::vector<std::vector<pertinterval>> lines;

  /// `operators` timelines, each one free interval.
  void reset(uint32_t operators);
  /// The end of operator i's last busy interval; 0 when it has none.
  double finishingtime(uint32_t i) const;
};

/// An operator that could take the operation being booked: its free
/// interval and whether it stands at one of the operation's positions.
struct operatorcandidate {
  uint32_t oper;
  uint32_t interval;
  double start;
  bool own;
  bool shares;
};

/// The candidate tables of one thread's bookings.
struct slotscratch {
  std::vector<operatorcandidate> candidates;
  std::vector<operatorcandidate> chosen;
};

/// Books an operation of duration d that needs k operators at once, ready
/// at time w, on the earliest time t >= w at which k operators are free for
/// [t, t + d):
/// - without operator positions (either side empty or the operation's
///   first mask 0) any k free operators do;
/// - otherwise, for each of the operation's masks M (the list ended by 0):
///   no busy interval of any operator whose mask shares a bit with M may
///   overlap [t, t + d) (one position, one operation at a time); operators
///   standing at a position of M are eligible, and, when M has fewer than k
///   bits, as many other operators as bits are missing. The mask giving the
///   earliest t is used.
///
/// Of more than k free operators those at a position of the operation come
/// first, then the least idle ones (idle times within 0.001 count as
/// equal), then the lower numbers. Each one's free interval is split around
/// [t, t + d).
/// @param masks the operation's masks ended by 0, or null
/// @param operatorpositions the bit of every operator, or empty
/// @return the delay t - w; `pertnever` (nothing booked) when fewer than k
/// operators are eligible or no free start at or below 1e29 fits.
double operatorslots(perttimelines& timelines, uint32_t k, double d, double w, const uint32_t* masks,
                     std::span<const uint32_t> operatorpositions, uint16_t op, slotscratch& scratch);

#endif
