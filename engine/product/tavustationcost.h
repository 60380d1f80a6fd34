#ifndef KV_ENGINE_PRODUCT_TAVUSTATIONCOST_H
#define KV_ENGINE_PRODUCT_TAVUSTATIONCOST_H

#include <cstdint>

/// The cost terms of one station of a product solution, shared by the
/// cost of the whole solution (`tavuindi::evaluate`) and by the tests of
/// the local search that weigh two stations before and after a move, so
/// that the search optimises the cost the solution is judged by.

/// What the cost of one station reads.
struct stationcostinput {
  double time = 0.0;  ///< station time
  double ideal = 0.0; ///< ideal time
  double cycle = 0.0; ///< cycle time
  double peak = 0.0;  ///< peak time (largest variant time)
  double limit = 0.0; ///< peak limit
  double base = 0.0;  ///< base-work time (aggregate-cost option)
};

/// Whether a station's peak time is its largest variant time (PERT mode,
/// or a line with variants of its own); else it is the station time.
bool peaksbyvariant();
/// The time term: the squared relative deviation from the ideal time;
/// in PERT mode only above it, twice above the cycle time.
double stationtimecost(const stationcostinput& s);
/// The peak term: under the aggregate-cost option the squared relative
/// deviation of the base work from its share of the ideal time, else the
/// squared relative excess of the peak time over the peak limit (0
/// within it).
double stationpeakcost(const stationcostinput& s);

/// One station of a move as the PERT move rule reads it.
struct movestation {
  double time = 0.0;
  double ideal = 0.0;
  double cycle = 0.0;
  double peakexcess = 0.0;   ///< squared relative excess of the peak time over the peak limit
  double operatorload = 0.0; ///< summed squared relative finishing times of the operators
};

/// The PERT move rule: whether the receiving station `a` and the giving
/// station `b`, as `a2` and `b2` after a move, are better off. A heavier
/// station (relative to its ideal time) may not grow beyond its cycle
/// time; unchanged times and peaks let the operators' loads decide;
/// otherwise the weighted time costs (only above the ideal time, twice
/// above the cycle) and peak excesses must drop, or, with no time cost
/// to weigh, the peak excesses alone.
/// @param w the peak-time weight
bool pertmoveaccepted(const movestation& a, const movestation& b, const movestation& a2, const movestation& b2,
                      double w);

#endif
