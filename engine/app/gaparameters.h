#ifndef KV_ENGINE_APP_GAPARAMETERS_H
#define KV_ENGINE_APP_GAPARAMETERS_H

#include <cstdint>

/// The GA parameter strings a host hands over before start-up
/// (`setnuberofgaparameters`, `setgaparameterstring`): a count and an array
/// of count + 1 private copies, the last entry null.

/// Most strings a host may announce; a larger count is cut to it.
inline constexpr int32_t maxgaparameters = 256;

/// String i (from 0), null when it was not given.
const char* gaparameter(int32_t i);

/// Frees the strings and their array; the count is 0 again.
void freegaparameters();

#endif
