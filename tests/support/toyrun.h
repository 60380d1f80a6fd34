#ifndef KV_TESTS_SUPPORT_TOYRUN_H
#define KV_TESTS_SUPPORT_TOYRUN_H

#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/toyproblem.h"

class population;

/// A whole search on the toy problem: the problem, a template individual
/// (a `toyindi` unless the test hands in its own class), the population with
/// the given thread configuration and size, bound to the instance and
/// prepared, as the engine's load operations leave it. The engine globals
/// it sets (`threadconfig`, `randseed`, `curinstance`, `templateindi`,
/// `gapopulation`) are cleared again at the end.
class toyrun {
public:
  /// Makes the template individual (once the fitness template exists).
  using templatemaker = toyindi* (*)();

  /// `objects` sizes drawn from `seed` (1 to 30), capacity 60; `maketemplate`
  /// and `inst`, when given, make the test's own template and instance
  /// (owned by the run).
  toyrun(uint32_t config, uint32_t popsize, uint32_t objects, uint32_t seed, templatemaker maketemplate = nullptr,
         toyinstance* inst = nullptr);
  ~toyrun();
  toyrun(const toyrun&) = delete;
  toyrun& operator=(const toyrun&) = delete;

  /// `initpopulation` after preparing every individual; its answer.
  int32_t prepare();

  static std::vector<uint32_t> sizesfor(uint32_t objects, uint32_t seed);

  toyproblem problem;
  toyptr templ;
  population* pop = nullptr;
};

#endif
