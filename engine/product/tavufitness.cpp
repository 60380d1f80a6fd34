// The product's score: feasibility, then cost with a tolerance.
#include "engine/product/tavufitness.h"

#include <cmath>

namespace {

tavufitness& other(FITTYPE* score) { return *static_cast<tavufitness*>(score); }

// -1 when cost a is smaller than b by the tolerance or more, 1 when it is
// greater by that much, else 0. A cost that is not a number comes after
// every number.
int comparecosts(double a, double b)
{
  bool nana = std::isnan(a);
  bool nanb = std::isnan(b);
  if (nana || nanb)
    return nana == nanb ? 0 : (nana ? 1 : -1);
  if (a + tavutolerance < b)
    return -1;
  if (a > b + tavutolerance)
    return 1;
  return 0;
}

} // namespace

tavufitness::tavufitness() { objsize = sizeof(tavufitness); }

FITTYPE* tavufitness::create() { return new tavufitness; }

void tavufitness::destroy() { delete this; }

FITTYPE* tavufitness::assign(FITTYPE* score)
{
  const tavufitness& from = other(score);
  value = from.value;
  balancecost = from.balancecost;
  peakcost = from.peakcost;
  idealovershoot = from.idealovershoot;
  limitovershoot = from.limitovershoot;
  infeasible = from.infeasible;
  return score;
}

bool tavufitness::isworse(FITTYPE* score)
{
  const tavufitness& o = other(score);
  if (infeasible != o.infeasible)
    return infeasible > o.infeasible;
  return comparecosts(value, o.value) > 0;
}

bool tavufitness::isbetter(FITTYPE* score)
{
  const tavufitness& o = other(score);
  if (infeasible != o.infeasible)
    return infeasible < o.infeasible;
  return comparecosts(value, o.value) < 0;
}

bool tavufitness::isequal(FITTYPE* score)
{
  const tavufitness& o = other(score);
  if (infeasible != o.infeasible)
    return false;
  if (std::isnan(value) || std::isnan(o.value))
    return std::isnan(value) && std::isnan(o.value);
  return std::fabs(value - o.value) < tavutolerance;
}
