// The cost terms of one product station and the PERT move rule.
#include "engine/product/tavustationcost.h"

#include <cmath>

#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/product/tavutables.h"

namespace {

constexpr double timeslack = 1e-5;
constexpr double costslack = 1e-10;

// The squared ratio of x to its base (`tavuratio`: a base of no time
// counts as hopelessly exceeded, so the cost stays a number).
double squared(double x, double base)
{
  const double r = tavuratio(x, base);
  return r * r;
}

// The PERT rule's time cost of one station: only an excess over the
// ideal time beyond the slack counts, twice beyond the cycle time.
double movecost(const movestation& s)
{
  if (s.time <= s.ideal + timeslack)
    return 0.0;
  const double x = squared(s.time - s.ideal, s.ideal);
  return s.time > s.cycle + timeslack ? 2.0 * x : x;
}

} // namespace

bool peaksbyvariant() { return pertengaged != 0 || mplbdata.variants->nvariants > 0; }

double stationtimecost(const stationcostinput& s)
{
  if (pertengaged == 0)
    return squared(s.time - s.ideal, s.ideal);
  if (!(s.time > s.ideal))
    return 0.0;
  return (s.time > s.cycle ? 2.0 : 1.0) * squared(s.time - s.ideal, s.ideal);
}

double stationpeakcost(const stationcostinput& s)
{
  if (basetotalcosted != 0)
    return squared(s.base - s.ideal * baseworkshare, s.ideal * baseworkshare);
  return s.peak > s.limit ? squared(s.peak - s.limit, s.limit) : 0.0;
}

bool pertmoveaccepted(const movestation& a, const movestation& b, const movestation& a2, const movestation& b2,
                      double w)
{
  const double ra = tavuratio(a.time, a.ideal);
  const double rb = tavuratio(b.time, b.ideal);
  // The heavier station must not get worse beyond its cycle.
  if (ra > rb + costslack && !(a2.time <= a.time + timeslack || a2.time <= a.cycle + timeslack))
    return false;
  if (rb > ra + costslack && !(b2.time <= b.time + timeslack || b2.time <= b.cycle + timeslack))
    return false;
  const double peaksbefore = a.peakexcess + b.peakexcess;
  const double peaksafter = a2.peakexcess + b2.peakexcess;
  // Times and peaks unchanged: the operators' loads decide.
  if (std::fabs(a.time - a2.time) < timeslack && std::fabs(b.time - b2.time) < timeslack &&
      std::fabs(peaksafter - peaksbefore) < timeslack && ra + costslack < rb)
    return (a2.operatorload + b2.operatorload) - (a.operatorload + b.operatorload) <= 0.0;
  // Otherwise the move costs, weighted against the peaks, decide.
  const double l = movecost(a) + movecost(b);
  const double n = movecost(a2) + movecost(b2);
  if (std::fabs(n - l) >= costslack && w < 1.0)
    return w * peaksafter + (1.0 - w) * n + costslack < w * peaksbefore + (1.0 - w) * l;
  if (n < costslack && l < costslack)
    return false;
  return peaksafter + timeslack < peaksbefore;
}
