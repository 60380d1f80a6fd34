#ifndef KV_ENGINE_LAYERS_BINPACKING_BPINSTANCE_H
#define KV_ENGINE_LAYERS_BINPACKING_BPINSTANCE_H

#include <cstdint>

#include "engine/framework/groupinstance.h"

/// The bin-packing instance: n objects with integer sizes (`objsize`,
/// bpglobals.h) and one capacity (`binsize`). Adds no fields to
/// `groupinstance`, only behaviour:
///
/// - `readinstancefile` reads the plain-text instance file: line 1 "seed
///   capacity n [optimum]", an optional unit line "unit decimals", then one
///   line per object "size [name]";
/// - `randominstance` generates hard triplet instances (three objects fill
///   a bin exactly);
/// - `prepareinstance` shuffles the objects (recording each one's file
///   position in `objectmap`), `preparererun` puts them back in file order.
///
/// The instance file stays the only source of the globals: every other
/// instance form (the benchmark sets) is converted into it and read here.
class bpinstance : public groupinstance {
public:
  /// NBROBJ 0, both object arrays cleared, every object name cleared.
  bpinstance();
  /// Frees every object name.
  ~bpinstance() override;

  // Overrides of the instance chain, in slot order.
  instance* create() override;
  void destroy() override;
  /// A generated triplet instance (`hardbinsize` capacity); 1 done, 0 refused.
  int32_t randominstance(int32_t quiet, population* pop) override;
  /// The instance file at `path`; 1 read, 0 refused (after the message).
  int32_t readinstancefile(const char* path, int32_t quiet, population* pop, int32_t mode) override;
  /// The grouping preparation, then the shuffle of the objects.
  void prepareinstance(population* pop, int32_t mode) override;
  /// Sizes and names back in file order.
  void preparererun(population* pop) override;
  /// Not supported: 0.
  int32_t saveinstance(const char* path, population* pop) override;
  void generationend(population* pop) override;
  /// Exchanges the sizes and names of two objects; true.
  int32_t swapobjects(uint16_t a, uint16_t b) override;
};

#endif
