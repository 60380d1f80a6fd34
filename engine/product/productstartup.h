#ifndef KV_ENGINE_PRODUCT_PRODUCTSTARTUP_H
#define KV_ENGINE_PRODUCT_PRODUCTSTARTUP_H

#include <cstdint>

#include "engine/layers/layerstartup.h"

/// Starts the engine with the product's classes, as the engine's own
/// start-up will: the fitness template a `tavufitness`, the
/// group-information template a `tavuinfo`, the template individual a
/// `tavuindi` and the instance a `tavuinstance` (`layerstartup` does the
/// rest). A line is then loaded with `loadlinetext` and stopped with
/// `layercleanup`. An internal entry for the benchmark program and the
/// tests; no export.
///
/// @return false when an object could not be made or the engine is
/// already started (nothing is then changed).
/// Thread: the host's thread, before any run.
bool productstartup(uint32_t popsize);

/// The product's classes, as `productstartup` hands them to `layerstartup`.
layerclasses productclasses();

#endif
