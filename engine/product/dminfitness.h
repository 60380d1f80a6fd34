#ifndef KV_ENGINE_PRODUCT_DMINFITNESS_H
#define KV_ENGINE_PRODUCT_DMINFITNESS_H

#include "engine/framework/fitness.h"

/// One double, smaller is better: the framework's `Dfitness` turned into a
/// cost. Overrides `create`, `destroy`, `assign`, `isworse` and `isbetter`;
/// equality, printing, the running average and the binary form are those
/// of `Dfitness`. The comparisons have no tolerance.
class DMINfitness : public Dfitness {
public:
  DMINfitness();

  FITTYPE* create() override;
  void destroy() override;
  /// Copies the value; returns the other.
  FITTYPE* assign(FITTYPE* other) override;
  /// True when this cost is greater than the other's.
  bool isworse(FITTYPE* other) override;
  /// True when this cost is less than the other's.
  bool isbetter(FITTYPE* other) override;
};

#endif
