#ifndef KV_ENGINE_PRODUCT_TAVUFITNESS_H
#define KV_ENGINE_PRODUCT_TAVUFITNESS_H

#include <cstdint>

#include "engine/product/dminfitness.h"

/// Costs closer than this are the same cost.
inline constexpr double tavutolerance = 1e-6;

/// The product's score: the total cost (the inherited value), its parts and
/// an infeasibility flag that is compared before the cost. Comparisons are
/// lexicographic: the flag first (0 before 1, as signed bytes), then the
/// cost with an absolute tolerance of `tavutolerance`; a cost that is not a
/// number is worse than every number, so it never stays the best.
///
/// Overrides `create`, `destroy`, `assign`, `isworse`, `isbetter` and
/// `isequal` of `DMINfitness`. Printing, the running average and the binary
/// form are inherited: they see the total cost alone.
class tavufitness : public DMINfitness {
public:
  double balancecost = 0.0;    ///< time part: squared relative station time deviations, 1000 per missing station
  double peakcost = 0.0;       ///< peak-time part
  double idealovershoot = 0.0; ///< largest excess of a station time over its ideal time, percent
  double limitovershoot = 0.0; ///< largest excess over its cycle time, percent
  int8_t infeasible = 0;       ///< 1 when an operation marked Fix shares its station

  tavufitness();

  FITTYPE* create() override;
  void destroy() override;
  /// Copies the cost, its four parts and the flag; returns the other.
  FITTYPE* assign(FITTYPE* other) override;
  bool isworse(FITTYPE* other) override;
  bool isbetter(FITTYPE* other) override;
  /// Same flag and costs closer than the tolerance (two costs that are not
  /// numbers are equal).
  bool isequal(FITTYPE* other) override;
};

#endif
