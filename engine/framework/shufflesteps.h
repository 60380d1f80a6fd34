#ifndef KV_ENGINE_FRAMEWORK_SHUFFLESTEPS_H
#define KV_ENGINE_FRAMEWORK_SHUFFLESTEPS_H

#include <cstdint>

/// The draws of a shuffle of `count` places made before its swaps: for
/// place i = 0 .. count-1, `steps[i]` is a draw below count - i, the
/// distance from i to the place it swaps with. `state` moves past the
/// count draws, as `randbelow` called count times in turn would move it,
/// and the steps are those draws.
///
/// The draws of one shuffle do not wait for each other's swaps, so on a
/// processor with 512-bit vectors they are made sixteen at a time, each
/// lane drawing from the state sixteen draws on; with 256-bit integer
/// vectors eight at a time; elsewhere one by one.
void shufflesteps(uint32_t& state, uint32_t count, uint32_t* steps);

/// The same draws one by one, whatever the processor.
void shufflestepsplain(uint32_t& state, uint32_t count, uint32_t* steps);

/// The same draws eight at a time; callable only when `widesteps` is true.
void shufflestepswide(uint32_t& state, uint32_t count, uint32_t* steps);

/// The same draws sixteen at a time; callable only when `widersteps` is true.
void shufflestepswider(uint32_t& state, uint32_t count, uint32_t* steps);

/// Whether this processor makes the draws eight at a time.
bool widesteps();

/// Whether it makes them sixteen at a time.
bool widersteps();

#endif
